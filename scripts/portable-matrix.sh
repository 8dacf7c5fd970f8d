#!/bin/sh
# portable-matrix.sh [BOOK]: runs a portable e-book on minimal Debian 12 and Debian 13 systems, as
# an ordinary user with an empty cache, and prints a table: system, --list, --export-pdf (its text
# checked with pdftotext), the window (under Xvfb, a screenshot checked for the start page's
# colour), and the times of the first and a later start. Each system runs plain (debootstrap's
# minbase), and with a desktop's base (xkb-data, Mesa, fonts); Debian 13 also with its own Qt 6
# WebEngine installed and the desktop's Qt variables set.
#
# Root only (chroot, mount namespaces). The systems are made once with debootstrap from apt's
# configured mirror and kept in $PAGINOR_MATRIX_ROOTS (default /var/cache/paginor-matrix); each
# run works on a copy. BOOK defaults to the sample book compiled with build/bin/bindwork
# --portable (cmake --build build --target portable-runtime first).
set -eu
cd "$(dirname "$0")/.."
roots=${PAGINOR_MATRIX_ROOTS:-/var/cache/paginor-matrix}
mirror=$(sed -n 's/^URIs: *\(http[^ ]*debian\)$/\1/p' /etc/apt/sources.list.d/debian.sources 2>/dev/null |
  head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
work=$(mktemp -d /var/tmp/paginor-matrix-XXXXXX)
trap 'rm -rf "$work"' EXIT

book=${1:-}
if [ -z "$book" ]; then
  book=$work/lantern-keeper
  XDG_CONFIG_HOME=$work/config ./build/bin/bindwork compile --portable \
    --source examples/sample-book --target "$book" --start index.html --no-encrypt --no-password
fi

# The start page's background, as a screenshot shows it.
colour=$(python3 -c 'import re,sys; m=re.search(r"background(-color)?:\s*(#[0-9a-fA-F]{6})", open(sys.argv[1]).read()); print(m.group(2).lower() if m else "")' \
  examples/sample-book/book.css 2>/dev/null || true)

root_of() { # SUITE EXTRA-PACKAGES: a cached minimal system, with the packages added
  cached=$roots/$1${2:+-$(echo "$2" | tr ' ' '+')}
  if [ ! -d "$cached" ]; then
    mkdir -p "$roots"
    if [ ! -d "$roots/$1" ]; then
      debootstrap --variant=minbase "$1" "$roots/$1.part" "$mirror" > "$roots/$1.log" 2>&1
      mv "$roots/$1.part" "$roots/$1"
    fi
    if [ -n "$2" ]; then
      cp -a "$roots/$1" "$cached.part"
      chroot "$cached.part" sh -c "apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $2" \
        > "$cached.log" 2>&1
      mv "$cached.part" "$cached"
    fi
  fi
  echo "$cached"
}

# run_in ROOT ENV COMMAND...: as user 64123 (no one of the host's) in ROOT, /proc and /dev
# mounted, the host's X socket there.
run_in() {
  unshare --mount --propagation private sh -c '
    root=$1 environment=$2; shift 2
    mount -t proc proc "$root/proc"
    mount --rbind /dev "$root/dev"
    mkdir -p "$root/tmp/.X11-unix"
    mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
    exec chroot --userspec=64123:64123 "$root" env -i HOME=/home/reader PATH=/usr/bin:/bin \
      $environment "$@"' sh "$@"
}

seconds() { python3 -c 'import sys,time; print(f"{time.time()-float(sys.argv[1]):.1f}")' "$1"; }

# Xvfb picks a free display itself and writes its number once it listens.
Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb; rm -rf "$work"' EXIT
for wait in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
display=:$(cat "$work/display")

printf '%-34s %-5s %-6s %-6s %-7s %-7s\n' system list export window first later
for system in "bookworm|" "bookworm|xkb-data libgl1-mesa-dri fonts-dejavu-core" \
  "trixie|" "trixie|xkb-data libgl1-mesa-dri fonts-dejavu-core" \
  "trixie|xkb-data libgl1-mesa-dri fonts-dejavu-core libqt6webenginewidgets6"; do
  suite=${system%%|*}
  extra=${system#*|}
  label="$suite${extra:+ + $(echo "$extra" | wc -w) packages}"
  environment="DISPLAY=$display"
  case "$extra" in *webengine*)
    environment="$environment QT_PLUGIN_PATH=/usr/lib/x86_64-linux-gnu/qt6/plugins QT_QPA_PLATFORM=wayland QTWEBENGINEPROCESS_PATH=/usr/lib/qt6/libexec/QtWebEngineProcess"
    label="$label, Qt variables" ;;
  esac
  cached=$(root_of "$suite" "$extra")
  root=$work/root
  rm -rf "$root"
  cp -a "$cached" "$root"
  mkdir -p "$root/home/reader"
  cp "$book" "$root/home/reader/book"
  chown -R 64123:64123 "$root/home/reader"

  list=no export=no window=no
  run_in "$root" "" /home/reader/book --list > "$work/list.txt" 2>&1 &&
    grep -q " 0 damaged" "$work/list.txt" && list=yes
  start=$(date +%s.%N)
  run_in "$root" "" /home/reader/book --export-pdf /home/reader/start.pdf > "$work/export.txt" 2>&1 &&
    pdftotext "$root/home/reader/start.pdf" - | grep -q Lantern && export=yes
  first=$(seconds "$start")
  start=$(date +%s.%N)
  run_in "$root" "" /home/reader/book --export-pdf /home/reader/start.pdf > /dev/null 2>&1 || true
  later=$(seconds "$start")
  run_in "$root" "$environment" /home/reader/book > "$work/window.txt" 2>&1 &
  viewer=$!
  # A screenshot every 5 s until the start page shows, for at most a minute (a loaded machine).
  for wait in 1 2 3 4 5 6 7 8 9 10 11 12; do
    sleep 5
    DISPLAY=$display import -window root "$work/window.png" 2>/dev/null || true
    if [ -n "$colour" ] && [ -f "$work/window.png" ] &&
      convert "$work/window.png" -format %c histogram:info:- 2>/dev/null | grep -qi "$colour"; then
      window=yes
      break
    fi
  done
  for pid in $(pgrep -u 64123); do kill "$pid"; done
  wait "$viewer" || true
  printf '%-34s %-5s %-6s %-6s %-7s %-7s\n' "$label" $list $export $window "$first" "$later"
  if [ $export = no ]; then sed 's/^/    /' "$work/export.txt" | head -n 5; fi
  if [ $window = no ]; then grep -v '^ALSA lib' "$work/window.txt" | sed 's/^/    /' | head -n 5; fi
done
