#!/usr/bin/env bash
# "zephrix /AUTO" with large users' files: a 16 MB question-and-answer message file, a settings
# file just under its 1 MiB limit and one of 15 MB (refused), a 7.9 MB message of one line, and
# hostile ones: a word of 10 MB, a letter with 200,000 accents, a 2 MB paragraph of Arabic,
# 100 MB of line ends around one message or in the header, and sparse message and settings files
# of 2 GB. Prints the run time and the
# peak memory against the file's size for each, in all and above what the same run takes with the
# sample message file; the goal is under 1 s and under 3 times the size (for the hostile files,
# under 1 s and a few MiB above the program's own). Needs the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
program=${ZEPHRIX_DIR:-$PWD/build/release/zephrix}
[ -x "$program/zephrix" ] || { echo "build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/app" "$work/windows"
# With the shaping module beside it, or complex scripts and marks would be drawn plainly.
cp "$program"/zephrix "$program"/zephrix.txt "$program"/text_shaping.so "$work/app/"
python3 - "$work" <<'PY'
import random, sys
work = sys.argv[1]
random.seed(1)
words = "the quick brown fox jumps over a lazy dog while tired clocks take a few seconds off".split()
def sentence(n): return " ".join(random.choice(words) for _ in range(n))
with open(f"{work}/qa.txt", "w", newline="") as f:
    f.write("[Header]\r\nFormat=Q&A\r\nDescription=Did you know?\r\n[Data]\r\n")
    while f.tell() < 16 * 1024 * 1024 - 200:
        f.write(f"Q: {sentence(8)}?\r\nA: {sentence(10)}.\r\n")
with open(f"{work}/large.ini", "w") as f:
    i = 0
    while f.tell() < 15 * 1024 * 1024:
        f.write(f"[Junk {i}]\nKey{i}=value {sentence(5)}\nOther=1\n")
        i += 1
    f.write(f"[General]\nTextFile={work}/app/zephrix.txt\n[First Logo]\nSize=18\n")
with open(f"{work}/line.txt", "w") as f:
    f.write("[Header]\nFormat=Single\n[Data]\n")
    f.write(" ".join(random.choice(words) for _ in range(int(7.9 * 1024 * 1024 / 5))) + "\n")
with open(f"{work}/under-limit.ini", "w") as f:
    f.write(f"[General]\nTextFile={work}/app/zephrix.txt\n[First Logo]\nSize=18\n")
    i = 0
    while f.tell() < 1024 * 1024 - 100:
        f.write(f"Key{i}=value {sentence(5)}\n")
        i += 1
with open(f"{work}/word.txt", "w") as f:
    f.write("[Header]\nFormat=Single\n[Data]\n" + "abcdefghij" * 1000000 + "\n")
with open(f"{work}/accents.txt", "w", encoding="utf-8") as f:
    f.write("[Header]\nFormat=Single\n[Data]\na" + "\u0301" * 200000 + "\n")
with open(f"{work}/arabic.txt", "w", encoding="utf-8") as f:
    f.write("[Header]\nFormat=Single\n[Data]\n" + "سيتوقف الحاسوب بعد 15 ثانية " * 40000 + "\n")
with open(f"{work}/newlines.txt", "w", newline="") as f:
    f.write("[Header]\nFormat=Single\n[Data]\n" + "\n" * (50 << 20) + "only line\n" + "\n" * (50 << 20))
with open(f"{work}/header-newlines.txt", "w", newline="") as f:
    f.write("[Header]\n" + "\n" * (50 << 20) + "Format=Single\n" + "\r\n" * (25 << 20) + "[Data]\nonly line\n")
with open(f"{work}/sparse.txt", "w") as f:
    f.write("[Header]\nFormat=Single\n[Data]\nonly line\n")
    f.truncate(2 << 30)
with open(f"{work}/sparse-settings.ini", "w") as f:
    f.write(f"[General]\nTextFile={work}/app/zephrix.txt\n")
    f.truncate(2 << 30)
PY
# Files are read as users' files are: written well before the program runs.
touch -d '1 minute ago' "$work"/*.txt "$work"/*.ini

run() { # settings-file; sets best, cpu (seconds) and rss (KiB) over three runs
    cp -p "$1" "$work/app/zephrix.INI"
    best=999 cpu=999 rss=0
    for _ in 1 2 3; do
        read -r seconds user system kb < <(/usr/bin/time -f '%e %U %S %M' env WINDIR="$work/windows" "$work/app/zephrix" /AUTO 2>&1 >/dev/null | tail -n 1)
        best=$(python3 -c "print(min($best, $seconds))")
        cpu=$(python3 -c "print(min($cpu, $user + $system))")
        rss=$kb
    done
}

measure() { # name settings-file measured-file
    run "$2"
    local size
    size=$(stat -c %s "$3")
    # On a busy machine the processor time says more than the wall time.
    python3 -c "print(f'$1: best of 3 {$best:.2f} s ({$cpu:.2f} s of processor time), peak memory {$rss / 1024:.1f} MiB = {$rss * 1024 / $size:.2f} x the file, {($rss - $base) * 1024 / $size:.2f} x above the program\'s own')"
}

printf '[General]\nTextFile=%s\n' "$work/app/zephrix.txt" > "$work/sample.ini"
touch -d '1 minute ago' "$work/sample.ini"
run "$work/sample.ini"
base=$rss
python3 -c "print(f'sample message file: best of 3 {$best:.2f} s ({$cpu:.2f} s of processor time), peak memory {$base / 1024:.1f} MiB (the program\'s own)')"

for name in qa line word accents arabic newlines header-newlines sparse; do
    printf '[General]\nTextFile=%s\n' "$work/$name.txt" > "$work/$name.ini"
done
touch -d '1 minute ago' "$work"/*.ini
measure "16 MB message file" "$work/qa.ini" "$work/qa.txt"
measure "1 MiB settings file, just under the limit" "$work/under-limit.ini" "$work/under-limit.ini"
measure "15 MB settings file (refused: over 1 MiB)" "$work/large.ini" "$work/large.ini"
measure "7.9 MB one-line message" "$work/line.ini" "$work/line.txt"
measure "a word of 10 MB" "$work/word.ini" "$work/word.txt"
measure "a letter with 200,000 accents" "$work/accents.ini" "$work/accents.txt"
measure "2 MB paragraph of Arabic" "$work/arabic.ini" "$work/arabic.txt"
measure "100 MB of line ends around one message" "$work/newlines.ini" "$work/newlines.txt"
measure "100 MB of line ends in the header" "$work/header-newlines.ini" "$work/header-newlines.txt"
measure "2 GB sparse message file" "$work/sparse.ini" "$work/sparse.txt"
measure "2 GB sparse settings file (refused)" "$work/sparse-settings.ini" "$work/sparse-settings.ini"
