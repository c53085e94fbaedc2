#!/bin/sh
# Builds the libFuzzer targets with clang (build-fuzz, the "fuzz" preset) and
# runs the scene fuzzer for a bounded time on a seed corpus made from the test
# fixtures. Fails on any crash or sanitizer report.
#   scripts/fuzz.sh [SECONDS]      default 60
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
cmake --build "$BUILD" --target scene_fuzz -j "$JOBS"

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
