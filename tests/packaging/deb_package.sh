#!/usr/bin/env bash
# The Debian package: CPack builds it from the build tree; its control fields name the program's
# version and the libraries it needs; lintian finds no error and no warning in it; dpkg installs it
# into an empty root of its own; and there the installed programs run (--version, --help, the
# verbs, and a first interactive run in tmux that takes the help file from the package's
# share/zep71r).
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
debs=("$E2E_DIR"/pkg/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

field() { dpkg-deb -f "$deb" "$1"; }
version=$("$PROGRAM" --version | sed -n '1s/.* //p')  # the GNU form: the version ends the first line
[ "$(field Package)" = zep71r ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version), the program says $version"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
field Depends | grep -q 'libc6' || fail "Depends lacks libc6: $(field Depends)"
if ldd "$PROGRAM" | grep -q libSDL2; then
  field Depends | grep -q 'libsdl2-2.0-0' || fail "the window needs SDL2, Depends says: $(field Depends)"
fi
if ldd "$PROGRAM" | grep -q libyaml-cpp; then
  field Depends | grep -q 'libyaml-cpp' || fail "the configuration texts need yaml-cpp, Depends says: $(field Depends)"
fi

# Debian's own checks of a package: an error or a warning fails (so does lintian failing to run);
# the informational and pedantic notes do not.
lintian --fail-on error,warning "$deb" >"$E2E_DIR/lintian.log" 2>&1 ||
  fail "lintian: $(grep -v 'running with root privileges' "$E2E_DIR/lintian.log")"

# An empty root with nothing but dpkg's own database.
root="$E2E_DIR/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
: >"$root/var/lib/dpkg/status"
PATH="$PATH:/usr/sbin:/sbin" $as_root dpkg --root="$root" --log=/dev/null --force-depends --force-not-root \
  -i "$deb" >"$E2E_DIR/dpkg.log" 2>&1 || fail "dpkg -i: $(cat "$E2E_DIR/dpkg.log")"
dpkg --root="$root" -s zep71r 2>/dev/null | grep -q '^Status: install ok installed' || fail "not installed"

for file in usr/bin/zep71r usr/bin/zep71r-radiosim usr/share/zep71r/ZEP71R.HLP usr/share/man/man1/zep71r.1.gz \
  usr/share/man/man1/zep71r-radiosim.1.gz usr/share/bash-completion/completions/zep71r \
  usr/lib/udev/rules.d/70-zep71r-cables.rules usr/share/doc/zep71r/copyright usr/share/doc/zep71r/changelog.gz; do
  [ -f "$root/$file" ] || fail "the package does not install /$file"
done
cmp -s "$root/usr/share/zep71r/ZEP71R.HLP" "$BUILD/help/ZEP71R.HLP" || fail "the packaged help file is not the built one"
zcat "$root/usr/share/man/man1/zep71r.1.gz" | grep -q '^\.TH ZEP71R 1' || fail "the packaged manual page"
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

# The first run of the installed program fills drive A: with the package's help file.
e2e_start_main "'$installed'"
quit_program
cmp -s "$E2E_DIR/data/zep71r/ZEP71R/ZEP71R.HLP" "$root/usr/share/zep71r/ZEP71R.HLP" ||
  fail "the installed program did not take its help file from /usr/share/zep71r"
echo "Debian package: ok ($(basename "$deb"), $(stat -c %s "$deb") bytes)"
