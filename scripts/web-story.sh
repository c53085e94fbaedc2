#!/usr/bin/env bash
# The story bot of the browser build, under node, against the desktop's: both
# play the whole story from a fresh install, and what they did must be the
# same list: every scene entered, every task completed, every chapter won,
# the end reached, and "Level" stored 1 to 4. Times may differ (the browser
# build's physics is an older Bullet); the order may not.
#   web-story.sh NATIVE_ZOODAY WEB_ZOODAY_JS
set -euo pipefail
native=$1 web=$2
if [ ! -x "$native" ]; then
  echo "web-story: no desktop build at $native to compare with (build it first: make build)" >&2
  exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/native" "$tmp/web"

play() {  # name, command...
  local name=$1; shift
  if ! "$@" autoplay --headless --max-time 1800 --data-dir "$tmp/$name" \
       --events "$tmp/$name.jsonl" > "$tmp/$name.txt" 2>&1; then
    echo "web-story: the $name story bot failed; its transcript ends:" >&2
    tail -40 "$tmp/$name.txt" >&2
    exit 1
  fi
}
play native "$native"
play web node --no-experimental-fetch "$web"

# The transcript's lines without their times: "chapter N  TAsk N  what".
steps() {
  sed -nE 's/^ *[0-9]+\.[0-9]s +(chapter [0-9]+ +TAsk [0-9]+ +)/\1/p' "$1" |
    grep -E ' (scene [A-Za-z_]+$|completed|chapter won by)' || true
  grep -E '^reached the end' "$1" || true
  grep '"ev":"store"' "${1%.txt}.jsonl" | grep '"key":"Level"' | grep -o '"value":[0-9]*' |
    sed 's/^/stored Level /' || true
}
steps "$tmp/native.txt" > "$tmp/native.steps"
steps "$tmp/web.txt" > "$tmp/web.steps"
if [ "$(grep -c completed "$tmp/native.steps")" -lt 10 ]; then
  echo "web-story: the desktop run lists too few tasks to compare with:" >&2
  cat "$tmp/native.steps" >&2
  exit 1
fi
if ! diff -u "$tmp/native.steps" "$tmp/web.steps"; then
  echo "web-story: the browser build's story differs from the desktop's (above: - desktop, + browser)" >&2
  exit 1
fi
echo "web-story: $(grep -c completed "$tmp/web.steps") tasks completed in the same order by both builds"
