#!/usr/bin/env bash
# Builds the game and starts it. Arguments go to the game (see ./run.sh --help); ./run.sh --web [PORT]
# builds the browser version and serves it instead. Each installs only what it needs (scripts/setup).
set -euo pipefail
cd "$(dirname "$0")"
# --web: the browser build, served on 127.0.0.1 for a browser on this machine.
if [ "${1:-}" = "--web" ]; then
  scripts/setup web
  cmake --preset web >/dev/null
  cmake --build --preset web
  exec node tests/web/serve.mjs build/web tests "${2:-0}"
fi
scripts/setup play
cmake --preset release >/dev/null
cmake --build --preset release --target rollingbits
exec ./build/release/app/rollingbits "$@"
