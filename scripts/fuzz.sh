#!/bin/sh
# Builds the libFuzzer targets with clang (build-fuzz, the "fuzz" preset) and
# runs each for a bounded time: the scene fuzzer on a seed corpus made from the
# test fixtures, the script parser and runner on the end-to-end scripts, the
# PNG and JPEG decoders and the ad configuration on the seeds in fuzz/corpus.
# Fails on any crash or sanitizer report.
#   scripts/fuzz.sh [SECONDS]      per target, default 60
set -eu
cd "$(dirname "$0")/.."
SECONDS_TO_RUN="${1:-${FUZZ_SECONDS:-60}}"
BUILD=build-fuzz
JOBS="${JOBS:-4}"

if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz: clang++ not found (install the packages in deps/debian.txt)" >&2
    exit 1
fi

[ -f "$BUILD/CMakeCache.txt" ] || cmake --preset fuzz >/dev/null
cmake --build "$BUILD" --target scene_fuzz png_fuzz jpeg_fuzz ad_config_fuzz script_fuzz -j "$JOBS"

CORPUS="$BUILD/corpus/scene"
mkdir -p "$CORPUS"
find tests/engine/scene/fixtures content -name '*.json' | while read -r f; do
    cp "$f" "$CORPUS/$(echo "$f" | tr '/' '_')"
done

# Findings go to build-fuzz/findings; the run fails if there are any.
mkdir -p "$BUILD/findings"
echo "fuzz: scene loader for ${SECONDS_TO_RUN}s"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1"
"$BUILD/fuzz/scene_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$BUILD/findings/" -print_final_stats=1 "$CORPUS"

for kind in png jpeg; do
    CORPUS="$BUILD/corpus/$kind"
    mkdir -p "$CORPUS"
    cp fuzz/corpus/"$kind"/* "$CORPUS"/
    echo "fuzz: $kind decoder for ${SECONDS_TO_RUN}s"
    "$BUILD/fuzz/${kind}_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=65536 -timeout=10 -rss_limit_mb=512 \
        -artifact_prefix="$BUILD/findings/$kind-" -print_final_stats=1 "$CORPUS"
done

CORPUS="$BUILD/corpus/adnet"
mkdir -p "$CORPUS"
cp fuzz/corpus/adnet/* "$CORPUS"/
echo "fuzz: ad configuration for ${SECONDS_TO_RUN}s"
"$BUILD/fuzz/ad_config_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=8192 -timeout=10 -rss_limit_mb=512 \
    -artifact_prefix="$BUILD/findings/adnet-" -print_final_stats=1 "$CORPUS"

CORPUS="$BUILD/corpus/script"
mkdir -p "$CORPUS"
cp tests/e2e/scripts/*.zds "$CORPUS"/
echo "fuzz: script parser and runner for ${SECONDS_TO_RUN}s"
"$BUILD/fuzz/script_fuzz" -max_total_time="$SECONDS_TO_RUN" -max_len=16384 -timeout=10 -rss_limit_mb=1024 \
    -artifact_prefix="$BUILD/findings/script-" -print_final_stats=1 "$CORPUS"
