#!/usr/bin/env python3
"""Every text of the panels and of qvprint's window in German and Japanese.

For each panel's string table (resources/<Pane>/en.po is the reference) and
for qvprint's own texts (the English texts the code passes to Text() are the
keys): every key has a non-empty translation in de.po and ja.po, no
translation is left for a key that no longer exists, every placeholder (%@ or
{}) is kept in the same order, and a mnemonic keeps the English letter (the
window's letters are the ones the panels leave free).

    strings-test.py SOURCE-TREE
"""

import glob
import os
import re
import sys

LANGUAGES = ("de", "ja")
PLACEHOLDER = re.compile(r"%@|\{\}")
MNEMONIC = re.compile(r"_(\w)")


def unquote(text):
    return re.sub(r'\\(.)', lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), text)


def read_po(path):
    """The msgid/msgstr pairs of a catalog (one-line strings and continuations)."""
    entries, key, field = {}, None, None
    for line in open(path, encoding="utf-8"):
        line = line.strip()
        match = re.match(r'^(msgid|msgstr) "(.*)"$', line)
        if match:
            field = match.group(1)
            if field == "msgid":
                key = unquote(match.group(2))
            else:
                entries[key] = unquote(match.group(2))
        elif line.startswith('"') and field == "msgstr":
            entries[key] += unquote(line[1:-1])
        elif line.startswith('"') and field == "msgid":
            key += unquote(line[1:-1])
    entries.pop("", None)
    return entries


def qvprint_keys(source):
    """The English texts qvprint's code passes to Text()."""
    keys = set()
    for path in glob.glob(os.path.join(source, "tools", "qvprint", "*.cpp")):
        code = open(path, encoding="utf-8").read()
        for match in re.finditer(r'\bText\(\s*"((?:[^"\\]|\\.)*)"', code):
            keys.add(unquote(match.group(1)))
    return {key: key for key in keys}


def check(table, reference, folder, problems):
    for language in LANGUAGES:
        path = os.path.join(folder, language + ".po")
        if not os.path.exists(path):
            problems.append(f"{table}: no {language}.po")
            continue
        translated = read_po(path)
        for key, english in reference.items():
            text = translated.get(key)
            if not text:
                problems.append(f"{table} {language}: no translation of {key!r}")
                continue
            if PLACEHOLDER.findall(text) != PLACEHOLDER.findall(english):
                problems.append(f"{table} {language}: {key!r} has the placeholders "
                                f"{PLACEHOLDER.findall(text)}, not {PLACEHOLDER.findall(english)}")
            letters = [m.lower() for m in MNEMONIC.findall(english)]
            if letters != [m.lower() for m in MNEMONIC.findall(text)]:
                problems.append(f"{table} {language}: {text!r} does not keep the mnemonic "
                                f"{letters} of {english!r}")
        for key in translated.keys() - reference.keys():
            problems.append(f"{table} {language}: {key!r} is translated but not used")


def main():
    source = sys.argv[1]
    problems = []
    panes = sorted(glob.glob(os.path.join(source, "resources", "*Pane")))
    if not panes:
        problems.append("no panel string tables found")
    for folder in panes:
        check(os.path.basename(folder), read_po(os.path.join(folder, "en.po")), folder, problems)
    keys = qvprint_keys(source)
    if len(keys) < 10:
        problems.append(f"only {len(keys)} of qvprint's texts found: is Text() still used?")
    check("qvprint", keys, os.path.join(source, "resources", "qvprint"), problems)
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("ok: every panel and window text in German and Japanese, placeholders in order")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
