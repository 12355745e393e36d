#!/bin/sh
# The program through the real accessibility bus, as a screen reader meets it:
# a private D-Bus session, the AT-SPI bus, an X server, and the program with
# accessibility on; tests/a11y/read_page.py drives it through pyatspi.
# Usage: bus-test.sh MAKE_PRICEDB PBXGUIDE PBXGUIDE_CLI
# Exit 77 (skipped) only when the tools are missing; scripts/setup installs them.
set -eu
make_pricedb=$1 program=$2 cli=$3
here=$(cd "$(dirname "$0")" && pwd)

missing=""
for tool in Xvfb dbus-run-session; do
    command -v "$tool" >/dev/null 2>&1 || missing="$missing $tool"
done
[ -x /usr/libexec/at-spi-bus-launcher ] || missing="$missing at-spi2-core"
# Debian's pyatspi is for Debian's interpreter, which another python3 on PATH may not be.
/usr/bin/python3 -c 'import pyatspi' >/dev/null 2>&1 || missing="$missing python3-pyatspi"
if [ -n "$missing" ]; then
    echo "SKIP: the accessibility bus test needs:$missing (scripts/setup installs them)"
    exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$program" "$work/pbxguide"
"$make_pricedb" "$work/price.mdb"
"$cli" guide --json --db "$work/price.mdb" >"$work/guide.json"
mkdir -m 700 "$work/runtime"
dbus-run-session -- /usr/bin/python3 "$here/read_page.py" "$work"
