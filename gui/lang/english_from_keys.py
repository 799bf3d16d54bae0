#!/usr/bin/env python3
"""Fills a .ts file's translations with the English text of each key ("<id>||<text>" -> "<text>")."""
import sys
import xml.etree.ElementTree as ET

path = sys.argv[1]
tree = ET.parse(path)
for message in tree.getroot().iter('message'):
    source = message.findtext('source') or ''
    translation = message.find('translation')
    if translation is None:
        translation = ET.SubElement(message, 'translation')
    translation.text = source.split('||', 1)[1] if '||' in source else source
    translation.attrib.pop('type', None)
tree.getroot().set('language', 'en')
tree.write(path, encoding='utf-8', xml_declaration=True)
