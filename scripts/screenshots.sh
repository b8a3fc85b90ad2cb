#!/usr/bin/env bash
# Pictures of the desktop program for the README: the login, the main window, the print panel, the
# download options and progress, the sample status, the mailbox and compose windows, and the help window on a demo
# installation, drawn by a real X server (Xvfb) into docs/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
out=$root/docs
tool=$build/tests/gui/desktop_screenshots
[ -x "$tool" ] || { echo "build first: $tool is missing (bash scripts/build.sh)"; exit 1; }
command -v xvfb-run >/dev/null || { echo "xvfb-run is missing (bash scripts/install-deps.sh)"; exit 1; }
mkdir -p "$out"
# The help pane's browser cannot use its sandbox as root.
[ "$(id -u)" -ne 0 ] || export QTWEBENGINE_DISABLE_SANDBOX=1
export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1440x960x24" "$tool" "$out"
