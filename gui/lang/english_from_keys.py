#!/usr/bin/env python3
"""Fills a .ts file's translations with the English text of each key ("<id>||<text>" -> "<text>").

With a second argument, the error catalogue (gui/errors/ErrorCatalogue.xml), its keys are added too:
"LorixErr_<code>_<field>||<English>" in the context of the catalogue's reader, made by the rule the
reader uses (a field's own text or shared text; "from" names another code's key; plain texts have none).
"""
import sys
import xml.etree.ElementTree as ET

CATALOGUE_CONTEXT = 'ZorivanLorix::ErrorDataReader'
FIELDS = ('H', 'D', 'S', 'T')


def catalogue_keys(path):
    root = ET.parse(path).getroot()
    shared = {t.get('id'): t.text or '' for t in root.iter('text')}
    keys = []
    for block in list(root.iter('keys')) + list(root.iter('entry')):
        code = block.get('code')
        for field in FIELDS:
            element = block.find(field)
            if element is None or element.get('from') or element.get('plain') == 'true':
                continue
            text = shared[element.get('ref')] if element.get('ref') else (element.text or '')
            if text:
                keys.append('LorixErr_%s_%s||%s' % (code, field, text))
    return keys


def add_keys(tree, context_name, keys):
    root = tree.getroot()
    context = next((c for c in root.iter('context') if c.findtext('name') == context_name), None)
    if context is None:
        context = ET.SubElement(root, 'context')
        ET.SubElement(context, 'name').text = context_name
    present = {m.findtext('source') for m in context.iter('message')}
    for key in keys:
        if key not in present:
            message = ET.SubElement(context, 'message')
            ET.SubElement(message, 'source').text = key
            present.add(key)


path = sys.argv[1]
tree = ET.parse(path)
if len(sys.argv) > 2:
    add_keys(tree, CATALOGUE_CONTEXT, catalogue_keys(sys.argv[2]))
for message in tree.getroot().iter('message'):
    source = message.findtext('source') or ''
    translation = message.find('translation')
    if translation is None:
        translation = ET.SubElement(message, 'translation')
    translation.text = source.split('||', 1)[1] if '||' in source else source
    translation.attrib.pop('type', None)
tree.getroot().set('language', 'en')
tree.write(path, encoding='utf-8', xml_declaration=True)
