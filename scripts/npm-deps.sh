#!/usr/bin/env bash
# Fetches the npm tarballs pinned in $1 (name, version, sha256) into a cache
# folder once, checks each one's checksum and only then unpacks it into
# CACHE/NAME-VERSION/. A tarball that does not match is kept aside as .bad and
# the run fails: nothing unchecked is ever unpacked or built.
set -euo pipefail
list=${1:-deps/npm.txt}
cache=${ZD_NPM_CACHE:-.cache/npm}
mkdir -p "$cache"
status=0
while read -r name version sum _; do
  [ -z "${name:-}" ] && continue
  case $name in \#*) continue ;; esac
  if [ -z "${version:-}" ] || [ -z "${sum:-}" ]; then
    echo "$list: '$name' needs a version and a sha256" >&2; status=1; continue
  fi
  base=${name#@}; base=${base//\//-}-$version
  tgz=$cache/$base.tgz dir=$cache/$base
  if [ -f "$dir/.sha256" ] && [ "$(cat "$dir/.sha256")" = "$sum" ]; then continue; fi
  if [ ! -f "$tgz" ]; then
    echo "npm pack $name@$version"
    (cd "$cache" && npm pack --silent "$name@$version" >/dev/null)
  fi
  got=$(sha256sum "$tgz" | cut -d' ' -f1)
  if [ "$got" != "$sum" ]; then
    mv -f "$tgz" "$tgz.bad"
    echo "$name@$version: sha256 $got, expected $sum (kept as $tgz.bad)" >&2
    status=1; continue
  fi
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xzf "$tgz" -C "$dir" --strip-components=1 --no-same-owner
  echo "$sum" > "$dir/.sha256"
done < "$list"
exit $status
