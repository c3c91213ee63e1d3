#!/usr/bin/env bash
# Installs what is missing, builds Veltano and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
if [ -x build/app/veltano ]; then
    exec build/app/veltano "$@"
fi
exec build/cli/veltano-cli tables "$@"
