#!/bin/sh
# fresh_machine_bench.sh [SUITE]: the time of the README's two commands on a fresh Debian machine.
#
# A minimal Debian (debootstrap's minbase, default bookworm) stands in for the fresh machine: a
# clone of this repository's HEAD goes into a copy of it, and there, as root with no display,
# `./scripts/demo.sh` runs first and `./scripts/test.sh` after it, as a new user would run them.
# Each time includes fetching and installing the packages. Prints both times and the load
# average before each.
#
# Root only (chroot, mount namespaces). The minimal system is made once and kept in
# $PAGINOR_FRESH_ROOTS (default /var/cache/paginor-fresh); each run works on a copy of it.
set -eu
cd "$(dirname "$0")/.."
suite=${1:-bookworm}
roots=${PAGINOR_FRESH_ROOTS:-/var/cache/paginor-fresh}
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
  head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}

if [ ! -d "$roots/$suite" ]; then
  mkdir -p "$roots"
  debootstrap --variant=minbase "$suite" "$roots/$suite.part" "$mirror" > "$roots/$suite.log" 2>&1
  mv "$roots/$suite.part" "$roots/$suite"
fi

work=$(mktemp -d /var/tmp/paginor-fresh-XXXXXX)
trap 'rm -rf "$work"' EXIT
trap 'exit 1' INT TERM
cp -a "$roots/$suite" "$work/root"
cp /etc/resolv.conf "$work/root/etc/resolv.conf"
git clone -q --no-hardlinks . "$work/root/root/paginor"

# run COMMAND: in the fresh system's clone, as root, no display, /proc, /dev and /dev/shm mounted.
run() {
  unshare --mount --propagation private sh -c '
    root=$1; shift
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mount -t tmpfs tmpfs "$root/dev/shm"
    mount -t sysfs sysfs "$root/sys"
    exec chroot "$root" env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
      sh -c "cd /root/paginor && $*"' sh "$work/root" "$@"
}

timed() { # LABEL COMMAND: runs COMMAND in the fresh system, prints how long it took
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  start=$(date +%s)
  status=0
  run "$2" > "$work/$1.log" 2>&1 || status=$?
  end=$(date +%s)
  printf '%-18s %4d min %02d s   exit %d   load before %s\n' "$1" $(((end - start) / 60)) \
    $(((end - start) % 60)) "$status" "$load"
  [ "$status" -eq 0 ] || tail -n 20 "$work/$1.log"
}

echo "fresh Debian $suite (minbase), $(nproc) cores"
timed demo.sh ./scripts/demo.sh
timed "then test.sh" ./scripts/test.sh
