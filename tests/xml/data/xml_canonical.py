#!/usr/bin/env python3
"""Prints the element tree of XML documents as expat reads them, one line per element in
document order: depth, name, attributes in document order and text, each field as hex UTF-8.

The text of an element is every piece of character data it holds directly, with a blank at every
piece of markup between them, runs of white space collapsed to one blank and the ends trimmed:
the white-space rule of the framework's reader, applied to expat's view of the document.
Documents compressed with zlib are inflated first. Each document ends with a line "end".
"""
import re
import sys
import zlib
import xml.parsers.expat


def hexed(text):
    return text.encode('utf-8', 'surrogatepass').hex()


def collapse(text):
    return re.sub(r'[\x00-\x20]+', ' ', text).strip(' ')


def canonical(data):
    if data[:1] == b'\x78':
        data = zlib.decompress(data)
    parser = xml.parsers.expat.ParserCreate('utf-8')
    parser.ordered_attributes = True
    stack, rows = [], []

    def boundary(*_):
        if stack:
            stack[-1][1].append(' ')

    def start(name, attributes):
        boundary()
        pairs = [(attributes[i], attributes[i + 1]) for i in range(0, len(attributes), 2)]
        row = [len(stack), name, pairs, None]
        rows.append(row)
        stack.append((row, []))

    def end(_name):
        row, pieces = stack.pop()
        row[3] = collapse(''.join(pieces))
        boundary()

    def text(data):
        if stack:
            stack[-1][1].append(data)

    parser.StartElementHandler = start
    parser.EndElementHandler = end
    parser.CharacterDataHandler = text
    parser.CommentHandler = boundary
    parser.StartCdataSectionHandler = boundary
    parser.EndCdataSectionHandler = boundary
    parser.ProcessingInstructionHandler = boundary
    parser.Parse(data, True)
    for depth, name, pairs, value in rows:
        attributes = ','.join(hexed(k) + '=' + hexed(v) for k, v in pairs)
        print(depth, hexed(name), attributes or '-', hexed(value) or '-')
    print('end')


for path in sys.argv[1:]:
    with open(path, 'rb') as f:
        canonical(f.read())
