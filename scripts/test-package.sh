#!/usr/bin/env bash
# Builds the Debian packages (kvw7310-cli and kvw7310) from a build folder, checks them with
# lintian, unpacks both into one temporary root, checks what they install, and runs the installed
# command line in installed mode (a fresh home, no folder given) against the installed simulated
# Writer.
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
cli_deb=$(ls "$work"/out/kvw7310-cli_*.deb)
desktop_deb=$(ls "$work"/out/kvw7310_*.deb)
deb=$desktop_deb
root="$work/root"
for package in "$cli_deb" "$desktop_deb"; do
  dpkg-deb -x "$package" "$root"
  echo "package: $(basename "$package") unpacked into a temporary root"
done
usr="$root/usr"

# lintian with its default profile: any error or warning fails (an override is shown as such).
lintian_clean() {
  lintian --fail-on error,warning "$1" 2>&1 | grep -v '^running with root privileges' | tee "$work/lintian.txt"
  ! grep -q '^[EW]: ' "$work/lintian.txt"
}
check "lintian finds nothing in kvw7310-cli" lintian_clean "$cli_deb"
check "lintian finds nothing in kvw7310" lintian_clean "$desktop_deb"
depends() { dpkg-deb -f "$1" Depends; }
no_qt() { depends "$cli_deb" | tee "$work/depends.txt"; ! grep -qi qt "$work/depends.txt"; }
check "the command line's package needs no Qt" no_qt
check "the desktop package depends on the command line's" contains <(depends "$desktop_deb") "kvw7310-cli (= "
hardened() {
  local program dynamic headers symbols
  for program in kvw7310 kvw7310-cli writer-sim; do
    dynamic=$(readelf -d "$usr/bin/$program")
    headers=$(readelf -lW "$usr/bin/$program")
    symbols=$(readelf -sW --dyn-syms "$usr/bin/$program")
    grep -q 'FLAGS.*BIND_NOW' <<< "$dynamic" || { echo "$program: no BIND_NOW"; return 1; }
    grep -q GNU_RELRO <<< "$headers" || { echo "$program: no RELRO"; return 1; }
    grep -q __stack_chk_fail <<< "$symbols" || { echo "$program: no stack protector"; return 1; }
    grep -q '__[a-z]*_chk@' <<< "$symbols" || { echo "$program: no fortified functions"; return 1; }
  done
}
check "every program is hardened" hardened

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
  for page in kvw7310 kvw7310-cli writer-sim; do
    zcat "$usr/share/man/man1/$page.1.gz" | groff -man -Tutf8 -ww -z 2>&1 | { ! grep .; } || return 1
  done
}
check "the manual pages render without warnings" man_pages_render
completion_installed() {
  bash -n "$usr/share/bash-completion/completions/kvw7310-cli"
  test -f "$usr/share/zsh/vendor-completions/_kvw7310-cli"
  test -f "$usr/share/fish/vendor_completions.d/kvw7310-cli.fish"
}
check "the completion for bash, zsh and fish" completion_installed
rules="$usr/lib/udev/rules.d/60-kvw7310.rules"
check "the udev rule gives the seat's user the adapter" contains "$rules" 'TAG+="uaccess"'
check "the udev rule names each adapter by its serial number" contains "$rules" 'SYMLINK+="kvw7310-writer-$env{ID_SERIAL_SHORT}"'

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
"$usr/bin/kvw7310-cli" --dry-run --chip MY16A08 --store "host=$work/no-server dbname=x" erase \
  > "$work/store.txt" 2>&1 || true
check "the installed program finds its PostgreSQL module" contains "$work/store.txt" "the line's server does not answer"

"$usr/bin/writer-sim" --chip MY16A08 --link "$config/ports/COM1" > "$work/sim.txt" &
sim_pid=$!
wait_for_path "$config/ports/COM1" || { echo "package: the installed simulated Writer did not start"; exit 1; }
set +e
"$usr/bin/kvw7310-cli" --port 1 --chip MY16A08 --open "$usr/share/doc/kvw7310-cli/examples/demo-firmware.hex" \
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
