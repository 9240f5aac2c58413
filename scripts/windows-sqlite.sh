#!/usr/bin/env bash
# SQLite for the Windows cross build, from Debian's own source package with Debian's patches:
# fetched with apt's source machinery through a deb-src list of our own (apt checks every file
# against the archive's signed index), unpacked, and turned into the one-file amalgamation that
# the build compiles for Windows.
#
#   scripts/windows-sqlite.sh FOLDER
#
# Leaves FOLDER/sqlite3.c and FOLDER/sqlite3.h; a folder that already holds them is left alone,
# so the Windows configure step may call this every time.
set -euo pipefail

out=$(realpath -m "$1")
[ -s "$out/sqlite3.c" ] && [ -s "$out/sqlite3.h" ] && exit 0

suite=bookworm
apt_dir=$out/apt
rm -rf "$apt_dir" "$out/source" "$out/amalgamation"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$out/source" "$out/amalgamation"
cat > "$apt_dir/src.sources" << EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
# The machine's own lists, cache and sources stay as they are.
apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt_dir"
  -o Dir::State::Lists="$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
"${apt[@]}" update > "$out/apt.log" 2>&1 || { cat "$out/apt.log" >&2; exit 1; }
(cd "$out/source" && "${apt[@]}" source --download-only sqlite3) >> "$out/apt.log" 2>&1 ||
  { cat "$out/apt.log" >&2; exit 1; }

dsc=("$out"/source/sqlite3_*.dsc)
dpkg-source -x "${dsc[0]}" "$out/source/tree" > "$out/unpack.log" 2>&1 || { cat "$out/unpack.log" >&2; exit 1; }
# The amalgamation is made by the native tools (tclsh among them); Windows only compiles it.
(cd "$out/amalgamation" && ../source/tree/configure --disable-tcl && make sqlite3.c) > "$out/amalgamation.log" 2>&1 ||
  { tail -n 40 "$out/amalgamation.log" >&2; exit 1; }

# The header first and the source last, so that an interrupted run never counts as done.
cp "$out/amalgamation/sqlite3.h" "$out/sqlite3.h"
cp "$out/amalgamation/sqlite3.c" "$out/sqlite3.c.part"
mv "$out/sqlite3.c.part" "$out/sqlite3.c"
basename "${dsc[0]}" .dsc > "$out/VERSION"
rm -rf "$out/source" "$out/amalgamation" "$apt_dir"
echo "windows-sqlite: $(cat "$out/VERSION") in $out"
