#!/bin/sh
# run_with_qt_hidden.sh CMD ARGS...: runs CMD where the system's Qt 6, Qt WebEngine, SDL2,
# SDL2_mixer, ICU and sound fonts cannot be loaded, so that only the copies a program carries
# itself can work. Root only: in a mount namespace of its own, empty file systems and /dev/null
# cover them; the system itself is untouched.
set -eu
if [ "${PAGINOR_QT_HIDDEN:-}" != 1 ]; then
  exec env PAGINOR_QT_HIDDEN=1 unshare --mount --propagation private sh "$0" "$@"
fi
unset PAGINOR_QT_HIDDEN

lib=/usr/lib/x86_64-linux-gnu
# An empty file system of the namespace's own over each folder: nothing to clean up after.
for dir in $lib/qt6 /usr/lib/qt6 /usr/share/qt6 /usr/share/sounds/sf2; do
  if [ -d "$dir" ]; then mount -t tmpfs -o size=4k,mode=0755 hidden "$dir"; fi
done
hidden=0
for file in $lib/libQt6* $lib/libSDL2* $lib/libicu*; do
  if [ -f "$file" ] && [ ! -L "$file" ]; then
    mount --bind /dev/null "$file"
    hidden=$((hidden + 1))
  fi
done
echo "run_with_qt_hidden.sh: $hidden libraries and the Qt folders hidden" >&2
exec "$@"
