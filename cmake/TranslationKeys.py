#!/usr/bin/env python3
"""Every text key of the GUI ("<number>||<English>") written in the sources or forms must reach the
English translation file that lupdate made: a key lupdate cannot see (a context held in a variable, a
helper it does not know) would show on screen as the raw key. And no number stands for two texts: the
translations find a text by its whole key, but people (and the error catalogue's codes) know it by its
number, so a number taken twice is one text too many.

Usage: TranslationKeys.py <source dir> <lorix_en.ts>. Exits 1 and names each missing key and each number
that two texts share.
       TranslationKeys.py --free <source dir>: prints the number a new text takes, one above every number
that a key of the sources or forms has.
"""
import html
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

# The first piece of a key literal: a C++ string or a form's <string>.
CPP_KEY = re.compile(r'"(\d{3,4}\|\|(?:[^"\\]|\\.)*)"')
FORM_KEY = re.compile(r'<string(?![^>]*notr="true")[^>]*>(\d{3,4}\|\|[^<]*)</string>')
ESCAPES = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', "'": "'"}


def unescape_cpp(text):
    return re.sub(r'\\(.)', lambda m: ESCAPES.get(m.group(1), m.group(0)), text)


def keys_in_sources(root):
    found = {}
    for path in sorted(pathlib.Path(root, 'gui').rglob('*')):
        if path.suffix in ('.cpp', '.h'):
            for line in path.read_text(encoding='utf-8').splitlines():
                for match in CPP_KEY.finditer(line):
                    if '//' not in line[:match.start()]:  # a key quoted in a comment is no text
                        found.setdefault(unescape_cpp(match.group(1)), path)
        elif path.suffix == '.ui':
            for match in FORM_KEY.finditer(path.read_text(encoding='utf-8')):
                found.setdefault(html.unescape(match.group(1)), path)
    return found


def number_of(key):
    return int(key.split('||')[0])


def shared_numbers(sources):
    """{number: its texts} for each number that more than one whole text of the translation file has."""
    texts = {}
    for source in sources:
        if re.match(r'\d{3,4}\|\|', source):
            texts.setdefault(number_of(source), set()).add(source)
    return {number: sorted(found) for number, found in texts.items() if len(found) > 1}


def main():
    if sys.argv[1] == '--free':
        print(max(number_of(key) for key in keys_in_sources(sys.argv[2])) + 1)
        return 0
    root, ts = sys.argv[1], sys.argv[2]
    sources = [s.text or '' for s in ET.parse(ts).getroot().iter('source')]
    missing = [(key, path) for key, path in keys_in_sources(root).items()
               if not any(source.startswith(key) for source in sources)]
    for key, path in missing:
        print('%s: "%s" is not in the translation file' % (path.relative_to(root), key.split('||')[0]))
    shared = shared_numbers(sources)
    for number, texts in sorted(shared.items()):
        print('%d is the number of %d texts: %s' % (number, len(texts), ' / '.join(repr(t[:60]) for t in texts)))
    return 1 if missing or shared else 0


if __name__ == '__main__':
    sys.exit(main())
