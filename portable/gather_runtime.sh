#!/bin/sh
# gather_runtime.sh VIEWER_IMAGE XKB_DATA_ROOT FOLDER MIDI_FOLDER SOUND_LIBRARY: gathers from this
# machine's packages what the viewer needs on a Debian 12 or newer desktop without Qt, WebEngine,
# SDL2 or ICU into MIDI_FOLDER, for books that hold MIDI music, and the same without what only
# MIDI music needs into FOLDER, for all others (see the end). SOUND_LIBRARY (SDL_mixer's file) is
# one the viewer loads by its name when it first plays a sound, which its own list of libraries
# does not name:
#   bin/browser            the viewer, which loads lib/XKB_DATA_ROOT (the build's
#                          libpaginor-xkb-data-root.so) first
#   libexec/               QtWebEngineProcess, Chromium's helper
#   lib/                   the libraries of both and of the plugins, under their sonames
#   plugins/               the Qt plugins the viewer uses
#   resources/, translations/qtwebengine_locales/en-US.pak   WebEngine's data
#   share/sounds/sf2/      the sound font for MIDI music
#   lib/fallback/, share/fonts/   the system's own libraries, each in a folder of its own with
#                          the list of what needs them, and fonts with their configuration, for a
#                          system without a desktop: the launcher uses a library only where the
#                          system's loader cannot find it, the fonts where there is no font
#                          configuration
#   share/xkb/             the keyboard layouts, for a system with X but without them (the
#                          launcher then points XKB_CONFIG_ROOT at them)
# Each program and library finds the others by its RPATH, so nothing leaks into programs the
# viewer starts; bin/qt.conf and libexec/qt.conf point Qt at the folder.
set -eu

viewer=$1
xkb_data_root=$2
lean=$3
out=$4
sound_library=$5
sound_soname=$(basename "$sound_library")
qt_plugins=/usr/lib/x86_64-linux-gnu/qt6/plugins

# Never carried: the C library, the C++ runtime, and what every Debian system has because dpkg
# or bash needs it. Everything else a minimal system may lack (libffi and libcom_err on Debian 13)
# is carried as a fallback.
everywhere='^(ld-linux-x86-64\.so\.2|lib(c|m|dl|rt|pthread|resolv|util|anl|mvec|BrokenLocale)\.so\..*'\
'|libstdc\+\+\.so\..*|libgcc_s\.so\..*|lib(z|zstd|lzma|tinfo|md)\.so\..*) '

# Left to the system where it has them (lib/fallback holds them for one without a desktop): the
# C++ runtime and what the graphics drivers (Mesa, libglvnd) load themselves, and the clients of
# the desktop session's services (ALSA, PulseAudio, GLib, D-Bus, Kerberos, Fontconfig with
# FreeType, which GTK 3 and CUPS bring to every desktop), whose newest copies on the system must
# serve the viewer and the drivers, sound plugins, GIO and Kerberos modules the system loads into
# it alike, and read the system's font configuration and caches in their own version. Their
# sonames stay the same across Debian releases.
system_libs='^(ld-linux-x86-64\.so\.2|lib(c|m|dl|rt|pthread|resolv|util|anl|mvec|BrokenLocale)\.so\..*'\
'|libstdc\+\+\.so\..*|libgcc_s\.so\..*'\
'|lib(GL|GLX|EGL|OpenGL|GLdispatch|glapi|gbm|drm|xshmfence|wayland-client|wayland-server)\.so\..*'\
'|lib(X11|X11-xcb|Xau|Xdmcp|Xext|Xfixes|Xxf86vm)\.so\..*'\
'|libxcb(-dri2|-dri3|-glx|-present|-randr|-shm|-sync|-xfixes)?\.so\..*'\
'|lib(expat|ffi|z|zstd|lzma|tinfo|bsd|md)\.so\..*'\
'|libasound\.so\..*|libpulse(-simple)?\.so\..*|libpulsecommon-.*\.so'\
'|lib(glib|gobject|gmodule|gio|gthread)-2\.0\.so\..*|libdbus-1\.so\..*'\
'|lib(gssapi_krb5|krb5|k5crypto|krb5support|com_err|keyutils)\.so\..*'\
'|lib(fontconfig|freetype|png16|brotlidec|brotlicommon)\.so\..*'\
'|lib(systemd|gcrypt|gpg-error|lz4|cap|pcre2-8|uuid)\.so\..*)$'
# The last line: what apt itself needs, on every Debian system.

rm -rf "$out"
mkdir -p "$out/bin" "$out/libexec" "$out/lib/fallback" "$out/resources" \
  "$out/translations/qtwebengine_locales" "$out/share/sounds/sf2" "$out/share/fonts"

cp "$viewer" "$out/bin/browser"
cp /usr/lib/qt6/libexec/QtWebEngineProcess "$out/libexec/"

# The platforms for a display and for --export-pdf without one, GLX/EGL on X11, the viewer's
# picture formats, input methods and printing.
for plugin in platforms/libqxcb.so platforms/libqoffscreen.so \
  xcbglintegrations/libqxcb-glx-integration.so xcbglintegrations/libqxcb-egl-integration.so \
  imageformats/libqgif.so imageformats/libqjpeg.so imageformats/libqico.so \
  platforminputcontexts/libcomposeplatforminputcontextplugin.so \
  platforminputcontexts/libibusplatforminputcontextplugin.so \
  printsupport/libcupsprintersupport.so; do
  mkdir -p "$out/plugins/$(dirname "$plugin")"
  cp "$qt_plugins/$plugin" "$out/plugins/$plugin"
done

# WebEngine's resources without the developer tools', and only the English locale: the viewer
# speaks English.
for pak in qtwebengine_resources.pak qtwebengine_resources_100p.pak qtwebengine_resources_200p.pak; do
  cp /usr/share/qt6/resources/$pak "$out/resources/"
done
cp /usr/share/qt6/translations/qtwebengine_locales/en-US.pak "$out/translations/qtwebengine_locales/"
cp -L /usr/share/sounds/sf2/TimGM6mb.sf2 "$out/share/sounds/sf2/"

# ldd lists the whole closure of each program and plugin. The printing plugin's own libraries
# (CUPS, GnuTLS) stay the system's: where CUPS is missing, Qt leaves the plugin out and prints
# to PDF files only.
{
  find "$out/bin" "$out/libexec" "$out/plugins" -type f ! -path '*/printsupport/*' |
    while read -r elf; do ldd "$elf"; done
  printf '\t%s => %s (0x0)\n' "$sound_soname" "$sound_library"
  ldd "$sound_library"
} |
  awk '$2 == "=>" && $3 ~ /^\// { print $1, $3 } $2 == "=>" && $3 == "not" { print "missing", $1 }' |
  sort -u > "$out/.libs"
if grep '^missing ' "$out/.libs"; then
  echo "gather_runtime.sh: libraries not found on this machine" >&2
  exit 1
fi
grep -Ev "$system_libs" "$out/.libs" | while read -r soname path; do
  cp -L "$path" "$out/lib/$soname"
done
grep -E "$system_libs" "$out/.libs" | grep -Ev "$everywhere" | while read -r soname path; do
  mkdir "$out/lib/fallback/$soname"
  cp -L "$path" "$out/lib/fallback/$soname/$soname"
done
rm "$out/.libs"

# What needs the carried copies: the runtime's own programs, libraries and plugins ("*"), and
# each copy in turn. The launcher puts a copy's folder on the library path only where the
# system's loader cannot find the library.
needed() { # the sonames the ELF files need
  readelf -dW "$@" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | sort -u
}
carried() { # the sonames the ELF files need of the copies in $runtime/lib/fallback
  needed "$@" | while read -r soname; do
    if [ -d "$runtime/lib/fallback/$soname" ]; then printf ' %s' "$soname"; fi
  done
}
write_needs() { # RUNTIME
  runtime=$1
  {
    echo "*:$(carried "$runtime"/bin/browser "$runtime"/libexec/QtWebEngineProcess \
      "$runtime"/lib/*.so* "$runtime"/plugins/*/*)"
    for copy in "$runtime"/lib/fallback/*/; do
      soname=$(basename "$copy")
      echo "$soname:$(carried "$copy/$soname")"
    done
  } > "$runtime/lib/fallback.needs"
  mv "$runtime/lib/fallback.needs" "$runtime/lib/fallback/needs"
}
write_needs "$out"

# ICU's data without the locales' own names and formats (currencies, languages, regions, units,
# time zones, spelled-out numbers, collation rules), English aside: more than half its size.
# Pages that ask JavaScript's Intl for another language get English names and formats; breaking
# text into lines and words and normalization stay whole. Of the converters, only those of the
# encodings that web pages may be written in (the WHATWG Encoding Standard's, and Big5-HKSCS and
# Korean's windows-949 beside theirs) stay: a page in another, EBCDIC or an old IBM code page,
# is read as windows-1252, as browsers do.
icu_data=$(ls "$out"/lib/libicudata.so.*)
icu_work=$(mktemp -d)
symbol=$(readelf -Ws "$icu_data" | awk '$8 ~ /^icudt[0-9]+_dat$/ { print $8, $2, $3; exit }')
set -- $symbol
entry=${1%_dat}
section=$(readelf -SW "$icu_data" | sed -n 's/^ *\[ *[0-9]*\] \.rodata *PROGBITS *\([0-9a-f]*\) \([0-9a-f]*\).*/\1 \2/p')
set -- $2 $(($3)) $section
start=$(( 0x$1 - 0x$3 + 0x$4 ))
mkdir "$icu_work/data"
# The file's name is the package name every item carries.
tail -c +$((start + 1)) "$icu_data" | head -c "$2" > "$icu_work/${entry}l.dat"
trees='((curr|lang|region|unit|zone|rbnf|coll)/)?'
icupkg -l "$icu_work/${entry}l.dat" |
  grep -E "^$trees[a-z]{2,3}(_[A-Za-z0-9]*)*\.res$" |
  grep -vE "^${trees}en(_[A-Za-z0-9]*)*\.res$" > "$icu_work/remove.txt"
web_encodings='ibm866 iso-8859-2 iso-8859-3 iso-8859-4 iso-8859-5 iso-8859-6 iso-8859-7 iso-8859-8
  iso-8859-10 iso-8859-13 iso-8859-14 iso-8859-15 iso-8859-16 koi8-r koi8-u macintosh windows-874
  windows-1250 windows-1251 windows-1252 windows-1253 windows-1254 windows-1255 windows-1256
  windows-1257 windows-1258 x-mac-cyrillic gbk gb18030 big5 big5-hkscs euc-jp iso-2022-jp
  shift_jis euc-kr windows-949'
# uconv lists each converter at the start of a line and its names below it, indented.
uconv --canon -l | awk -v names="$web_encodings" '
  BEGIN { split(names, list); for (i in list) web[list[i]] = 1 }
  /^[^ \t]/ { converter = $1 }
  NF && web[tolower($1)] { print converter ".cnv" }' | sort -u > "$icu_work/web.txt"
# ISO-2022-JP switches to the JIS X 0208 and 0212 tables.
icupkg -l "$icu_work/${entry}l.dat" | grep '\.cnv$' | grep -v '^jisx-' |
  grep -vxFf "$icu_work/web.txt" >> "$icu_work/remove.txt"
# icupkg takes a list of items only from a file named *.txt. It names the items those kept build
# on (GBK's and Big5's converters on IBM's), which then stay too.
while ! icupkg -r "$icu_work/remove.txt" "$icu_work/${entry}l.dat" "$icu_work/data/${entry}l.dat" \
  2> "$icu_work/refused"; do
  sed -n 's/.* depends on missing item \(.*\)$/\1/p' "$icu_work/refused" > "$icu_work/needed"
  if [ ! -s "$icu_work/needed" ]; then
    cat "$icu_work/refused" >&2
    exit 1
  fi
  grep -vxFf "$icu_work/needed" "$icu_work/remove.txt" > "$icu_work/left.txt"
  mv "$icu_work/left.txt" "$icu_work/remove.txt"
done
genccode -q -a gcc -e "$entry" -d "$icu_work" "$icu_work/data/${entry}l.dat"
cc -shared -nostdlib -Wl,-soname,"$(basename "$icu_data")" -Wl,-z,noexecstack \
  -o "$icu_data" "$icu_work/${entry}l_dat.S"
rm -r "$icu_work"

for elf in "$out"/bin/browser "$out"/libexec/QtWebEngineProcess; do
  patchelf --force-rpath --set-rpath '$ORIGIN/../lib' "$elf"
done
# Among the viewer's own libraries, so that it comes before libxkbcommon, which they need.
strip --strip-unneeded -o "$out/lib/$(basename "$xkb_data_root")" "$xkb_data_root"
patchelf --add-needed "$(basename "$xkb_data_root")" "$out/bin/browser"
for elf in "$out"/lib/*.so*; do
  patchelf --force-rpath --set-rpath '$ORIGIN' "$elf"
done
for elf in "$out"/plugins/*/*; do
  patchelf --force-rpath --set-rpath '$ORIGIN/../../lib' "$elf"
done
chmod 0644 "$out"/lib/*.so* "$out"/lib/fallback/*/* "$out"/plugins/*/*

# The keyboard layouts of every language, with the rules that X servers name (evdev, and base
# of older ones); libxkbcommon never reads the geometry, nor the lists of layouts for people.
mkdir -p "$out/share/xkb/rules"
cp -rL /usr/share/X11/xkb/compat /usr/share/X11/xkb/keycodes /usr/share/X11/xkb/symbols \
  /usr/share/X11/xkb/types "$out/share/xkb/"
cp /usr/share/X11/xkb/rules/evdev /usr/share/X11/xkb/rules/base "$out/share/xkb/rules/"

# Fonts for a system that has none: DejaVu, found beside their configuration.
for font in DejaVuSans DejaVuSans-Bold DejaVuSerif DejaVuSerif-Bold DejaVuSansMono; do
  cp /usr/share/fonts/truetype/dejavu/$font.ttf "$out/share/fonts/"
done
cat > "$out/share/fonts/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir prefix="relative">.</dir>
  <cachedir prefix="xdg">fontconfig</cachedir>
  <alias><family>serif</family><prefer><family>DejaVu Serif</family></prefer></alias>
  <alias><family>sans-serif</family><prefer><family>DejaVu Sans</family></prefer></alias>
  <alias><family>monospace</family><prefer><family>DejaVu Sans Mono</family></prefer></alias>
</fontconfig>
EOF

for dir in bin libexec; do
  cat > "$out/$dir/qt.conf" <<EOF
[Paths]
Prefix = ..
Libraries = lib
LibraryExecutables = libexec
Plugins = plugins
Data = .
Translations = translations
EOF
done

# stub LIBRARY USER: replaces LIBRARY (a file in lib/) by one of the same soname whose functions,
# those of its that USER takes, do nothing and return 0; each under the version USER asks for.
stub() {
  stub_dir=$(mktemp -d)
  readelf -W --dyn-syms "$1" | awk '$7 != "UND" && $8 != "" { sub(/@.*/, "", $8); print $8 }' |
    sort -u > "$stub_dir/defined"
  readelf -W --dyn-syms "$2" | awk '$7 == "UND" && $8 != "" { print $8 }' | sort -u |
    awk -v defined="$stub_dir/defined" -v c="$stub_dir/stub.c" -v map="$stub_dir/stub.map" '
      BEGIN { while ((getline name < defined) > 0) known[name] = 1 }
      { split($0, part, "@") }
      known[part[1]] {
        print "void *" part[1] "(void) { return 0; }" > c
        if (part[2] != "") versions[part[2]] = versions[part[2]] " " part[1] ";"
      }
      END { printf "" > map; for (v in versions) print v " {" versions[v] " };" > map }'
  cc -shared -fPIC -s -Wl,-soname,"$(basename "$1")" \
    $( [ -s "$stub_dir/stub.map" ] && echo "-Wl,--version-script=$stub_dir/stub.map") \
    -o "$1" "$stub_dir/stub.c"
  rm -r "$stub_dir"
  chmod 0644 "$1"
}

# SDL takes libsamplerate only when SDL_AUDIO_RESAMPLING_MODE asks for it (the launcher clears
# that), and resamples itself otherwise: 1.3 MB of its tables, packed, are never read.
stub "$out/lib/libsamplerate.so.0" "$out/lib/libSDL2-2.0.so.0"

# Books without MIDI music: fluidsynth (which SDL_mixer needs by name) gives way to a library
# whose synthesizer is never made, so that SDL_mixer plays no MIDI music, and what only
# fluidsynth needed (libinstpatch, JACK, Berkeley DB, readline, their fallbacks) and the sound
# font stay out.
rm -rf "$lean"
cp -a "$out" "$lean"
rm -r "$lean/share/sounds"
stub "$lean/lib/libfluidsynth.so.3" "$lean/lib/$sound_soname"
while :; do
  needed "$lean"/bin/browser "$lean"/libexec/QtWebEngineProcess "$lean"/lib/*.so* \
    "$lean"/lib/fallback/*/*.so* "$lean"/plugins/*/* > "$lean/.needed"
  echo "$sound_soname" >> "$lean/.needed"
  unused=$(cd "$lean/lib" && for lib in *.so* fallback/*/*.so*; do
    grep -qxF "$(basename "$lib")" "$lean/.needed" || echo "$lib"
  done)
  rm "$lean/.needed"
  [ -n "$unused" ] || break
  for lib in $unused; do
    case $lib in fallback/*) rm -r "$lean/lib/$(dirname "$lib")" ;; *) rm "$lean/lib/$lib" ;; esac
  done
done
write_needs "$lean"
