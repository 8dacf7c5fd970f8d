#!/bin/sh
# build.sh [TARGET...]: installs what is missing and builds the targets (default: everything,
# the tests too) into build/.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh
cmake -S . -B build -G Ninja
if [ $# -gt 0 ]; then
  cmake --build build --target "$@"
else
  cmake --build build
fi
# The runtime of portable e-books is packed only when asked for (minutes of work):
#   cmake --build build --target portable-runtime
