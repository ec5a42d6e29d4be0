#!/usr/bin/env bash
# Starts the GUI. Without a display Qt would abort with "could not connect to display",
# so say how to run instead.
set -euo pipefail
exe="$1"; shift || true
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  cat <<MSG
No display is available, so the GUI cannot open a window.
  Run it offscreen:      QT_QPA_PLATFORM=offscreen $exe --screenshot frame.png
  Or in batch mode:      $exe -x "windows"
MSG
  exit 0
fi
exec "$exe" "$@"
