#!/bin/sh
# Builds Paginor and its Debian package build/paginor_VERSION_ARCH.deb, then has lintian check
# the package: it fails on any error lintian finds.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-debian.sh dpkg-dev lintian
./scripts/build.sh
# The package carries the runtime of portable books, packed at full strength.
cmake --build build --target portable-runtime
(cd build && cpack -G DEB)
deb=$(ls -t build/paginor_*.deb | head -n 1)
lintian --fail-on error "$deb"
echo "Built $deb. Install it with: sudo apt install ./$deb"
