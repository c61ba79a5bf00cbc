#!/usr/bin/env bash
# zephrix's postrm against stand-ins for the tools it calls, which record what it asks of them: a
# removal gives Plymouth its default theme back, and has the initramfs rebuilt, only when zephrix's
# theme is the chosen one; a purge also takes the pictures and the font cache.
# usage: postrm-test.sh POSTRM
set -euo pipefail
postrm=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bin=$scratch/bin
mkdir -p "$bin"
for tool in dpkg-trigger deb-systemd-helper systemctl; do
    printf '#!/bin/sh\necho "%s $*" >>"$TEST_LOG"\n' "$tool" >"$bin/$tool"
done
# Asked which theme is chosen once the theme's files are gone, Plymouth's tool names its fallback.
cat >"$bin/plymouth-set-default-theme" <<'EOF'
#!/bin/sh
if [ $# -eq 0 ]; then echo text; else echo "plymouth-set-default-theme $*" >>"$TEST_LOG"; fi
EOF
chmod +x "$bin"/*
# The calls in LOG, ";" between. The reload of systemd's units depends on this machine running
# systemd; it is not asked about.
calls_made() {
    { grep -v '^systemctl ' "$1" || true; } | paste -sd';'
}

# name | postrm's argument | plymouthd.conf (\n between lines; "none": no file) | calls (; between)
mask='deb-systemd-helper mask zephrix-plymouth.service'
reset='plymouth-set-default-theme --reset;dpkg-trigger --no-await update-initramfs'
cases=$(cat <<EOF
zephrix chosen|remove|[Daemon]\nTheme=zephrix|$mask;$reset
chosen with blanks around the name|remove|[Daemon]\nTheme = zephrix |$mask;$reset
another theme|remove|[Daemon]\nTheme=tribar|$mask
zephrix only in a comment|remove|#Theme=zephrix\n[Daemon]\nTheme=tribar|$mask
the last line counts|remove|[Daemon]\nTheme=zephrix\nTheme=tribar|$mask
a theme whose name starts alike|remove|[Daemon]\nTheme=zephrix-old|$mask
no theme chosen|remove|[Daemon]\nShowDelay=0|$mask
no settings file|remove|none|$mask
an upgrade touches nothing|upgrade|[Daemon]\nTheme=zephrix|
EOF
)
while IFS='|' read -r name action conf expected; do
    log=$scratch/log
    : >"$log"
    rm -rf "$scratch/plymouth"
    mkdir -p "$scratch/plymouth"
    [ "$conf" = none ] || printf '%b\n' "$conf" >"$scratch/plymouth/plymouthd.conf"
    TEST_LOG=$log PLYMOUTH_CONFDIR=$scratch/plymouth PATH="$bin:$PATH" sh "$postrm" "$action" ||
        fail "$name: postrm $action failed"
    calls=$(calls_made "$log")
    [ "$calls" = "$expected" ] || fail "$name: postrm $action called '$calls', expected '$expected'"
done <<<"$cases"

# A purge in a root of its own: the unit's state, the pictures and the font cache go, nothing else.
root=$scratch/root
mkdir -p "$root/var/lib/zephrix/plymouth" "$root/var/cache/zephrix/fontconfig" "$root/var/lib/other"
touch "$root/var/lib/zephrix/plymouth/logow.png" "$root/var/cache/zephrix/fontconfig/cache"
: >"$scratch/log"
TEST_LOG=$scratch/log DPKG_ROOT=$root PATH="$bin:$PATH" sh "$postrm" purge || fail "purge: postrm failed"
[ ! -e "$root/var/lib/zephrix" ] && [ ! -e "$root/var/cache/zephrix" ] ||
    fail "purge: the pictures or the font cache are left"
[ -d "$root/var/lib/other" ] || fail "purge: removed more than zephrix's folders"
calls=$(calls_made "$scratch/log")
[ "$calls" = 'deb-systemd-helper purge zephrix-plymouth.service;deb-systemd-helper unmask zephrix-plymouth.service' ] ||
    fail "purge: postrm called '$calls'"

[ "$failures" -eq 0 ] || exit 1
echo "postrm: all cases pass"
