#!/bin/sh
# Runs walkthrough.py on a virtual display with a private session bus and its own accessibility bus.
#   walkthrough.sh QUILLON SANDBOX LAUNCHER WORKBOOK OUTPUT_FOLDER
set -eu
script="$(dirname "$0")/walkthrough.py"
unset AT_SPI_BUS_ADDRESS
exec xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session -- sh -c '
    /usr/libexec/at-spi-bus-launcher --launch-immediately &
    launcher=$!
    trap "kill $launcher 2>/dev/null" EXIT
    # Debian'"'"'s pyatspi lives with the system Python only.
    /usr/bin/python3 "$@"
' walkthrough "$script" "$@"
