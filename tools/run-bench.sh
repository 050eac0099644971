#!/usr/bin/env bash
# `make bench`: prints the performance figures (see bench/run.py).
set -eu
cd "$(dirname "$0")/.."
exec python3 bench/run.py "${1:-build}"
