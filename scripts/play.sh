#!/usr/bin/env bash
# Installs what is missing, builds the game in build/ and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

"$ZV_ROOT/scripts/install-deps.sh" >/dev/null
zv_configure "$ZV_ROOT/build" -DZV_WITH_QT=ON
zv_build "$ZV_ROOT/build" zorvander
exec "$ZV_ROOT/build/app/zorvander" "$@"
