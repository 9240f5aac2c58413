#!/usr/bin/env bash
# SQLite for the Windows cross build, from Debian's own source package with Debian's patches
# (scripts/debian-source.sh), turned into the one-file amalgamation that the build compiles for
# Windows.
#
#   scripts/windows-sqlite.sh FOLDER
#
# Leaves FOLDER/sqlite3.c and FOLDER/sqlite3.h; a folder that already holds them is left alone,
# so the Windows configure step may call this every time.
set -euo pipefail

out=$(realpath -m "$1")
[ -s "$out/sqlite3.c" ] && [ -s "$out/sqlite3.h" ] && exit 0

rm -rf "$out/amalgamation"
mkdir -p "$out/amalgamation"
bash "$(dirname "$0")/debian-source.sh" sqlite3 "$out/source"

# The amalgamation is made by the native tools (tclsh among them); Windows only compiles it.
(cd "$out/amalgamation" && ../source/tree/configure --disable-tcl && make sqlite3.c) > "$out/amalgamation.log" 2>&1 ||
  { tail -n 40 "$out/amalgamation.log" >&2; exit 1; }

# The header first and the source last, so that an interrupted run never counts as done.
cp "$out/amalgamation/sqlite3.h" "$out/sqlite3.h"
cp "$out/amalgamation/sqlite3.c" "$out/sqlite3.c.part"
mv "$out/sqlite3.c.part" "$out/sqlite3.c"
cp "$out/source/VERSION" "$out/VERSION"
rm -rf "$out/source" "$out/amalgamation"
echo "windows-sqlite: $(cat "$out/VERSION") in $out"
