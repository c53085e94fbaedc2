#!/usr/bin/env bash
# Runs every benchmark binary of a build (BUILD/bench/bench_*) briefly and
# prints one table: benchmark, time per iteration, ratio to its baseline.
#
# The ratio is the benchmark's own "ratio" counter when it reports one;
# otherwise "group/x" is compared with "group/baseline" of the same binary.
#
#   scripts/bench.sh BUILD_DIR [extra Google Benchmark flags]
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD_DIR}
shift || true
min_time=${BENCH_MIN_TIME:-0.05}

shopt -s nullglob
bins=("$build"/bench/bench_*)
if [ ${#bins[@]} -eq 0 ]; then
  echo "no benchmark binaries in $build/bench (build them first)" >&2
  exit 1
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

status=0
for bin in "${bins[@]}"; do
  [ -x "$bin" ] || continue
  name=$(basename "$bin")
  out="$tmp/$name.json"
  # The JSON report goes to a file; the console output is not needed.
  # The window's frames are drawn in a real window: under Xvfb when there is
  # no display, by Mesa's software rasteriser held to two threads.
  run=()
  if [ "$name" = bench_window ]; then
    run=(env LP_NUM_THREADS=2)
    if [ -z "${DISPLAY:-}" ] && command -v xvfb-run >/dev/null; then
      run=(xvfb-run -a -s "-screen 0 1280x720x24 -nolisten tcp" env LP_NUM_THREADS=2)
    fi
  fi
  if ! ${run[@]+"${run[@]}"} "$bin" --benchmark_min_time="$min_time" --benchmark_out="$out" \
      --benchmark_out_format=json "$@" > "$tmp/$name.log" 2>&1; then
    echo "$name failed:" >&2
    tail -n 20 "$tmp/$name.log" >&2
    status=1
  fi
  [ -s "$out" ] || continue
  # Google Benchmark writes one key a line; pick the fields of each run.
  awk -v bin="$name" '
    function unq(s) { gsub(/^[ \t]*"|"[ \t]*,?[ \t]*$/, "", s); return s }
    function num(s) { gsub(/[ \t,]/, "", s); return s }
    /"benchmarks": \[/ { inside = 1; next }
    !inside { next }
    /^ *\{ *$/ { n = ""; t = ""; u = ""; r = ""; err = ""; agg = ""; extra = ""; next }
    /^ *"name":/ { sub(/^ *"name": */, ""); n = unq($0); sub(/\/(manual|real)_time$/, "", n); next }
    /^ *"real_time":/ { sub(/^ *"real_time": */, ""); t = num($0); next }
    /^ *"time_unit":/ { sub(/^ *"time_unit": */, ""); u = unq($0); next }
    /^ *"ratio":/ { sub(/^ *"ratio": */, ""); r = num($0); next }
    /^ *"error_occurred": *true/ { err = "1"; next }
    /^ *"aggregate_name":/ { sub(/^ *"aggregate_name": */, ""); agg = unq($0); next }
    # Any other counter a benchmark reports (peak memory, seconds played):
    # a number under a name Google Benchmark does not write itself.
    /^ *"[A-Za-z_]+": *-?[0-9.e+-]+,? *$/ {
      k = $0; sub(/^ *"/, "", k); sub(/".*/, "", k)
      if (k !~ /^(family_index|per_family_instance_index|repetitions|repetition_index|threads|iterations|cpu_time|bytes_per_second|items_per_second)$/) {
        v = $0; sub(/^[^:]*: */, "", v); v = num(v)
        extra = extra (extra == "" ? "" : " ") k "=" sprintf("%.4g", v)
      }
      next
    }
    /^ *\},? *$/ {
      if (n != "" && (agg == "" || agg == "mean")) print bin "\t" n "\t" t "\t" u "\t" r "\t" err "\t" extra
      n = ""
    }
  ' "$out" >> "$tmp/all.tsv"
done

[ -s "$tmp/all.tsv" ] || { echo "no benchmark results" >&2; exit 1; }

awk -F'\t' '
  function ns(t, u) { return u == "s" ? t * 1e9 : u == "ms" ? t * 1e6 : u == "us" ? t * 1e3 : t }
  function show(v) {
    if (v >= 1e9) return sprintf("%.2f s", v / 1e9)
    if (v >= 1e6) return sprintf("%.2f ms", v / 1e6)
    if (v >= 1e3) return sprintf("%.2f us", v / 1e3)
    return sprintf("%.1f ns", v)
  }
  function group(name,   i) { i = match(name, /\/[^\/]*$/); return i ? substr(name, 1, i - 1) : "" }
  {
    row[NR] = $0; bin[NR] = $1; name[NR] = $2; t[NR] = ns($3, $4); r[NR] = $5; err[NR] = $6; extra[NR] = $7
    if (name[NR] ~ /\/baseline$/) base[$1 SUBSEP group(name[NR])] = t[NR]
    w = length($1) + length($2) + 2; if (w > width) width = w
  }
  END {
    if (width < 9) width = 9
    fmt = "%-" width "s  %12s  %s\n"
    printf fmt, "benchmark", "time", "ratio"
    line = ""; for (i = 0; i < width + 30; ++i) line = line "-"; print line
    for (i = 1; i <= NR; ++i) {
      label = bin[i] ":" name[i]
      if (err[i] != "") { printf fmt, label, "error", "-"; continue }
      ratio = "-"
      k = bin[i] SUBSEP group(name[i])
      if (r[i] != "") ratio = sprintf("%.3g", r[i])
      else if (name[i] ~ /\/baseline$/) ratio = "baseline"
      else if ((k in base) && base[k] > 0) ratio = sprintf("%.3g x baseline", t[i] / base[k])
      printf fmt, label, show(t[i]), ratio (extra[i] == "" ? "" : "   " extra[i])
    }
  }
' "$tmp/all.tsv"

exit $status
