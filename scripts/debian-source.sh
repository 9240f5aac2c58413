#!/usr/bin/env bash
# A Debian source package with Debian's patches, for the third-party code of the Windows cross
# build: fetched with apt's source machinery through a deb-src list of our own (apt checks every
# file against the archive's signed index), then unpacked. The machine's own lists, cache and
# sources stay as they are.
#
#   scripts/debian-source.sh PACKAGE FOLDER
#
# Leaves the unpacked sources in FOLDER/tree and the package's name and version (its .dsc's name)
# in FOLDER/VERSION, written last: a folder that holds VERSION is left alone, so a caller may
# call this every time.
set -euo pipefail

package=$1
out=$(realpath -m "$2")
[ -s "$out/VERSION" ] && exit 0

suite=bookworm
apt_dir=$out/apt
rm -rf "$out"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/download"
cat > "$apt_dir/src.sources" << SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
log=$out/fetch.log
{
  "${apt[@]}" update && (cd "$out/download" && "${apt[@]}" source --download-only "$package") &&
    dsc=("$out"/download/*.dsc) && dpkg-source --no-copy -x "${dsc[0]}" "$out/tree"
} > "$log" 2>&1 || { cat "$log" >&2; exit 1; }
rm -rf "$apt_dir"
basename "${dsc[0]}" .dsc > "$out/VERSION.part"
rm -rf "$out/download"
mv "$out/VERSION.part" "$out/VERSION"
