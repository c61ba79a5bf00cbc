#!/usr/bin/env python3
"""Writes seeds for the text layout target: each script the layout shapes or draws plainly, marks
and joiners, text in both directions, long words, every kind of line end and bytes that are no
UTF-8, each behind a first byte that picks the box's width (1 + 3 x the byte), a bold face (its
lowest bit) and the breaking of words wider than the box (the next bit)."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'text')

REGULAR, BOLD, BREAK_WORDS = 0, 1, 2


def first_byte(width, *flags):
    """The byte that gives a box about `width` pixels wide with the flags."""
    byte = (max(width, 1) - 1) // 3 & ~3
    for flag in flags:
        byte |= flag
    return bytes([byte])


SEEDS = {
    'latin-line-ends': (first_byte(200),
                        'First line\r\nsecond\rthird\n\n  blanks   between   words  \r\n'
                        '\ttab and\u00a0no-break space, then the end'),
    'latin-bold-broken-words': (first_byte(40, BOLD, BREAK_WORDS),
                                'Supercalifragilistic antidisestablishmentarianism a b c '
                                'floccinaucinihilipilification.'),
    'arabic-with-marks': (first_byte(250, BREAK_WORDS),
                          'مَرْحَبًا بِكُمْ فِي الْبَرْنَامَجِ (١٢٣) «نص» 45% '
                          'سيتوقف الحاسوب بعد ١٥ ثانية'),
    'thai-without-blanks': (first_byte(100, BOLD),
                            'ภาษาไทยไม่มีช่องว่างระหว่างคำทดสอบการตัดบรรทัดเครื่องกำลังปิด'),
    'devanagari-conjuncts': (first_byte(60, BOLD, BREAK_WORDS),
                             'नमस्ते दुनिया क्षत्रिय श्री द्वित्व ज़्यादा कंप्यूटर'),
    'cjk-punctuation': (first_byte(45, BREAK_WORDS),
                        '日本語の文章、句読点。「括弧」（全角）ＡＢＣ１２３\u3000全角スペース'
                        '한국어 문장입니다。中文句子，没有空格。'),
    'stacked-marks': (first_byte(300),
                      'a' + '\u0301' * 300 + ' e\u0300\u0323\u0308 Z\u0338\u0328\u031b\u0316\u0317 '
                      '\u0301 a mark with nothing before it'),
    'both-directions': (first_byte(150, BREAK_WORDS),
                        'English עברית 123 \u200f(RLM) العربية 4.5 \u202aLRE\u202c \u202eRLO\u202c '
                        '\u2066isolate\u2069 \u2067rtl isolate\u2069 \u200eend'),
    'joiners-and-selectors': (first_byte(120, BOLD),
                              'ZWJ 👩\u200d💻 ZWNJ می\u200cخواهم VS16 ❤\ufe0f VS15 ❤\ufe0e keycap #\ufe0f\u20e3 '
                              'flag 🏳\ufe0f\u200d🌈 skin 👋🏿 🇫🇷🇯🇵'),
    'narrowest-box': (first_byte(1), 'a bc def 한글 عربي ไทย 😀'),
    'narrow-box-broken-words': (first_byte(7, BREAK_WORDS), 'abcdefghij 한국어문장 عربيعربي ไทยไทย'),
    'rarer-scripts': (first_byte(400),
                      'ქართული Հայերեն ኢትዮጵያ བོད་ཡིག ខ្មែរ မြန်မာ සිංහල தமிழ் বাংলা മലയാളം '
                      'ગુજરાતી ଓଡ଼ିଆ ಕನ್ನಡ తెలుగు ਪੰਜਾਬੀ ລາວ'),
    'invisible-spaces': (first_byte(90, BREAK_WORDS),
                         'co\u00adoperate zero\u200bwidth hair\u200athin\u2009ideographic\u3000space '
                         '\u2028line separator\u2029paragraph separator'),
    'many-short-lines': (first_byte(766, BOLD, BREAK_WORDS), 'a\nb\r\nc\r' * 60),
    'private-and-unassigned': (first_byte(200), '\ue000\uf8ff \U0010fffd \u0378 \U0001faff \ufffd'),
}

# Not UTF-8: stray continuation bytes, overlong forms, encoded surrogates, code points past the
# last, a sequence cut short, and control characters.
RAW = {
    'not-utf-8': first_byte(200) + b'ok \xff\xfe \xc0\xaf overlong \xed\xa0\x80 surrogate '
                 b'\xf4\x90\x80\x80 too big \xe2\x82 cut \x01\x02\x7f\x1b controls caf\xe9',
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, (head, text) in SEEDS.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(head + text.encode('utf-8'))
    for name, data in RAW.items():
        with open(os.path.join(OUT, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    main()
