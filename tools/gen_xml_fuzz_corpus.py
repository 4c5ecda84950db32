#!/usr/bin/env python3
"""Writes the seed corpus of the document loader's fuzz target, tests/xml/fuzz_corpus/: one
small document in each stored form (YBX, zlib-compressed YBX, XML text, zlib-compressed compact
XML text, XML text in a code page, and "$" lines of base 64 over compressed YBX and text), with
every YBX value kind and the markup the text reader knows.

Usage: tools/gen_xml_fuzz_corpus.py   (run from the repository root)
"""

import base64
import os
import struct
import zlib

OUT = 'tests/xml/fuzz_corpus'


def typed(v):
    if isinstance(v, int):
        for letter, fmt in (('1', '<b'), ('2', '<h'), ('4', '<i'), ('8', '<q')):
            try:
                return letter.encode() + struct.pack(fmt, v)
            except struct.error:
                pass
    if isinstance(v, float):
        return b'd' + struct.pack('<d', v)
    if isinstance(v, bytes):
        return b'b' + struct.pack('<I', len(v)) + v
    if all(ord(c) < 256 for c in v):
        return b's' + v.encode('latin-1') + b'\0'
    data = v.encode('utf-8')
    return b'u' + struct.pack('<I', len(data)) + data


def record(item, top):
    name, attributes, value, subs = item
    out = b'X' + name.encode('utf-8') + b'\0'
    for k, v in attributes:
        out += b'A' + k.encode('latin-1') + b'\0' + typed(v)
    if value not in (None, ''):
        out += b'V' + typed(value)
    for s in subs:
        out += record(s, False)
    return out + (b'~' if top else b'/')


def dollar(data):
    return b'$' + base64.b64encode(zlib.compress(data, 9)).replace(b'/', b'-') + b'\n'


TREE = ('Settings', [('version', 3), ('name', 'caf\u00e9')], None, [
    ('Window', [('x', -12), ('y', 40000), ('scale', 1.5)], None, []),
    ('Path', [('kind', 'vst')], '/usr/lib/vst', []),
    ('Text', [], 'Tom & Jerry \u4e2d <b>', [('Deep', [], None, [('Deeper', [], 2**40, [])])]),
    ('Blob', [], b'\x00\x01\x02\xff', []),
])
YBX = b'\0YBX' + record(TREE, True)
TEXT = ('<?xml version="1.0" encoding="utf-8"?>\n'
        '<Settings version="3" name="caf\u00e9">\n'
        '\t<Window x="-12" y="40000" scale="1.5"/>\n'
        '\t<Path kind="vst">\n\t\t/usr/lib/vst\n\t</Path>\n'
        '\t<Text>\n\t\tTom &amp; Jerry \u4e2d &lt;b&gt; &#10;&apos;&quot;\n'
        '\t\t<Deep><Deeper>1099511627776</Deeper></Deep>\n\t</Text>\n'
        '\t<!-- comment --><![CDATA[ raw <text> ]]>\n'
        '\t<!DOCTYPE x>\n'
        '</Settings>\n').encode('utf-8')
COMPACT = b'<?xml version="1.0" encoding="utf-8"?>\n<r a="1"><s>x</s>\n<t/>\n</r>\n'
CODE_PAGE = b'<?xml version="1.0" encoding="windows-1252"?>\n<r v="\xe9">\x80</r>\n'

FORMS = {
    'ybx': YBX,
    'ybx_zlib': zlib.compress(YBX, 9),
    'text.xml': TEXT,
    'text_zlib': zlib.compress(COMPACT, 9),
    'text_1252.xml': CODE_PAGE,
    'dollar_ybx': dollar(YBX),
    'dollar_text': dollar(TEXT),
}

os.makedirs(OUT, exist_ok=True)
for file_name, data in FORMS.items():
    with open(os.path.join(OUT, file_name), 'wb') as f:
        f.write(data)
