#!/bin/sh
# Validates exported messages with the two npm checkers: run-check.sh INSTALL_DIR FILE|FOLDER...
# The checkers are installed into INSTALL_DIR (in the build folder) from the committed lock file,
# once per lock file: a re-run with the same lock needs no network. Exit 77 (skipped) only when
# node or npm is not available.
set -e
here=$(cd "$(dirname "$0")" && pwd)
dir=$1
shift
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then
    echo "node/npm not available: HL7 checkers skipped"
    exit 77
fi
mkdir -p "$dir"
(
    # Two tests may start here at once; one installs, the other waits and finds it done.
    flock 9
    want=$(cat "$here/package-lock.json" "$here/package.json" | sha256sum | cut -d' ' -f1)
    if [ "$(cat "$dir/node_modules/.tv-lock" 2>/dev/null)" != "$want" ]; then
        cp "$here/package.json" "$here/package-lock.json" "$dir/"
        (cd "$dir" && npm ci --no-audit --no-fund --prefer-offline)
        echo "$want" >"$dir/node_modules/.tv-lock"
    fi
    cp "$here/check.mjs" "$dir/"
) 9>"$dir/.install-lock"
exec node "$dir/check.mjs" "$@"
