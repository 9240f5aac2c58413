#!/usr/bin/env bash
# with-xvfb.sh COMMAND...: runs COMMAND with DISPLAY set to a private X server of its own, so that
# no window opens on the user's desktop. Xvfb tells its display number once it accepts
# connections. Without Xvfb, COMMAND runs as it is and finds whatever display there is.
set -uo pipefail

if ! command -v Xvfb > /dev/null; then
  exec "$@"
fi
coproc XVFB { exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2> /dev/null; }
xvfb_pid=$XVFB_PID
trap 'kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null' EXIT
if read -r display <&"${XVFB[0]}"; then
  export DISPLAY=":$display"
else
  unset DISPLAY
fi
"$@"
