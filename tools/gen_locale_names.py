#!/usr/bin/env python3
"""Writes the language and country name lists of the GUI value types ("language", "country").

Both lists have a fixed length and fixed entries at known positions; the entries between them are
taken from the machine's public locale data when this script runs:

  languages  glibc's locale sources (/usr/share/i18n/locales): the English language name of every
             locale with a two-letter language code (the shortest name when several locales of one
             code differ, e.g. "English" over "American English"), accents folded to ASCII. When a
             side of "English" needs more names, ISO 639-1 names from iso-codes fill it in
             alphabetical order; when it has too many, the names with the fewest locales go first.
  countries  glibc's locale sources decide which territories certainly belong (every country code
             with a locale); the names are the ISO 3166-1 common names of iso-codes, accents folded
             to ASCII. The remaining ISO 3166-1 territories fill the list; when there are more than
             fit, those with the longest names (the small outlying territories) are left out.

Usage: tools/gen_locale_names.py > src/gui/control/YLocaleNameLists.cpp
"""
import json
import os
import re
import sys
import unicodedata

LOCALES = '/usr/share/i18n/locales'
ISO = '/usr/share/iso-codes/json'

LANGUAGE_COUNT = 142
ENGLISH_INDEX = 31
COUNTRY_COUNT = 241


def decode(text):
    return re.sub(r'<U([0-9A-Fa-f]{4,6})>', lambda m: chr(int(m.group(1), 16)), text)


def fold(text):
    text = unicodedata.normalize('NFKD', text)
    return ''.join(c for c in text if not unicodedata.combining(c) and ord(c) < 128)


def read_locales():
    """(language code -> {name: locale count}, set of territory codes)."""
    languages, territories = {}, set()
    for name in sorted(os.listdir(LOCALES)):
        match = re.match(r'^([a-z]{2,3})_([A-Z]{2})(@.*)?$', name)
        if not match:
            continue
        text = open(os.path.join(LOCALES, name), encoding='utf-8', errors='replace').read()
        code = re.search(r'^country_ab2\s+"([A-Z]{2})"', text, re.M)
        territories.add(code.group(1) if code else match.group(2))
        if len(match.group(1)) != 2:
            continue
        language = re.search(r'^language\s+"(.+)"', text, re.M)
        if language:
            counts = languages.setdefault(match.group(1), {})
            folded = fold(decode(language.group(1)))
            counts[folded] = counts.get(folded, 0) + 1
    return languages, territories


def languages(glibc):
    count = {}
    for code, names in glibc.items():
        if code == 'nn':
            continue  # Nynorsk has its fixed place at the end
        name = 'Afan' if code == 'om' else min(names, key=lambda n: (len(n), n))
        count[name] = count.get(name, 0) + sum(names.values())
    count.setdefault('Zhuang', 0)
    fixed = {'Abkhazian', 'Afan', 'Afar', 'English', 'Zhuang', 'Zulu'}
    iso = sorted({fold(x['name'].split(';')[0]) for x in json.load(open(f'{ISO}/iso_639-2.json'))['639-2']
                  if 'alpha_2' in x})
    block = LANGUAGE_COUNT - 3  # after "Default" and "C", before "Nynorsk"
    wanted = {True: ENGLISH_INDEX - 2, False: block - (ENGLISH_INDEX - 2) - 1}
    result = ['English']
    for before in (True, False):
        side = [n for n in count if n != 'English' and (n < 'English') == before]
        spare = [n for n in iso if n not in count and n != 'Nynorsk' and (n < 'English') == before
                 and 'Abkhazian' < n < 'Zulu' and not (n > 'Zhuang')]
        while len(side) < wanted[before]:
            side.append(spare.pop(0))
        side.sort(key=lambda n: (n in fixed, count.get(n, 0), [-ord(c) for c in n]))
        result += side[len(side) - wanted[before]:]
    names = ['Default', 'C'] + sorted(result) + ['Nynorsk']
    assert len(names) == LANGUAGE_COUNT and names[ENGLISH_INDEX] == 'English'
    assert names[2:5] == ['Abkhazian', 'Afan', 'Afar'] and names[-3:] == ['Zhuang', 'Zulu', 'Nynorsk']
    return names


def countries(territories):
    iso = json.load(open(f'{ISO}/iso_3166-1.json'))['3166-1']
    named = {x['alpha_2']: fold(x.get('common_name', x['name'])) for x in iso}
    # Only names that keep the fixed ends in place: nothing among the first three or the last three.
    ends = ('Afghanistan', 'Albania', 'Algeria', 'Zambia', 'Zimbabwe')
    usable = {c: n for c, n in named.items() if 'Algeria' < n < 'Yugoslavia' or n in ends}
    certain = sorted(c for c in territories if c in usable)
    rest = sorted((c for c in usable if c not in territories), key=lambda c: (len(usable[c]), usable[c]))
    room = COUNTRY_COUNT - 1 - 1 - len(certain)  # "Default" and "Yugoslavia"
    chosen = [usable[c] for c in certain] + [usable[c] for c in rest[:room]]
    names = ['Default'] + sorted(set(chosen) | {'Yugoslavia'})
    assert len(names) == COUNTRY_COUNT, len(names)
    assert names[1:4] == ['Afghanistan', 'Albania', 'Algeria'] and names[-3:] == ['Yugoslavia', 'Zambia', 'Zimbabwe']
    return names


def emit(out, symbol, names):
    out.write(f'extern const char* const {symbol}[{len(names)}];\n')
    out.write(f'const char* const {symbol}[{len(names)}] = {{\n')
    for name in names:
        out.write('    "' + name.replace('\\', '\\\\').replace('"', '\\"') + '",\n')
    out.write('};\n')


def main():
    glibc, territories = read_locales()
    out = sys.stdout
    out.write('// Generated by tools/gen_locale_names.py from the locale data of the machine that ran it\n')
    out.write('// (glibc locale sources and the ISO 639 / 3166 tables of iso-codes). Do not edit by hand.\n\n')
    emit(out, 'kLanguageNameList', languages(glibc))
    out.write('\n')
    emit(out, 'kCountryNameList', countries(territories))


if __name__ == '__main__':
    main()
