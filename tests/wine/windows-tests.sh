#!/usr/bin/env bash
# The Windows programs under Wine: the unit tests of the cross-build as a ctest run of their
# own, then kvw7310-cli.exe end to end against the Linux simulated Writer, checked byte for byte
# against the Linux kvw7310-cli doing the same, its production record with it; a production job
# made, signed, checked and run, and held against minisign and the Linux program; last the
# installer.
#
#   tests/wine/windows-tests.sh LINUX_BUILD WINDOWS_BUILD
#
# Wine reaches the simulator's pseudo-terminal as COM40: a lower-case link dosdevices/com40
# (Wine re-creates com1-com4 for the machine's own ports at each start, so a high number).
# One wineserver lives for the whole run, in the Windows build's own prefix, and stops before
# the simulator and socat close their pseudo-terminals: a wineserver that sees its terminal
# vanish dumps its state to stderr.
set -euo pipefail

linux_build=$(realpath "$1")
windows_build=$(realpath "$2")
source_dir=$(realpath "$(dirname "$0")/../..")
source "$source_dir/scripts/common.sh"
chip=KV16A08
port=40
serial_at=0x17F0 # inside the sample firmware, which ends at 0x17FF
line_server=postgresql://writer@db.line.local/production
wine64=/usr/lib/wine/wine64
[ -x "$wine64" ] || wine64=$(command -v wine64)

# No .NET or HTML engine is needed, so a new prefix does not offer to install them.
export WINEPREFIX=$windows_build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" LC_ALL=C.UTF-8
# Wine hands the environment on: both programs keep their record on the station, and the Windows
# store tests run against SQLite alone (the Windows build reaches no PostgreSQL server).
unset KVW_PRODUCTION_STORE KVW_TEST_PG_SOCKET
# A folder name outside ASCII, so that the run shows the names going through as UTF-8.
work=$windows_build/end-to-end/Writer-測試
rm -rf "$windows_build/end-to-end"
mkdir -p "$work"

sims=()
stop_all() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ ${#sims[@]} -eq 0 ] || kill "${sims[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -f "$WINEPREFIX/dosdevices/com$port" "$WINEPREFIX"/dosdevices/com4[123]
}
trap stop_all EXIT

mkdir -p "$WINEPREFIX"
wineserver -p
"$wine64" wineboot -i > /dev/null 2>&1 # a fresh prefix takes some seconds; once, before any timing

echo "== Windows unit tests under Wine =="
# Two pseudo-terminals joined back to back as COM41 and COM42, for the serial port's own tests.
socat pty,raw,echo=0,link="$WINEPREFIX/dosdevices/com41" pty,raw,echo=0,link="$WINEPREFIX/dosdevices/com42" &
sims+=($!)
wait_for_path "$WINEPREFIX/dosdevices/com42" || { echo "FAILED: socat made no COM41/COM42 pair"; exit 1; }
KVW_COM_PAIR=41,42 ctest --test-dir "$windows_build" --output-on-failure -j "$(nproc)"

zips=("$windows_build"/kvw7310-*-win64.zip)
# The listing is read whole before it is searched: grep -q would stop reading at its match, and
# the lister, killed writing the rest, would fail the check under pipefail.
zip_listing=$(cmake -E tar tf "${zips[0]}")
if ! grep -q "kvw7310-cli.exe$" <<< "$zip_listing"; then
  echo "FAILED: the zip ${zips[0]} holds no kvw7310-cli.exe"
  exit 1
fi
echo "== kvw7310-cli.exe under Wine against writer-sim, beside kvw7310-cli on Linux =="
# side NAME PROGRAM LINK RUNNER...: in the program folder work/NAME, a simulated Writer linked
# as COM40 for it and the same commands run there.
side() {
  local name=$1 program=$2 link=$3
  shift 3
  local folder=$work/$name
  "$linux_build/bin/writer-sim" --folder "$folder/" --chip "$chip" --link "$link" \
    --transcript "$folder/transcript.txt" > "$folder/sim.txt" 2>&1 &
  sims+=($!)
  wait_for_path "$link" || { echo "FAILED: the simulated Writer for $name did not start"; exit 1; }

  local run=("$@" "$folder/$program")
  local hex=$folder/demo-firmware.hex
  [ "$name" = windows ] && hex=$(winepath -w "$hex" 2>/dev/null)
  step() {
    local label=$1
    shift
    set +e
    "${run[@]}" "$@" > "$folder/$label.out" 2> "$folder/$label.err"
    echo $? > "$folder/$label.status"
    set -e
  }
  step operations --port $port --chip $chip --open "$hex" \
    --auto-set erase,blank,program,verify,security connect auto read
  step serial --port $port --chip $chip --open "$hex" --serial $serial_at:4:bcd:1000 \
    --auto-set erase,blank,program,verify auto read
  step isp isp "$hex" --port $port
  step hex2bin hex2bin "$hex" "${hex%.hex}.bin" --fill 5a
  step report report
  step csv report --csv
  # The Windows build has no line's server: refused before the Writer hears anything, so the
  # exchange on the line stays the same as Linux's.
  if [ "$name" = windows ]; then
    KVW_PRODUCTION_STORE=$line_server step refused --port $port --chip $chip --open "$hex" auto
    KVW_PRODUCTION_STORE=$line_server step gang-refused --port $port,$((port + 1)) --chip $chip --open "$hex" auto
    step report-refused report --store "$line_server"
  fi
}

mkdir -p "$work/linux"
cp "$linux_build/bin/kvw7310-cli" "$source_dir"/data/*.sav "$source_dir"/data/*.inf \
  "$source_dir"/data/*.kcs "$source_dir"/data/*.hex "$work/linux/"
side linux kvw7310-cli "$work/linux/ports/COM$port"
# The Windows side runs from the zip the build made, so the zip is shown to be complete.
(cd "$work" && cmake -E tar xf "${zips[0]}" && mv "$(basename "${zips[0]}" .zip)" windows)
side windows kvw7310-cli.exe "$WINEPREFIX/dosdevices/com$port" "$wine64"

echo "== production jobs: kvw7310-cli.exe makes, signs, checks and runs one against writer-sim =="
# A copy of the program of its own, with a simulated Writer of its own as COM43, so that the
# record, the buffer and the line above stay as the comparison with Linux left them. The job lies
# in a folder below the program, named the Windows way, so that the image is copied beside it.
jobs=$work/jobs
job_port=43
(cd "$work" && cmake -E tar xf "${zips[0]}" && mv "$(basename "${zips[0]}" .zip)" jobs)
"$linux_build/bin/writer-sim" --folder "$jobs/" --chip "$chip" --link "$WINEPREFIX/dosdevices/com$job_port" \
  --transcript "$jobs/transcript.txt" > "$jobs/sim.txt" 2>&1 &
sims+=($!)
wait_for_path "$WINEPREFIX/dosdevices/com$job_port" || { echo "FAILED: the simulated Writer for the jobs did not start"; exit 1; }
# on_station LABEL ARGS...: kvw7310-cli.exe ARGS in the program's folder.
on_station() {
  local label=$1
  shift
  set +e
  (cd "$jobs" && "$wine64" ./kvw7310-cli.exe "$@" > "$label.out" 2> "$label.err"; echo $? > "$label.status")
  set -e
}
mkdir "$jobs/line"
on_station keygen job keygen line-key
on_station create job create 'line\demo.kvwjob' --chip $chip --open demo-firmware.hex --auto-set erase,blank,program,verify
on_station sign job sign 'line\demo.kvwjob' --key line-key
on_station check job check 'line\demo.kvwjob' --trust line-key.pub
on_station run job run 'line\demo.kvwjob' --port $job_port --trust line-key.pub
# One line of the job changed after signing: refused before the Writer hears a byte.
cp "$jobs/line/demo.kvwjob" "$jobs/line/changed.kvwjob"
cp "$jobs/line/demo.kvwjob.sig" "$jobs/line/changed.kvwjob.sig"
sed -i 's/^config = 0$/config = 1/' "$jobs/line/changed.kvwjob"
line_before=$(wc -c < "$jobs/transcript.txt")
on_station changed job run 'line\changed.kvwjob' --port $job_port --trust line-key.pub
line_after=$(wc -c < "$jobs/transcript.txt")
# A job that Debian's minisign signed, under Wine.
minisign -G -W -p "$jobs/theirs.pub" -s "$jobs/theirs" > /dev/null
cp "$jobs/line/demo.kvwjob" "$jobs/line/theirs.kvwjob"
minisign -S -s "$jobs/theirs" -m "$jobs/line/theirs.kvwjob" -x "$jobs/line/theirs.kvwjob.sig" > /dev/null
on_station theirs job check 'line\theirs.kvwjob' --trust theirs.pub
# The station's own trusted key, named in Production.ini by its Windows path, refuses the changed
# job without --trust.
printf 'TrustedJobKey=%s\r\n' "$(winepath -w "$jobs/line-key.pub" 2> /dev/null)" > "$jobs/Production.ini"
on_station station job check 'line\changed.kvwjob'
on_station csv report --csv

# The installer, silent, into a folder of the test's own; then its uninstaller, which waits
# for its end when told the folder (_?=).
installers=("$windows_build"/kvw7310-*-win64.exe)
installed=$WINEPREFIX/drive_c/kvw7310-installed
rm -rf "$installed"
"$wine64" "${installers[0]}" /S '/D=C:\kvw7310-installed' > /dev/null 2>&1 || true
ls "$installed" > "$work/installed.txt" 2>&1 || true
(cd "$work/windows" && "$wine64" "$installed/kvw7310-cli.exe" info $chip > info.out 2>&1; echo $? > info.status)
(cd "$work/linux" && ./kvw7310-cli info $chip > info.out 2>&1; echo $? > info.status)
"$wine64" "$installed/Uninstall.exe" /S '_?=C:\kvw7310-installed' > /dev/null 2>&1 || true
ls "$installed" > "$work/uninstalled.txt" 2>&1 || true
stop_all
trap - EXIT

passed=0
failed=0
check() {
  local what=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
  fi
}
# The program's own text, without Windows' carriage returns and the time of day.
text() { tr -d '\r' < "$1" | sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}$/HH:MM:SS/'; }
# The exchange as the simulator saw it: bytes per direction, however the reads split them.
exchange() {
  awk '{ d = $2; $1 = ""; $2 = ""; if (d != last && NR > 1) { print last line; line = "" } last = d; line = line $0 }
       END { print last line }' "$1" | tr -s ' '
}
same_text() { cmp -s <(text "$work/linux/$1") <(text "$work/windows/$1"); }
same_file() { cmp -s "$work/linux/$1" "$work/windows/$1"; }
passes() { [ "$(cat "$work/$1/$2.status")" = 0 ] && grep -q "$3" "$work/$1/$2.out"; }

for name in linux windows; do
  check "$name: connect, auto run and read pass" passes $name operations "Read Flash =>PASS"
  check "$name: firmware update passes" passes $name isp "ISP Update =>PASS"
  check "$name: hex2bin succeeds" test "$(cat "$work/$name/hex2bin.status")" = 0
done
for stage in operations serial isp hex2bin; do
  check "$stage: same log, messages and exit status" \
    eval 'same_text $stage.out && same_text $stage.err && same_file $stage.status'
done
check "same bytes on the line, both ways" cmp -s <(exchange "$work/linux/transcript.txt") \
  <(exchange "$work/windows/transcript.txt")
check "same buffer image read back" same_file BufferData.bin
check "same hex2bin image" same_file demo-firmware.bin
# The record differs only in the loaded file's path, a Windows path on Windows.
check "same record but for the file path" cmp -s <(sed 3d "$work/linux/Sys_Record.INI") \
  <(sed 3d "$work/windows/Sys_Record.INI")
check "the Windows record keeps the path in UTF-8" grep -q "Writer-測試" "$work/windows/Sys_Record.INI"

# The production record: a row for each auto run and read, in Production.db beside the program.
image_sha256=$(sha256sum < "$source_dir/data/demo-firmware.hex" | cut -d' ' -f1)
# The CSV is compared byte for byte (CR LF on both) but for each row's id, time and duration.
csv_fields() { cut -d, -f3-13,15- "$1"; }
check "windows: the record is Production.db beside the program" test -s "$work/windows/Production.db"
for name in linux windows; do
  check "$name: the stamped auto run and read pass" passes $name serial "Read Flash =>PASS"
  check "$name: serial number 1000 is told" grep -q "auto: serial number 1000$" <(text "$work/$name/serial.err")
  check "$name: the chip read back carries 1000 in BCD at $serial_at" \
    test "$(od -An -tx1 -j $((serial_at)) -N4 "$work/$name/BufferData.bin")" = " 00 00 10 00"
  check "$name: report and report --csv succeed" eval '[ "$(cat "$work/$name/report.status")$(cat "$work/$name/csv.status")" = 00 ]'
  check "$name: the report sums the two auto runs and lists the reads apart" \
    eval 'grep -Eq "^KV16A08 +demo-firmware.hex +2 +0 +0 +100.0%" <(text "$work/$name/report.out") &&
      grep -Eq "^KV16A08 +demo-firmware.hex +read +2 +0 +0" <(text "$work/$name/report.out")'
  check "$name: the CSV has the stamped auto run, of no job, with the image's SHA-256" \
    grep -q ",auto,.*,1000,PASS,,,$image_sha256"$'\r'"$" "$work/$name/csv.out"
  check "$name: the station is the host's name" test "$(csv_fields "$work/$name/csv.out" | sed 1d | cut -d, -f1 | sort -u)" = "$(hostname)"
done
check "same report" same_text report.out
check "same CSV rows but for id, time and duration" cmp -s <(csv_fields "$work/linux/csv.out") \
  <(csv_fields "$work/windows/csv.out")
check "windows: a line's server is refused, nothing run" \
  eval '[ "$(cat "$work/windows/refused.status")" = 2 ] && grep -q "on this station only" "$work/windows/refused.err"'
check "windows: a gang run on a line's server is refused, nothing run" \
  eval '[ "$(cat "$work/windows/gang-refused.status")" = 2 ] && grep -q "on this station only" "$work/windows/gang-refused.err"'
check "windows: report from a line's server is refused" \
  eval '[ "$(cat "$work/windows/report-refused.status")" = 1 ] && grep -q "on this station only" "$work/windows/report-refused.err"'

# The zip's files and the uninstaller, and nothing of the program left after it.
check "the installer puts the zip's files in place" cmp -s <(sed /^Uninstall.exe$/d "$work/installed.txt") \
  <(sed -n 's|^[^/]*/\(..*\)|\1|p' <<< "$zip_listing" | sort)
check "the installed program runs as the Linux one does" eval 'same_text info.out && same_file info.status'
check "the uninstaller removes the program's files" test "$(cat "$work/uninstalled.txt")" = Uninstall.exe

# The job: made, signed, checked and run under Wine, a changed copy refused with nothing sent,
# and each side's signatures taken by the other.
job_says() { [ "$(cat "$jobs/$1.status")" = "$2" ] && grep -qF "$3" <(text "$jobs/$1.$4"); }
key_id=$(sed -n 's/^key \([0-9A-F]\{16\}\): .*/\1/p' "$jobs/keygen.out")
linux_checks() {
  "$linux_build/bin/kvw7310-cli" job check "$jobs/line/demo.kvwjob" --trust "$jobs/line-key.pub" --folder "$jobs/" \
    > "$jobs/linux-check.out" 2>&1
}
check "job keygen names the key and writes both halves" \
  eval '[ -n "$key_id" ] && test -s "$jobs/line-key" && test -s "$jobs/line-key.pub"'
check "job create copies the image beside the job" \
  eval 'job_says create 0 "job demo written" out && cmp -s "$jobs/demo-firmware.hex" "$jobs/line/demo-firmware.hex"'
check "job sign signs with the new key" job_says sign 0 "signed by key $key_id" out
check "job check --trust verifies the job" job_says check 0 "signed by key $key_id, verified" out
check "job run --trust runs the job's auto run" \
  eval 'job_says run 0 "Verify =>PASS" out && job_says run 0 "Every Writer passed every command." out'
check "a job changed after signing is refused before any port" \
  eval 'job_says changed 2 "the job changed after signing" err && [ "$line_before" -gt 0 ] && [ "$line_after" = "$line_before" ]'
check "minisign verifies the Windows signature" \
  minisign -Vqm "$jobs/line/demo.kvwjob" -x "$jobs/line/demo.kvwjob.sig" -p "$jobs/line-key.pub"
check "kvw7310-cli on Linux checks the Windows job and its signature" linux_checks
check "a job that minisign signed passes under Wine" job_says theirs 0 "verified" out
check "the key Production.ini trusts refuses the changed job" \
  job_says station 2 "the job changed after signing" err
# The record holds the job run alone, named by the job and the two hashes.
job_run_recorded() {
  local row=",auto,erase:PASS blank:PASS program:PASS verify:PASS,1,[0-9]*,,,PASS,demo,$1,$image_sha256"$'\r'
  [ "$(cat "$jobs/csv.status")" = 0 ] && [ "$(sed 1d "$jobs/csv.out" | wc -l)" = 1 ] && grep -q "$row\$" "$jobs/csv.out"
}
check "the job run's row names the job, its SHA-256 and the image's" \
  job_run_recorded "$(sha256sum < "$jobs/line/demo.kvwjob" | cut -d' ' -f1)"

echo "wine end to end: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
