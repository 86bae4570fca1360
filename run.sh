#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see ./run.sh --help).
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release --target rollingbits
exec ./build/release/app/rollingbits "$@"
