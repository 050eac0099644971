#!/usr/bin/env bash
# `make bench`: prints the performance figures (see bench/run.py for the options after the build).
set -eu
cd "$(dirname "$0")/.."
if [ $# -eq 0 ]; then set -- build; fi
exec python3 bench/run.py "$@"
