#!/usr/bin/env bash
# Every option the programs' --help lists is in their manual pages, and every option of
# kvw7310-cli in its bash completion.
# usage: documented_options.sh BIN_DIR DIST_DIR
set -euo pipefail

bin=$1
dist=$2
failed=0

# The options a usage text names: a dash or two after a blank or a bracket, then a letter.
options_of() { grep -oE -- '(^|[][ (|,])--?[A-Za-z][A-Za-z-]*' | sed -E 's/^[][ (|,]//' | sort -u; }

# The option as a whole word of the text, the manual page's escaped dashes read as dashes.
lacks() {
  local text=$1 option=$2
  ! grep -qE -- "(^|[^A-Za-z-])${option}([^A-Za-z-]|$)" <<< "$text"
}

check_listed() {
  local what=$1 text=$2
  shift 2
  local option
  for option in "$@"; do
    if lacks "$text" "$option"; then
      echo "FAIL: $option is not in $what"
      failed=1
    fi
  done
}

cli_options=$("$bin/kvw7310-cli" --help | options_of)
sim_options=$("$bin/writer-sim" --help | options_of)
[ -n "$cli_options" ] && [ -n "$sim_options" ] || { echo "FAIL: no options read from --help"; exit 1; }

page() { sed 's/\\-/-/g' "$dist/$1"; }
# shellcheck disable=SC2086
check_listed kvw7310-cli.1 "$(page kvw7310-cli.1)" $cli_options
# shellcheck disable=SC2086
check_listed writer-sim.1 "$(page writer-sim.1)" $sim_options
# shellcheck disable=SC2086
check_listed "the bash completion" "$(cat "$dist/completion/kvw7310-cli.bash")" $cli_options

# Each program tells its own version.
version_told() {
  local program=$1
  shift
  # The output whole before the match: a grep -q that quits early would end the program on a
  # broken pipe, which pipefail counts as a failure.
  local told
  if ! told=$("$@") || ! grep -qE "^$program [0-9]+\.[0-9]+\.[0-9]+" <<< "$told"; then
    echo "FAIL: $* does not print the version of $program"
    failed=1
  fi
}
version_told writer-sim "$bin/writer-sim" --version
version_told kvw7310-cli "$bin/kvw7310-cli" -V
[ ! -x "$bin/kvw7310" ] || QT_QPA_PLATFORM=offscreen version_told kvw7310 "$bin/kvw7310" --version

echo "kvw7310-cli: $(echo $cli_options | wc -w) options, writer-sim: $(echo $sim_options | wc -w) options"
exit "$failed"
