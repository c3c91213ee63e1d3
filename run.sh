#!/usr/bin/env bash
# Installs what is missing, builds Veltano (the application and the command line, not the tests)
# and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake --preset dev >/dev/null
# Only what a player runs: the test suites and benchmarks are ./test.sh's business.
cmake --build --preset dev --target veltano veltano-cli
if [ -x build/app/veltano ]; then
    exec build/app/veltano "$@"
fi
exec build/cli/veltano-cli tables "$@"
