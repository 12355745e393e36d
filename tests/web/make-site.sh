#!/bin/sh
# The site the browser tests open: a fresh data file (factory codes) with the
# extensions of extensions.csv, written with the register.
# Usage: make-site.sh MAKE_PRICEDB PBXGUIDE_CLI OUT_DIR
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$1" "$work/price.mdb" >/dev/null 2>&1
"$2" import register "$(dirname "$0")/extensions.csv" --db "$work/price.mdb" >/dev/null
exec "$2" web --out "$3" --db "$work/price.mdb" --with-register
