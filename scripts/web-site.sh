#!/usr/bin/env bash
# Writes the static site of a browser program: our page (web/), the program's
# .js, .wasm and packed content (.data) under the page's names, and the
# service worker listing every file, its cache named after their checksum so
# that a new build replaces the old cache. Prints the site's size compressed.
#   scripts/web-site.sh build-web/src/app/zooday build-web/site
set -euo pipefail
program=$1 out=$2
web=$(cd "$(dirname "$0")/../web" && pwd)
for ext in js wasm; do
  [ -f "$program.$ext" ] || { echo "web-site: $program.$ext is missing (build it first)" >&2; exit 1; }
done
rm -rf "$out" && mkdir -p "$out/icons"
cp "$web/index.html" "$web/manifest.webmanifest" "$out/"
cp "$web"/icons/*.png "$out/icons/"
for ext in js wasm data; do
  [ -f "$program.$ext" ] && cp "$program.$ext" "$out/zooday.$ext"
done
cd "$out"
files=$(find . -type f ! -name sw.js | sed 's|^\./||' | LC_ALL=C sort)
version=$(cat $files | sha256sum | cut -c1-16)
list=$(printf '"./",'; for f in $files; do printf '"%s",' "$f"; done)
sed -e "s|@VERSION@|$version|" -e "s|@FILES@|${list%,}|" "$web/sw.js" > sw.js
# What a browser downloads: servers send these compressed.
bytes=0
for f in $files sw.js; do bytes=$((bytes + $(gzip -9c "$f" | wc -c))); done
printf 'web-site: %s, build %s, %d files, %.2f MB compressed\n' "$out" "$version" "$(echo $files sw.js | wc -w)" \
  "$(awk "BEGIN { print $bytes / 1e6 }")"
