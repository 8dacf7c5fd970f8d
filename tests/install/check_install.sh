#!/bin/sh
# Installs the build into a fresh prefix and checks what desktops and packagers rely on: every
# file in its place, bindwork byte for byte as built (stripped, it would lose the viewer it
# carries), the menu entry and AppStream data accepted by their validators, manual pages that
# man shows without complaint, and an installed bindwork that writes a working e-book.
# Usage: check_install.sh BUILD_DIR SAMPLE_BOOK
set -eu
build=$1
sample=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
  cat "$scratch/install.log"
  exit 1
}

for program in bin/bindwork lib/paginor/folivant lib/paginor/browser; do
  [ -f "$prefix/$program" ] && [ -x "$prefix/$program" ] || fail "$program is not installed as a program"
done
cmp -s "$build/bin/bindwork" "$prefix/bin/bindwork" || fail "the installed bindwork differs from the built one"

app=share/applications/org.paginor.Paginor.desktop
metainfo=share/metainfo/org.paginor.Paginor.metainfo.xml
for file in $app $metainfo share/icons/hicolor/scalable/apps/paginor.svg \
  share/man/man1/bindwork.1.gz share/man/man1/paginor-ebook.1.gz \
  share/doc/paginor/copyright share/doc/paginor/changelog.gz; do
  [ -f "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
  icon=share/icons/hicolor/${size}x$size/apps/paginor.png
  measured=$(python3 -c 'import struct, sys
head = open(sys.argv[1], "rb").read(24)
print("%dx%d" % struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else "no PNG")' \
    "$prefix/$icon" 2>/dev/null) || measured=missing
  [ "$measured" = "${size}x$size" ] || fail "$icon: $measured, not ${size}x$size"
done

desktop-file-validate "$prefix/$app" || fail "desktop-file-validate refuses $app"
grep -q '^Exec=bindwork$' "$prefix/$app" || fail "$app does not start bindwork"
appstreamcli validate --no-net "$prefix/$metainfo" >"$scratch/appstream.log" 2>&1 || {
  cat "$scratch/appstream.log"
  fail "appstreamcli refuses $metainfo"
}

# man's own warnings (bad macros, overlong lines) go to standard error.
# Renders the page into $scratch/page.txt and checks that it mentions each text.
shows() {
  page=$1
  shift
  MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page" >"$scratch/page.txt" 2>"$scratch/page.err" ||
    fail "man cannot show $page"
  [ ! -s "$scratch/page.err" ] || fail "man warns about $page: $(cat "$scratch/page.err")"
  for text in "$@"; do
    grep -q -e "$text" "$scratch/page.txt" || fail "$page does not mention $text"
  done
}
shows bindwork.1.gz "bindwork compile" "FOLIVANT.INI" "lib/paginor/folivant" "paginor-ebook(1)"
# The page is written by hand: every option that bindwork itself lists must be in it.
for option in $("$prefix/bin/bindwork" --help | grep -o -e '--[a-z][a-z-]*' | sort -u); do
  grep -q -F -e "$option" "$scratch/page.txt" || fail "bindwork(1) does not describe $option"
done
shows paginor-ebook.1.gz "--export-pdf" "--list" "SINGLE INSTANCE" "folivant.pwf" "bindwork(1)"

# The installed compiler, on its own settings, writes a book whose archive checks out.
mkdir -p "$scratch/config"
XDG_CONFIG_HOME=$scratch/config "$prefix/bin/bindwork" compile --source "$sample" \
  --target "$scratch/book.exe" --start index.html >"$scratch/compile.log" 2>&1 || {
  cat "$scratch/compile.log"
  fail "the installed bindwork cannot compile $sample"
}
"$scratch/book.exe" --list >/dev/null || fail "the book from the installed bindwork does not check out"
"$prefix/lib/paginor/folivant" --list >/dev/null || fail "the installed help e-book does not check out"

[ "$failures" -eq 0 ] || exit 1
echo "The installed tree at $prefix is complete."
