#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary root, checks what it
# installs, and runs the installed command line in installed mode (a fresh home, no folder
# given) against the installed simulated Writer.
# usage: scripts/test-package.sh [BUILD_DIR]   (defaults to build)
set -euo pipefail
source "$(dirname "$0")/common.sh"

build=$(realpath "${1:-build}")
work=$(mktemp -d)
sim_pid=
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
passed=0
failed=0

check() {
  local what=$1
  shift
  if "$@" > "$work/check.log" 2>&1; then
    passed=$((passed + 1))
    echo "package: ok   $what"
  else
    failed=$((failed + 1))
    echo "package: FAIL $what"
    sed 's/^/    /' "$work/check.log"
  fi
}

contains() { grep -qF -- "$2" "$1" || { echo "no \"$2\" in $1:"; cat "$1"; return 1; }; }

(cd "$build" && cpack -G DEB -B "$work/out" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/*.deb)
root="$work/root"
dpkg-deb -x "$deb" "$root"
usr="$root/usr"
echo "package: $(basename "$deb") unpacked into a temporary root"

check "the programs are installed" test -x "$usr/bin/kvw7310" -a -x "$usr/bin/kvw7310-cli" -a -x "$usr/bin/writer-sim"
check "the catalogue is in the data folder" test -f "$usr/share/kvw7310/DEV_SORT.sav"
check "the AppStream metainfo is valid" appstreamcli validate --no-net --pedantic --strict \
  "$usr/share/metainfo/com.kelvora.kvw7310.metainfo.xml"
check "the desktop entry is valid" desktop-file-validate "$usr/share/applications/com.kelvora.kvw7310.desktop"
# check runs these as an if's condition, where errexit is off: each step returns its own failure.
icons_present() {
  test -f "$usr/share/icons/hicolor/scalable/apps/com.kelvora.kvw7310.svg" || return 1
  local size kind
  for size in 16 24 32 48 64 128 256; do
    kind=$(file "$usr/share/icons/hicolor/${size}x${size}/apps/com.kelvora.kvw7310.png")
    [[ $kind == *"$size x $size"* ]] || { echo "$kind"; return 1; }
  done
}
check "the icon in SVG and every PNG size" icons_present
man_pages_render() {
  for page in kvw7310-cli writer-sim; do
    zcat "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1 | { ! grep .; } || return 1
  done
}
check "the manual pages render without warnings" man_pages_render
check "the udev rule sample is there" contains "$usr/share/doc/kvw7310/examples/60-kvw7310.rules" 'TAG+="uaccess"'

# Installed mode: a home of its own, no XDG variables, no --folder.
home="$work/home"
mkdir -p "$home"
export HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME
config="$home/.config/kvw7310"
data="$home/.local/share/kvw7310"

"$usr/bin/kvw7310-cli" --version > "$work/version.txt"
check "--version tells installed mode" contains "$work/version.txt" "folders: installed"
check "--version names the installed chips" contains "$work/version.txt" "chips: $usr/share/kvw7310/"
check "--version names the user's settings" contains "$work/version.txt" "settings and ports/: $config/"

mkdir -p "$data"
printf 'MY16A08;\nend;\n' > "$data/DEV_SORT.sav"
for f in "$usr"/share/kvw7310/KV16A08_*.kcs; do cp "$f" "$data/MY16A08_${f##*_}"; done
printf '16K the user'"'"'s own copy of KV16A08\n' > "$data/MY16A08.inf"
"$usr/bin/kvw7310-cli" catalog > "$work/catalog.txt"
check "the user's chip joins the installed catalogue" contains "$work/catalog.txt" "MY16A08"

"$usr/bin/writer-sim" --chip MY16A08 --link "$config/ports/COM1" > "$work/sim.txt" &
sim_pid=$!
wait_for_path "$config/ports/COM1" || { echo "package: the installed simulated Writer did not start"; exit 1; }
set +e
"$usr/bin/kvw7310-cli" --port 1 --chip MY16A08 --open "$usr/share/doc/kvw7310/examples/demo-firmware.hex" \
  --auto-set erase,blank,program,verify connect auto > "$work/run.txt" 2> "$work/run.err"
status=$?
set -e
check "the installed auto run passes" test "$status" -eq 0
check "the run programs the chip" contains "$work/run.txt" "Program =>PASS"
check "the record is in the user's settings folder" contains "$config/Sys_Record.INI" "MY16A08"
check "the buffer is in the user's data folder" test -s "$data/BufferData.bin"
check "nothing is written into the installation" test -z "$(find "$root" -newer "$deb" -type f)"

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
