#!/bin/sh
# Builds Paginor and runs every test, and each fuzz target briefly (scripts/fuzz.sh) so that a
# crash or sanitizer report shows here. Both always run; either failing fails the run.
set -eu
cd "$(dirname "$0")/.."
./scripts/build.sh
# The portable books' test takes the runtime packed fast: it needs it right, not small.
cmake --build build --target portable-runtime-quick
status=0
./scripts/fuzz.sh all 10 || status=1
ctest --test-dir build --output-on-failure || status=1
exit $status
