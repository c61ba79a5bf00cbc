#!/usr/bin/env bash
# The unit's stop, zephrix-plymouth-hold, against stand-ins for systemctl, Plymouth's client and
# sleep that record what it asks of them: it shows the second logo and holds the shutdown only
# while the system stops with zephrix's graphical splash, with the timing of its settings, bounded.
# usage: plymouth-hold-test.sh HOLD_SCRIPT
set -euo pipefail
hold=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

bin=$scratch/bin
mkdir -p "$bin"
cat >"$bin/systemctl" <<'EOF'
#!/bin/sh
case $* in
is-system-running) echo "$TEST_SYSTEM_STATE" ;;
"is-active --quiet plymouth-poweroff.service plymouth-reboot.service plymouth-halt.service plymouth-kexec.service")
    echo "splash unit asked" >>"$TEST_LOG"
    [ "$TEST_SPLASH" = yes ] ;;
*) exit 1 ;;
esac
EOF
cat >"$bin/plymouth-set-default-theme" <<'EOF'
#!/bin/sh
echo "$TEST_THEME"
EOF
cat >"$bin/plymouth" <<'EOF'
#!/bin/sh
echo "plymouth $*" >>"$TEST_LOG"
EOF
cat >"$bin/sleep" <<'EOF'
#!/bin/sh
echo "sleep $*" >>"$TEST_LOG"
EOF
chmod +x "$bin"/*

# name | system state | theme | kernel command line | active consoles | settings (\n between lines) | splash up | calls
cases=$(cat <<'EOF'
defaults|stopping|zephrix|BOOT_IMAGE=/vmlinuz root=/dev/vda ro quiet splash|tty0||yes|splash unit asked;sleep 3;plymouth update --status=zephrix-second-logo;sleep 2
settings read|stopping|zephrix|quiet splash|tty0|SecondLogoDelay=1.5\n  SecondLogoHold = 4 |yes|splash unit asked;sleep 1.5;plymouth update --status=zephrix-second-logo;sleep 4
the last of a key counts, comments ignored|stopping|zephrix|splash|tty0|# SecondLogoDelay=9\nSecondLogoDelay=5\nSecondLogoDelay=6|yes|splash unit asked;sleep 6;plymouth update --status=zephrix-second-logo;sleep 2
bounded|stopping|zephrix|splash|tty0|SecondLogoDelay=600\nSecondLogoHold=30.5|yes|splash unit asked;sleep 30;plymouth update --status=zephrix-second-logo;sleep 30
nonsense is the default|stopping|zephrix|splash|tty0|SecondLogoDelay=-1\nSecondLogoHold=2s|yes|splash unit asked;sleep 3;plymouth update --status=zephrix-second-logo;sleep 2
no hold: the question only|stopping|zephrix|splash|tty0|SecondLogoHold=0.0|yes|
a delay of 0 is the answer at once|stopping|zephrix|splash|tty0|SecondLogoDelay=0|yes|splash unit asked;sleep 0;plymouth update --status=zephrix-second-logo;sleep 2
not shutting down: an upgrade or systemctl stop|running|zephrix|splash|tty0||yes|
another theme|stopping|spinner|splash|tty0||yes|
no splash on the command line|stopping|zephrix|quiet|tty0||yes|
splash turned off|stopping|zephrix|quiet splash nosplash|tty0||yes|
Plymouth turned off|stopping|zephrix|quiet splash plymouth.enable=0|tty0||yes|
a serial console gives the text view|stopping|zephrix|quiet splash console=ttyS0|ttyS0 tty0||yes|
serial consoles ignored|stopping|zephrix|quiet splash plymouth.ignore-serial-consoles|ttyS0 tty0||yes|splash unit asked;sleep 3;plymouth update --status=zephrix-second-logo;sleep 2
EOF
)
while IFS='|' read -r name state theme command_line consoles settings splash expected; do
    log=$scratch/log
    : >"$log"
    printf '%s\n' "$command_line" >"$scratch/cmdline"
    printf '%s\n' "$consoles" >"$scratch/consoles"
    printf '%b\n' "$settings" >"$scratch/plymouth.conf"
    PATH=$bin:$PATH TEST_LOG=$log TEST_SYSTEM_STATE=$state TEST_THEME=$theme TEST_SPLASH=$splash \
        ZEPHRIX_PLYMOUTH_SETTINGS=$scratch/plymouth.conf ZEPHRIX_KERNEL_COMMAND_LINE=$scratch/cmdline \
        ZEPHRIX_ACTIVE_CONSOLES=$scratch/consoles "$hold" || fail "$name: exit status $?"
    calls=$(paste -sd';' "$log")
    [ "$calls" = "$expected" ] || fail "$name: called '$calls', expected '$expected'"
done <<<"$cases"

# A splash that never comes up is given up after the wait (here 2 seconds of the clock, since the
# stand-in sleep returns at once), and nothing is sent to Plymouth.
: >"$scratch/log"
PATH=$bin:$PATH TEST_LOG=$scratch/log TEST_SYSTEM_STATE=stopping TEST_THEME=zephrix TEST_SPLASH=no \
    ZEPHRIX_PLYMOUTH_SETTINGS=/nonexistent ZEPHRIX_KERNEL_COMMAND_LINE=$scratch/cmdline \
    ZEPHRIX_ACTIVE_CONSOLES=/nonexistent ZEPHRIX_SPLASH_WAIT=2 timeout 20 "$hold" || fail "no daemon: exit status $?"
grep -q '^splash unit asked$' "$scratch/log" || fail "no splash: it was never looked for"
! grep -q plymouth "$scratch/log" || fail "no splash: Plymouth was sent something all the same"

[ "$failures" -eq 0 ] || exit 1
echo "zephrix-plymouth-hold: all cases passed"
