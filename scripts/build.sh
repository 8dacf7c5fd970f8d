#!/bin/sh
# Installs what is missing and builds everything into build/.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja
cmake --build build
# The runtime of portable e-books: slow, so outside the default build.
cmake --build build --target portable-runtime
