#!/usr/bin/env bash
# Builds the Debian package from the build tree into a temporary folder,
# checks its contents and control fields, has lintian find no error and no
# warning in it, validates its desktop entry and AppStream metadata, unpacks
# it into a temporary root and runs the command-line tipper from there on a
# saved race page, read directly and through the HTML document; then
# installs, removes and purges it with dpkg in a scratch root and checks
# that nothing of it is left.
#   package_test.sh BUILD_DIR VERSION FIXTURES_DIR WORKER_DIR
set -euo pipefail
build_dir=$1 version=$2 fixtures=$3 worker_dir=$4

for tool in cpack dpkg dpkg-deb lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/placewise-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build_dir" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/placewise_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$work")"

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for path in usr/bin/placewise usr/bin/placewise-cli usr/bin/placewise-demo-service \
    "usr/$worker_dir/placewise-page-worker" \
    usr/share/applications/placewise.desktop \
    usr/share/icons/hicolor/scalable/apps/placewise.svg \
    usr/share/icons/hicolor/48x48/apps/placewise.png \
    usr/share/icons/hicolor/128x128/apps/placewise.png \
    usr/share/icons/hicolor/256x256/apps/placewise.png \
    usr/share/metainfo/org.placewise.Placewise.metainfo.xml \
    usr/share/man/man1/placewise.1.gz usr/share/man/man1/placewise-cli.1.gz \
    usr/share/man/man1/placewise-demo-service.1.gz \
    usr/share/doc/placewise/copyright usr/share/doc/placewise/changelog.gz; do
  grep -qx "\./$path" <<<"$contents" || fail "$path is not in the package"
done

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = placewise ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version: $(field Version)"
[[ "$(field Maintainer)" =~ ^.+\ \<.+@.+\>$ ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Description)" ] || fail "no Description"
# The fonts by name, the libraries as found in the binaries.
for dependency in fonts-wine libqt6widgets6 libqt6webenginewidgets6 libqt6svg6 libcurl4 libgumbo1; do
  grep -qE "(^|, )$dependency( |,|$)" <<<"$(field Depends)" || fail "Depends lacks $dependency: $(field Depends)"
done

# Every error and warning fails; lintian's informational tags do not.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian"; }
for script in postinst postrm preinst prerm; do
  ! dpkg-deb --info "$deb" "$script" >/dev/null 2>&1 || fail "the package has a $script script"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root/usr/share/applications/placewise.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/org.placewise.Placewise.metainfo.xml" || fail "metainfo"
for size in 48 128 256; do
  file "$root/usr/share/icons/hicolor/${size}x${size}/apps/placewise.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}x$size icon is not a PNG of that size"
done

cli="$root/usr/bin/placewise-cli"
"$cli" --help | grep -q "race" || fail "placewise-cli --help"
# A saved page read directly, and read through the HTML document path.
diff -u "$fixtures/race.tsv" <("$cli" race "$fixtures/race.html") || fail "placewise-cli race from the package"
diff -u "$fixtures/race.tsv" <("$cli" race --document "$fixtures/race.html") ||
  fail "placewise-cli race --document from the package"
# Installed with dpkg into a scratch root of its own (its dependencies are
# the machine's business), then removed and purged: nothing may be left
# but dpkg's own records.
scratch="$work/scratch"
admin="$scratch/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/status" "$admin/available"
in_scratch=(dpkg --root="$scratch" --log=/dev/null --force-not-root --force-script-chrootless --force-depends
  --force-bad-path)
"${in_scratch[@]}" -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
status() { dpkg-query --admindir="$admin" -W -f '${db:Status-Status}' placewise 2>/dev/null || echo not-installed; }
[ "$(status)" = installed ] || fail "dpkg -i left the package $(status)"
while read -r path; do
  [ -e "$scratch/$path" ] || fail "$path was not installed"
done < <(grep -v '/$' <<<"$contents" | sed 's|^\./||')
"$scratch/usr/bin/placewise-cli" race "$fixtures/race.html" >/dev/null || fail "placewise-cli as installed"
"${in_scratch[@]}" -r placewise >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -r"; }
"${in_scratch[@]}" -P placewise >>"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -P"; }
[ "$(status)" = not-installed ] || fail "the purged package is $(status)"
left=$(cd "$scratch" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg' \
  ! -path './var/lib/dpkg/*')
[ -z "$left" ] || fail "left after purging: $left"

echo "package $(basename "$deb") checked"
