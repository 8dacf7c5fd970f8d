#!/bin/sh
# Installs what is missing and builds everything into build/.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
# The runtime of portable e-books is packed only when asked for (minutes of work):
#   cmake --build build --target portable-runtime
