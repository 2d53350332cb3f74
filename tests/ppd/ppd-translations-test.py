#!/usr/bin/env python3
"""The sample PPD's option texts in the user's language, as libcups gives them
to print dialogs (GTK's among them) through ppdLocalize.

For English, German and Japanese (LANG=C, de_DE.UTF-8, ja_JP.UTF-8): sample
groups, options and choices have the expected texts, every text is valid
UTF-8, and in German and Japanese no option or group keeps its English text
(a translation missing or unread falls back to English silently). Without
translations the texts are the PPD's own, ISO 8859-1 as its LanguageEncoding
says, which the panels decode themselves.

    ppd-translations-test.py LOCALIZED-TEXTS PPD
"""

import os
import subprocess
import sys

EXPECTED = {
    "C": {("group", "Security"): "Security",
          ("option", "WaitMode"): "Job Handling",
          ("choice", "WaitMode", "secure"): "Secure Print",
          ("choice", "Staple", "DualLeft"): "Two Staples Left"},
    "de_DE.UTF-8": {("group", "Security"): "Sicherheit",
                    ("option", "WaitMode"): "Auftragsbehandlung",
                    ("choice", "WaitMode", "secure"): "Geschützter Druck",
                    ("choice", "Staple", "DualLeft"): "Zwei Klammern links",
                    ("option", "OHPOpTray"): "Fach für Zwischenblätter"},
    "ja_JP.UTF-8": {("group", "Security"): "セキュリティ",
                    ("option", "WaitMode"): "ジョブの扱い",
                    ("choice", "WaitMode", "secure"): "機密印刷",
                    ("choice", "WaitMode", "store"): "ボックス保存",
                    ("option", "QVAuthentication"): "ユーザー認証",
                    ("choice", "Staple", "DualLeft"): "左 2 か所",
                    ("choice", "MediaType", "Thick1"): "厚紙 1 (106-163 g/m²)"},
}
# Texts that read the same in every language.
SAME_EVERYWHERE = {"A4", "A3", "A5", "A6"}


def texts(program, ppd, lang):
    env = dict(os.environ, LANG=lang)
    for name in ("LC_ALL", "LC_MESSAGES", "LANGUAGE", "CUPS_LANG"):
        env.pop(name, None)
    raw = subprocess.run([program, ppd], env=env, capture_output=True, check=True).stdout
    result = {}
    for line in raw.split(b"\n"):
        if line:
            *key, text = line.split(b"\t")
            result[tuple(part.decode() for part in key)] = text
    return result


def main():
    program, ppd = sys.argv[1:3]
    problems = []
    english = texts(program, ppd, "C")
    for lang, expected in EXPECTED.items():
        found = texts(program, ppd, lang)
        for key, text in expected.items():
            if found.get(key) != text.encode():
                shown = found.get(key, b"(missing)").decode(errors="replace")
                problems.append(f"{lang}: {' '.join(key)} is {shown!r}, expected {text!r}")
        for key, text in found.items():
            try:
                text.decode("utf-8")
            except UnicodeDecodeError:
                problems.append(f"{lang}: {' '.join(key)} is not UTF-8: {text!r}")
            if (lang != "C" and key[0] != "choice" and text == english.get(key)
                    and text.decode() not in SAME_EVERYWHERE):
                problems.append(f"{lang}: {' '.join(key)} is still English: {text.decode()!r}")
    for problem in problems:
        print("FAIL:", problem)
    if not problems:
        print("ok: the PPD's texts in English, German and Japanese")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
