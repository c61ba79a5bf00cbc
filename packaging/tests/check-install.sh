#!/usr/bin/env bash
# Installs a built tree into a scratch prefix and checks the result: exactly the expected files,
# the links into the programs' folders, --version and --help of every program, "zephrix /AUTO"
# run from there against a demo Windows folder (also by a user who cannot write the program's
# folder), each file in exactly one package's component and none installed twice, zephrix's
# Plymouth theme, its unit (systemd-analyze verify), settings and pictures' folder, the manual pages rendered
# by man without a warning, the desktop entries and the AppStream metadata valid, and each of the
# image library's installed headers complete on its own.
# usage: check-install.sh BUILD_DIR SOURCE_DIR VERSION LIBDIR SOVERSION
set -euo pipefail
build=$1 source=$2 version=$3 libdir=$4 soversion=$5
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/usr
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null
# The programs find the image library where the system's loader looks; here it is in the scratch
# prefix.
export LD_LIBRARY_PATH=$prefix/$libdir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}

expected=(
    bin/frolicade bin/pgraphic bin/zephrix
    lib/pgraphic/pgraphic lib/pgraphic/pgraphic_viewer.so
    lib/zephrix/zephrix lib/zephrix/zephrix_window.so lib/zephrix/text_shaping.so
    share/zephrix/zephrix.html share/zephrix/zephrix.png share/zephrix/zephrix.txt
    share/applications/frolicade-settings.desktop share/applications/zephrix.desktop
    share/icons/hicolor/64x64/apps/zephrix.png
    share/icons/hicolor/scalable/apps/frolicade.svg share/icons/hicolor/scalable/apps/zephrix.svg
    share/metainfo/invalid.users.frolicade.metainfo.xml share/metainfo/invalid.users.zephrix.metainfo.xml
    share/man/man1/pgraphic.1.gz share/man/man1/zephrix.1.gz share/man/man6/frolicade.6.gz
)
headers=(CodecSettings Dithering Exceptions Export FileFormat JpegSettings Messages OptimizedPalette Palettes
    PixelGraphic PngSettings TiffSettings Types platform/Export platform/GlobalMemory platform/MessageBox platform/Stream)
for header in "${headers[@]}"; do expected+=("include/pgraphic/$header.h"); done
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" | tr '[:upper:]' '[:lower:]')
expected+=("$libdir/libpgraphic.so" "$libdir/libpgraphic.so.$soversion" "$libdir/libpgraphic.so.$version"
    "$libdir/pkgconfig/pgraphic.pc" "$libdir/cmake/pgraphic/pgraphicConfig.cmake"
    "$libdir/cmake/pgraphic/pgraphicConfigVersion.cmake" "$libdir/cmake/pgraphic/pgraphicTargets.cmake"
    "$libdir/cmake/pgraphic/pgraphicTargets-${build_type:-noconfig}.cmake")
for package in "libpgraphic$soversion" libpgraphic-dev pgraphic zephrix frolicade; do
    expected+=("share/doc/$package/changelog.gz" "share/doc/$package/copyright")
done
for page in "$source"/saver/resources/credits/*; do expected+=("share/frolicade/credits/${page##*/}"); done
expected+=(libexec/xscreensaver/frolicade share/xscreensaver/config/frolicade.xml)
expected+=(share/plymouth/themes/zephrix/zephrix.plymouth share/plymouth/themes/zephrix/zephrix.script
    share/plymouth/themes/zephrix/mark.png lib/systemd/system/zephrix-plymouth.service
    lib/zephrix/zephrix-plymouth-hold etc/zephrix/plymouth.conf)
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort) ||
    fail "the installed files differ from the expected list (< expected, > installed)"

# The Plymouth theme names its files where Plymouth reads them, and the pictures' folder is there.
[ -d "$prefix/var/lib/zephrix/plymouth" ] || fail "the folder var/lib/zephrix/plymouth is missing"
theme=$prefix/share/plymouth/themes/zephrix/zephrix.plymouth
grep -qx 'ScriptFile=/usr/share/plymouth/themes/zephrix/zephrix.script' "$theme" || fail "$theme names another script"
grep -qx 'PictureFolder=../../../../../var/lib/zephrix/plymouth' "$theme" ||
    fail "$theme does not lead to /var/lib/zephrix/plymouth"
if command -v systemd-analyze >/dev/null; then
    # The unit runs "zephrix" from the system's search path; here it is the scratch install's.
    unit=$scratch/zephrix-plymouth.service
    sed -e "s|^ExecStart=zephrix |ExecStart=$prefix/bin/zephrix |" -e "s|^ExecStop=/usr/|ExecStop=$prefix/|" \
        "$prefix/lib/systemd/system/zephrix-plymouth.service" >"$unit"
    out=$(MANPATH=$prefix/share/man systemd-analyze verify "$unit" 2>&1) || fail "systemd-analyze verify: $out"
    grep -qx 'ExecStart=zephrix /AUTO --plymouth /var/lib/zephrix/plymouth' "$prefix/lib/systemd/system/zephrix-plymouth.service" ||
        fail "the unit does not make the pictures in /var/lib/zephrix/plymouth"
fi
# The unit is enabled into the default target by "systemctl enable" (the package's maintainer
# scripts do it), not by a link shipped enabled, and its stop is the installed one.
unit_file=$prefix/lib/systemd/system/zephrix-plymouth.service
grep -qx 'WantedBy=multi-user.target' "$unit_file" || fail "the unit cannot be enabled into multi-user.target"
grep -qx 'ExecStop=/usr/lib/zephrix/zephrix-plymouth-hold' "$unit_file" || fail "the unit's stop is not the installed one"
# A /usr install (the Debian package's) puts the pictures' folder into the system's /var/lib and the
# splash's settings into the system's /etc.
DESTDIR=$scratch/usr-root cmake --install "$build" --prefix /usr >/dev/null
[ -d "$scratch/usr-root/var/lib/zephrix/plymouth" ] || fail "a /usr install lacks /var/lib/zephrix/plymouth"
[ -f "$scratch/usr-root/etc/zephrix/plymouth.conf" ] || fail "a /usr install lacks /etc/zephrix/plymouth.conf"
[ ! -e "$scratch/usr-root/usr/etc" ] || fail "a /usr install made /usr/etc"

for link in bin/zephrix:lib/zephrix/zephrix bin/pgraphic:lib/pgraphic/pgraphic libexec/xscreensaver/frolicade:bin/frolicade \
    share/icons/hicolor/64x64/apps/zephrix.png:share/zephrix/zephrix.png; do
    from=$prefix/${link%%:*} to=$prefix/${link##*:}
    [ -e "$from" ] || { fail "$from is missing"; continue; }
    [ -L "$from" ] || fail "$from is not a link"
    [ "$(readlink -f "$from")" = "$(readlink -f "$to")" ] || fail "$from does not lead to $to"
    case $(readlink "$from") in /*) fail "$from is an absolute link" ;; esac
done

# Each file belongs to exactly one package's component, and one copy of each file is enough: only
# the per-package documentation Debian asks for is repeated.
components=$scratch/components
for component in libpgraphic libpgraphic_dev pgraphic zephrix frolicade; do
    cmake --install "$build" --prefix "$components/$component" --component "$component" >/dev/null
done
diff <(cd "$prefix" && find . \( -type f -o -type l \) | sort) \
    <(for c in "$components"/*; do (cd "$c" && find . \( -type f -o -type l \)); done | sort) ||
    fail "the components do not hold each installed file once (< installed, > in the components)"
copies=$(cd "$prefix" && find . -type f -not -path './share/doc/*' -exec md5sum {} + | sort | uniq -w32 -D)
[ -z "$copies" ] || fail "files installed twice: $copies"

for program in zephrix frolicade pgraphic; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --version) || fail "$program --version failed"
    [ "$out" = "$program $version" ] || fail "$program --version printed '$out'"
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$prefix/bin/$program" --help) || fail "$program --help failed"
    grep -q "^usage: $program" <<<"$out" || fail "$program --help printed no usage"
done

# A logo the user had before: a bitmap of one red pixel (a backup must be a whole bitmap). A second
# argument makes the pixel another shade of red.
old_logo() {
    printf 'BM\072\000\000\000\000\000\000\000\066\000\000\000\050\000\000\000\001\000\000\000' >"$1"
    printf '\001\000\000\000\001\000\030\000\000\000\000\000\004\000\000\000\000\000\000\000' >>"$1"
    printf "\000\000\000\000\000\000\000\000\000\000\000\000\000\000\\${2:-377}\000" >>"$1"
}

# The main job from the installed program: new logos in a demo Windows folder, no display. The
# backup goes to the configuration folder whoever runs it, root too: never into the program's folder.
windows=$scratch/demo-windows
mkdir -p "$windows"
old_logo "$windows/logow.sys"
env -u DISPLAY -u WAYLAND_DISPLAY WINDIR="$windows" XDG_CONFIG_HOME="$scratch/config" \
    "$prefix/bin/zephrix" /AUTO 2>/dev/null || fail "zephrix /AUTO failed"
for logo in logow.sys logos.sys; do
    [ "$(stat -c %s "$windows/$logo" 2>/dev/null)" = 129078 ] || fail "zephrix /AUTO did not install $logo"
done
old_logo "$scratch/expected-w"
cmp -s "$scratch/config/zephrix/logow.sys" "$scratch/expected-w" ||
    fail "the installed program's backup of logow.sys is not in \$XDG_CONFIG_HOME/zephrix"
[ ! -e "$prefix/lib/zephrix/logow.sys" ] || fail "a backup went into the program's folder"

# A user who cannot write the installed program's folder gets the backups in the configuration
# folder. Only root can take another user's identity for this.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
    chmod 755 "$scratch"
    home=$scratch/home
    mkdir -p "$home/windows"
    old_logo "$home/windows/logow.sys"
    old_logo "$home/windows/logos.sys" 200
    chown -R 65534:65534 "$home"
    setpriv --reuid=65534 --regid=65534 --clear-groups env -u DISPLAY -u WAYLAND_DISPLAY HOME="$home" \
        WINDIR="$home/windows" XDG_CONFIG_HOME="$home/config" "$prefix/bin/zephrix" /AUTO >/dev/null 2>&1 ||
        fail "zephrix /AUTO as a user without write access to its folder failed"
    cmp -s "$home/config/zephrix/logow.sys" "$scratch/expected-w" ||
        fail "the backup of logow.sys is not in \$XDG_CONFIG_HOME/zephrix"
    [ ! -e "$prefix/lib/zephrix/logow.sys" ] || fail "a backup went into the program's folder"
else
    echo "not root: the read-only program folder is left to the unit tests"
fi

for page in "$prefix"/share/man/man*/*.gz; do
    warnings=$(MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null) || fail "man -l $page failed"
    [ -z "$warnings" ] || fail "man -l $page warns: $warnings"
done

for entry in "$prefix"/share/applications/*.desktop; do
    desktop-file-validate "$entry" || fail "$entry is not a valid desktop entry"
done

for metainfo in "$prefix"/share/metainfo/*.xml; do
    appstreamcli validate --pedantic --no-net "$metainfo" >/dev/null ||
        fail "$metainfo is not valid AppStream metadata: $(appstreamcli validate --pedantic --no-net "$metainfo")"
done

# Each public header of the image library compiles on its own from the installed tree: none needs a
# header that stays behind.
for header in "${headers[@]}"; do
    out=$(echo "#include <pgraphic/$header.h>" | c++ -std=c++20 -fsyntax-only -I"$prefix/include" -x c++ - 2>&1) ||
        fail "the installed header pgraphic/$header.h does not compile on its own: $out"
done

[ "$failures" -eq 0 ] || exit 1
echo "install layout: all checks passed"
