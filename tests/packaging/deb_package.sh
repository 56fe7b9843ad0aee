#!/usr/bin/env bash
# The Debian packages: CPack builds zep71r and, where the build has the window, zep71r-window from
# the build tree; their control fields name the program's version and the libraries each needs
# (SDL2 in the window's alone, which zep71r recommends); lintian finds no error and no warning in
# either; dpkg installs them into an empty root of its own, zep71r first; and there the installed
# programs run (--version, --help, the verbs with the YAML module of the package, --window without
# its package and then with it, and a first interactive run in tmux that takes the help file from
# the package's share/zep71r).
set -euo pipefail
PROGRAM="$1"
BUILD="$2"
FIXTURE="$(cd "$(dirname "$0")/../fixtures" && pwd)/channels.csv"
E2E_NAME=deb
. "$(dirname "$0")/../e2e/e2e_lib.sh"
skip() {
  if [ -n "${ZEP_E2E_NO_SKIP:-}" ]; then fail "$*"; fi
  echo "skipped: $*"
  exit 77
}
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (dpkg-dev)"
done
command -v lintian >/dev/null || skip "lintian is not installed"
as_root=""
if [ "$(id -u)" != 0 ]; then
  command -v fakeroot >/dev/null || skip "fakeroot is not installed"
  as_root=fakeroot
fi

cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$E2E_DIR/pkg" >"$E2E_DIR/cpack.log" 2>&1 ||
  fail "cpack: $(cat "$E2E_DIR/cpack.log")"
version=$("$PROGRAM" --version | sed -n '1s/.* //p')  # the GNU form: the version ends the first line
window=""
[ -f "$BUILD/zep71r-window.so" ] && window=yes
deb="$E2E_DIR/pkg/zep71r_${version}_$(dpkg --print-architecture).deb"
window_deb="$E2E_DIR/pkg/zep71r-window_${version}_$(dpkg --print-architecture).deb"
debs=("$E2E_DIR"/pkg/*.deb)
[ -f "$deb" ] || fail "cpack made no $(basename "$deb"): ${debs[*]}"
if [ -n "$window" ]; then
  [ ${#debs[@]} = 2 ] && [ -f "$window_deb" ] || fail "cpack made no $(basename "$window_deb") beside it: ${debs[*]}"
else
  [ ${#debs[@]} = 1 ] || fail "a build without the window made more than one package: ${debs[*]}"
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = zep71r ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: $(field Depends)"
field Depends | grep -q 'libyaml-cpp' || fail "the configuration texts need yaml-cpp, Depends says: $(field Depends)"
if field Depends | grep -qi 'sdl\|libx11'; then fail "zep71r depends on the window's libraries: $(field Depends)"; fi
if [ -n "$window" ]; then
  [ "$(field Recommends)" = zep71r-window ] || fail "zep71r does not recommend zep71r-window: $(field Recommends)"
  window_field() { dpkg-deb -f "$window_deb" "$1"; }
  [ "$(window_field Package)" = zep71r-window ] || fail "Package: $(window_field Package)"
  [ "$(window_field Version)" = "$version" ] || fail "zep71r-window's Version: $(window_field Version)"
  window_field Depends | grep -q "zep71r (= $version)" || fail "zep71r-window is not tied to its zep71r: $(window_field Depends)"
  window_field Depends | grep -q 'libsdl2-2.0-0' || fail "the window needs SDL2, Depends says: $(window_field Depends)"
fi

# Debian's own checks of a package: an error or a warning fails (so does lintian failing to run);
# the informational and pedantic notes do not.
lintian --fail-on error,warning "${debs[@]}" >"$E2E_DIR/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'running with root privileges' "$E2E_DIR/lintian.log")"

# An empty root with nothing but dpkg's own database.
root="$E2E_DIR/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
PATH="$PATH:/usr/sbin:/sbin" $as_root dpkg --root="$root" --log=/dev/null --force-depends --force-not-root \
  -i "$deb" >"$E2E_DIR/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$E2E_DIR/dpkg.log")"
dpkg --root="$root" -s zep71r 2>/dev/null | grep -q '^Status: install ok installed' || fail "not installed"

for file in usr/bin/zep71r usr/bin/zep71r-radiosim usr/lib/zep71r/modules/zep71r-yaml.so \
  usr/share/zep71r/ZEP71R.HLP usr/share/man/man1/zep71r.1.gz \
  usr/share/man/man1/zep71r-radiosim.1.gz usr/share/bash-completion/completions/zep71r \
  usr/lib/udev/rules.d/70-zep71r-cables.rules usr/share/doc/zep71r/copyright usr/share/doc/zep71r/changelog.gz; do
  [ -f "$root/$file" ] || fail "the package does not install /$file"
done
cmp -s "$root/usr/share/zep71r/ZEP71R.HLP" "$BUILD/help/ZEP71R.HLP" || fail "the packaged help file is not the built one"
# Read whole before it is searched: a grep that stops at the first match would leave zcat writing
# into a closed pipe.
zcat "$root/usr/share/man/man1/zep71r.1.gz" >"$E2E_DIR/zep71r.1" || fail "the packaged manual page does not unpack"
grep -q '^\.TH ZEP71R 1' "$E2E_DIR/zep71r.1" || fail "the packaged manual page"
zcat "$root/usr/share/man/man1/zep71r-radiosim.1.gz" | grep -q '^\.TH ZEP71R-RADIOSIM 1' || fail "the simulator's manual page"
zcat "$root/usr/share/doc/zep71r/changelog.gz" | head -1 | grep -qF "zep71r ($version) " ||
  fail "the changelog's entry is not of version $version: $(zcat "$root/usr/share/doc/zep71r/changelog.gz" | head -1)"
grep -q 'Dmitry Bolkhovityanov' "$root/usr/share/doc/zep71r/copyright" || fail "the font's licence is not in copyright"
grep -q 'ENV{ID_MM_DEVICE_IGNORE}="1"' "$root/usr/lib/udev/rules.d/70-zep71r-cables.rules" || fail "the udev rule"

installed="$root/usr/bin/zep71r"
[ "$("$installed" --version)" = "$("$PROGRAM" --version)" ] || fail "the installed --version: $("$installed" --version)"
"$installed" --help | grep -q -- '--settings FILE' || fail "the installed --help"
"$root/usr/bin/zep71r-radiosim" --help >/dev/null || fail "the installed zep71r-radiosim"
"$root/usr/bin/zep71r-radiosim" --version | head -1 | grep -qx "zep71r-radiosim (ZEP-71R) $version" ||
  fail "the installed zep71r-radiosim --version: $("$root/usr/bin/zep71r-radiosim" --version)"
"$installed" import "$FIXTURE" -o "$E2E_DIR/list.DAT" --model RV-4470 || fail "the installed import"
"$installed" export "$E2E_DIR/list.DAT" | cmp -s - "$FIXTURE" || fail "the installed export"
"$installed" info "$E2E_DIR/list.DAT" | grep -q 'RV-4470' || fail "the installed info"
"$installed" diff "$E2E_DIR/list.DAT" "$E2E_DIR/list.DAT" || fail "the installed diff"
# The configuration texts: the YAML module of the package, found from the installed program.
LD_DEBUG=files LD_DEBUG_OUTPUT="$E2E_DIR/ld" "$installed" dump "$E2E_DIR/list.DAT" -o "$E2E_DIR/list.yaml" ||
  fail "the installed dump"
grep -q "file=$root/usr/lib/zep71r/modules/zep71r-yaml.so " "$E2E_DIR"/ld.* || fail "the installed dump took no YAML module of the package"
"$installed" build "$E2E_DIR/list.yaml" -o "$E2E_DIR/BUILT.DAT" || fail "the installed build"
cmp -s "$E2E_DIR/list.DAT" "$E2E_DIR/BUILT.DAT" || fail "the installed build made other bytes"

# --window: without zep71r-window its module is not there, and the program says which package
# brings it; with the package installed the module is found and loaded (here without a desktop,
# so the window cannot open, and the program says that instead).
window_run() {
  status=0
  env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$E2E_DIR/ldw" "$installed" --window --quiet \
    </dev/null >"$E2E_DIR/window.out" 2>"$E2E_DIR/window.err" || status=$?
  [ "$status" = 8 ] || fail "the installed --window ended with $status, not 8: $(cat "$E2E_DIR/window.err")"
}
window_run
if [ -n "$window" ]; then
  grep -q "zep71r-window.so is not installed (looked for $root/usr/bin/zep71r-window.so and $root/usr/lib/zep71r/modules/zep71r-window.so); install the package zep71r-window" "$E2E_DIR/window.err" ||
    fail "--window without zep71r-window: $(cat "$E2E_DIR/window.err")"
  PATH="$PATH:/usr/sbin:/sbin" $as_root dpkg --root="$root" --log=/dev/null --force-depends --force-not-root \
    -i "$window_deb" >"$E2E_DIR/dpkg.log" 2>&1 || fail "dpkg -i zep71r-window: $(cat "$E2E_DIR/dpkg.log")"
  for file in usr/lib/zep71r/modules/zep71r-window.so usr/share/doc/zep71r-window/copyright \
    usr/share/doc/zep71r-window/changelog.gz; do
    [ -f "$root/$file" ] || fail "zep71r-window does not install /$file"
  done
  rm -f "$E2E_DIR"/ldw.*
  window_run
  grep -q "file=$root/usr/lib/zep71r/modules/zep71r-window.so " "$E2E_DIR"/ldw.* ||
    fail "the installed --window loaded no module of the package: $(cat "$E2E_DIR/window.err")"
  grep -q 'no window can be opened (--window needs a desktop)' "$E2E_DIR/window.err" ||
    fail "the installed --window with its module: $(cat "$E2E_DIR/window.err")"
else
  grep -q 'built without SDL2' "$E2E_DIR/window.err" || fail "--window of a build without SDL2: $(cat "$E2E_DIR/window.err")"
fi

# The first run of the installed program fills drive A: with the package's help file.
e2e_start_main "'$installed'"
quit_program
cmp -s "$E2E_DIR/data/zep71r/ZEP71R/ZEP71R.HLP" "$root/usr/share/zep71r/ZEP71R.HLP" ||
  fail "the installed program did not take its help file from /usr/share/zep71r"
sizes=$(for d in "${debs[@]}"; do echo "$(basename "$d") $(stat -c %s "$d") bytes"; done | paste -sd, | sed 's/,/, /g')
echo "Debian packages: ok ($sizes)"
