#!/bin/sh
# Builds Paginor, compiles the sample book into an e-book with bindwork, and opens it. Without a
# display the e-book writes its start page into a PDF instead.
set -eu
cd "$(dirname "$0")/.."
# The programs and the help book; the tests and benchmarks are test.sh's.
./scripts/build.sh bindwork browser help-book

book=build/sample-book/lantern-keeper.exe
mkdir -p build/sample-book build/demo-settings
# From the built-in settings, not from those your compiler window saved.
XDG_CONFIG_HOME="$PWD/build/demo-settings" ./build/bin/bindwork compile \
  --source examples/sample-book --target "$book" --start index.html \
  --caption "The Lantern Keeper's Notebook" \
  --logo examples/sample-book/images/book-logo.gif \
  --click-sound-file examples/sample-book/sounds/click.wav

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  pdf=build/sample-book/lantern-keeper.pdf
  echo "There is no display (DISPLAY and WAYLAND_DISPLAY are empty), so the e-book cannot open"
  echo "its window. It writes its start page into a PDF instead."
  "$book" --export-pdf "$pdf"
  echo "The start page of $book is in $pdf"
else
  echo "Opening $book (close its window to end)."
  "$book"
fi
