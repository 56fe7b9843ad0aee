#!/bin/sh
# Stands in for an X test in a build without the X11 development files (libx11-dev): it skips, or
# fails where ZEP_E2E_NO_SKIP is set (CI installs everything).
why="no X11 development files (libx11-dev) when this was built"
if [ -n "${ZEP_E2E_NO_SKIP:-}" ]; then
  echo "FAIL: $why, and ZEP_E2E_NO_SKIP is set"
  exit 1
fi
echo "skipped: $why"
exit 77
