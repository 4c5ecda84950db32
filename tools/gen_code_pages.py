#!/usr/bin/env python3
"""Writes src/core/codecs/YCodePageTables.cpp (the 28 single-byte code pages the codec registry knows) and
tests/core/data/code_page_vectors.txt (Python's own decoding of the same pages, for the tests).

The characters of bytes 80 to FF come from Python's codecs module, with U+FFFD wherever the codec
leaves a byte undefined. A few pages deliberately differ from Python's current tables; those
differences are listed per page in DEVIATIONS and are the only edits made to Python's output:

- ISO-8859-7 follows the 1987 edition, which had no euro (A4), drachma (A5) or ypogegrammeni (AA).
- ISO-8859-8 keeps the older overline at AF and leaves the direction marks FD and FE undefined.
- HP Roman-8 leaves 80 to 9F undefined rather than giving them the C1 control characters.

The vector file holds Python's decoding without these edits, so the tests see Python's answer and
state the deviations themselves.

glibc's iconv agrees with Python on every page except Mac OS Roman C6 (iconv: U+0394, Python and
Apple's table: U+2206) and F0 (iconv: U+E01E, Python and Apple: U+F8FF); Python's is kept.

Usage: tools/gen_code_pages.py   (run from the repository root)
"""

import codecs
import sys

TABLE_PATH = "src/core/codecs/YCodePageTables.cpp"
VECTOR_PATH = "tests/core/data/code_page_vectors.txt"
UNDEFINED = 0xFFFD
MAX_NAMES = 6

# Registry order: names (the first is the page's own name), Python codec.
PAGES = [
    (["KOI8-R"], "koi8_r"),
    (["KOI8-U", "KOI8-RU"], "koi8_u"),
    (["ISO-8859-2", "latin2", "iso-ir-101"], "iso8859_2"),
    (["ISO-8859-3", "latin3", "iso-ir-109"], "iso8859_3"),
    (["ISO-8859-4", "latin4", "iso-ir-110"], "iso8859_4"),
    (["ISO-8859-5", "cyrillic", "iso-ir-144"], "iso8859_5"),
    (["ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"], "iso8859_6"),
    (["ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"], "iso8859_7"),
    (["ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"], "iso8859_8"),
    (["ISO-8859-9", "iso-ir-148", "latin5"], "iso8859_9"),
    (["ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"], "iso8859_10"),
    (["ISO-8859-13"], "iso8859_13"),
    (["ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"], "iso8859_14"),
    (["ISO-8859-16", "iso-ir-226", "latin10"], "iso8859_16"),
    (["IBM850", "CP850"], "cp850"),
    (["IBM874", "CP874"], "cp874"),
    (["IBM866", "CP866"], "cp866"),
    (["windows-1250", "CP1250"], "cp1250"),
    (["windows-1251", "CP1251"], "cp1251"),
    (["windows-1252", "CP1252", "ISO-8859-1"], "cp1252"),
    (["windows-1253", "CP1253"], "cp1253"),
    (["windows-1254", "CP1254"], "cp1254"),
    (["windows-1255", "CP1255"], "cp1255"),
    (["windows-1256", "CP1256"], "cp1256"),
    (["windows-1257", "CP1257"], "cp1257"),
    (["windows-1258", "CP1258"], "cp1258"),
    (["Apple Roman"], "mac_roman"),
    (["roman8", "hp-roman8"], "hp_roman8"),
]

# Page name -> {byte: character}; the only places where the tables differ from Python.
DEVIATIONS = {
    "ISO-8859-7": {0xA4: UNDEFINED, 0xA5: UNDEFINED, 0xAA: UNDEFINED},
    "ISO-8859-8": {0xAF: 0x203E, 0xFD: UNDEFINED, 0xFE: UNDEFINED},
    "roman8": {byte: UNDEFINED for byte in range(0x80, 0xA0)},
}

# (page, byte, character) that the finished tables must show.
EXAMPLES = [
    ("KOI8-R", 0xC1, 0x0430),
    ("windows-1252", 0x80, 0x20AC),
    ("windows-1252", 0x81, UNDEFINED),
    ("ISO-8859-7", 0xA4, UNDEFINED),
    ("ISO-8859-8", 0xAF, 0x203E),
    ("roman8", 0x85, UNDEFINED),
    ("IBM874", 0x80, 0x20AC),
    ("Apple Roman", 0xDB, 0x20AC),
    ("ISO-8859-2", 0x80, 0x0080),
    ("ISO-8859-16", 0x9F, 0x009F),
]


def python_characters(codec):
    """Python's character for each byte 80..FF, or None where the codec has none."""
    result = []
    for byte in range(0x80, 0x100):
        try:
            text = bytes([byte]).decode(codec)
        except UnicodeDecodeError:
            result.append(None)
            continue
        if len(text) != 1 or ord(text) > 0xFFFF:
            sys.exit(f"{codec}: byte {byte:02X} does not give one UTF-16 unit")
        result.append(ord(text))
    return result


def table_characters(name, codec):
    characters = [UNDEFINED if c is None else c for c in python_characters(codec)]
    for byte, character in DEVIATIONS.get(name, {}).items():
        characters[byte - 0x80] = character
    return characters


def check(tables):
    if len(tables) != 28:
        sys.exit(f"{len(tables)} pages, expected 28")
    seen = set()
    for names, _ in tables:
        if not 1 <= len(names) <= MAX_NAMES:
            sys.exit(f"{names[0]}: {len(names)} names")
        for name in names:
            if name.lower() in seen or not name.isascii():
                sys.exit(f"name {name!r} repeated or not ASCII")
            seen.add(name.lower())
    by_name = {names[0]: characters for names, characters in tables}
    for page, byte, character in EXAMPLES:
        if by_name[page][byte - 0x80] != character:
            sys.exit(f"{page} byte {byte:02X} is U+{by_name[page][byte - 0x80]:04X}, expected U+{character:04X}")


def write_table(tables, path):
    lines = [
        "// Generated by tools/gen_code_pages.py from Python's codecs module (Python "
        f"{sys.version.split()[0]}); do not edit.",
        "// Each page: its names (the page's own name first), then the characters of bytes 80 to FF,",
        "// U+FFFD where the page leaves a byte undefined.",
        "// clang-format off",
        "",
        '#include "core/codecs/YCodePage.h"',
        "",
        "namespace ycodec {",
        "",
        "const YCodePage kCodePages[kCodePageCount] = {",
    ]
    for names, characters in tables:
        quoted = ", ".join(f'"{name}"' for name in names)
        lines.append(f"    {{{{{quoted}, nullptr}},")
        lines.append("     {")
        for start in range(0, 128, 8):
            row = characters[start:start + 8]
            lines.append("         " + " ".join(f"0x{c:04X}," for c in row))
        lines.append("     }},")
    lines += ["};", "", "} // namespace ycodec", ""]
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines))


def write_vectors(path):
    lines = [
        "# Generated by tools/gen_code_pages.py: Python's decoding of bytes 80 to FF of every code page",
        f"# (Python {sys.version.split()[0]}), without the table's deliberate deviations. One line per page:",
        "# the page's name (blanks as '_'), then 128 hexadecimal characters, '----' where Python has none.",
    ]
    for names, codec in PAGES:
        characters = python_characters(codec)
        cells = " ".join("----" if c is None else f"{c:04X}" for c in characters)
        lines.append(f"{names[0].replace(' ', '_')} {cells}")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write("\n".join(lines) + "\n")


def main():
    tables = [(names, table_characters(names[0], codec)) for names, codec in PAGES]
    check(tables)
    write_table(tables, TABLE_PATH)
    write_vectors(VECTOR_PATH)
    print(f"{len(tables)} pages written to {TABLE_PATH} and {VECTOR_PATH}")


if __name__ == "__main__":
    main()
