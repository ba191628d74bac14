#!/usr/bin/env python3
"""Writes unicode_tables.cpp: identifier classes, escape_debug's escaped set
and the data for NFC normalisation, all from one pinned version of the
Unicode Character Database: the files of Debian's `unicode-data` package in
/usr/share/unicode (another folder with --ucd). Data of another version is
refused, so that regenerating gives the same file on every machine; moving to
a new version is a change of UNICODE_VERSION here.

    python3 core/source/gen_unicode_tables.py           rewrite the file
    python3 core/source/gen_unicode_tables.py --check   fail if it would change
"""
import argparse
import os
import re
import sys

UNICODE_VERSION = "15.0.0"
DEFAULT_UCD = "/usr/share/unicode"
HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "unicode_tables.cpp")
MAX = 0x110000
HANGUL_SYLLABLES = range(0xAC00, 0xD7A4)

# General categories that `char::escape_debug` writes as `\u{..}`: separators,
# controls, format characters, surrogates, private use and unassigned code
# points; the space stays. Grapheme extenders are escaped as well.
ESCAPED_CATEGORIES = {"Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"}
# Characters escape_debug writes with a backslash of their own (`\0`, `\t`,
# `\n`, `\r`), not as `\u{..}`.
SHORT_ESCAPES = {0x0, 0x9, 0xA, 0xD}


def ucd_lines(ucd, name):
    """The data lines of a UCD file as lists of fields, comments dropped."""
    path = os.path.join(ucd, name)
    with open(path, encoding="utf-8") as f:
        text = f.read()
    match = re.match(r"# %s-(\d+\.\d+\.\d+)\.txt" % re.escape(name[:-4]), text)
    if name != "UnicodeData.txt" and (not match or match.group(1) != UNICODE_VERSION):
        sys.exit("%s: not Unicode %s (found %s)" % (path, UNICODE_VERSION, match and match.group(1)))
    for line in text.splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            yield [field.strip() for field in line.split(";")]


def code_points(field):
    """`0041` or `0041..005A` as a range."""
    lo, _, hi = field.partition("..")
    return range(int(lo, 16), int(hi or lo, 16) + 1)


def property_set(ucd, name, prop):
    found = set()
    for fields in ucd_lines(ucd, name):
        if fields[1] == prop:
            found.update(code_points(fields[0]))
    return found


def unicode_data(ucd):
    """Per code point: (general category, combining class, decomposition
    field); a `<..., First>` / `<..., Last>` pair stands for its whole range."""
    rows, first = {}, None
    for fields in ucd_lines(ucd, "UnicodeData.txt"):
        cp, name = int(fields[0], 16), fields[1]
        row = (fields[2], int(fields[3]), fields[5])
        if name.endswith(", First>"):
            first = cp
            continue
        for c in range(first if name.endswith(", Last>") else cp, cp + 1):
            rows[c] = row
    return rows


def ranges(members):
    out = []
    for cp in sorted(members):
        if out and out[-1][1] == cp - 1:
            out[-1][1] = cp
        else:
            out.append([cp, cp])
    return out


def check_version(ucd):
    with open(os.path.join(ucd, "ReadMe.txt"), encoding="utf-8") as f:
        if "Version %s of the Unicode Standard" % UNICODE_VERSION not in f.read():
            sys.exit("%s: not the Unicode Character Database %s" % (ucd, UNICODE_VERSION))


def tables(ucd):
    check_version(ucd)
    data = unicode_data(ucd)
    category = lambda cp: data[cp][0] if cp in data else "Cn"
    xid_start = property_set(ucd, "DerivedCoreProperties.txt", "XID_Start")
    xid_continue = property_set(ucd, "DerivedCoreProperties.txt", "XID_Continue")
    extend = property_set(ucd, "DerivedCoreProperties.txt", "Grapheme_Extend")
    excluded = property_set(ucd, "DerivedNormalizationProps.txt", "Full_Composition_Exclusion")

    escaped = {cp for cp in range(MAX) if cp not in SHORT_ESCAPES and cp != 0x20
               and (cp in extend or category(cp) in ESCAPED_CATEGORIES)}
    escaped -= set(range(0xD800, 0xE000))  # not chars

    ccc = []
    for cp in sorted(data):
        k = data[cp][1]
        if not k:
            continue
        if ccc and ccc[-1][1] == cp - 1 and ccc[-1][2] == k:
            ccc[-1][1] = cp
        else:
            ccc.append([cp, cp, k])

    def canonical(cp):
        field = data[cp][2] if cp in data else ""
        return None if not field or field.startswith("<") else [int(x, 16) for x in field.split()]

    def full(cp):
        parts = canonical(cp)
        return [cp] if parts is None else [x for part in parts for x in full(part)]

    decomp, pool, compose = [], [], []
    for cp in sorted(data):
        parts = canonical(cp)
        if parts is None or cp in HANGUL_SYLLABLES:
            continue
        whole = full(cp)
        decomp.append((cp, len(pool), len(whole)))
        pool.extend(whole)
        if len(parts) == 2 and cp not in excluded:
            compose.append((parts[0], parts[1], cp))
    compose.sort()
    return {
        "xid_start": ranges(xid_start), "xid_continue": ranges(xid_continue), "escaped": ranges(escaped),
        "ccc": ccc, "decomp": decomp, "pool": pool, "compose": compose,
    }


def source_text(t):
    def table(name, rows, fmt):
        lines = ["const %s[] = {" % name]
        for i in range(0, len(rows), 4):
            lines.append("    " + " ".join(fmt(r) for r in rows[i:i + 4]))
        lines.append("};")
        return "\n".join(lines)

    hx = lambda v: "0x%X" % v
    code_range = lambda r: "{%s, %s}," % (hx(r[0]), hx(r[1]))
    out = [
        "// Generated by gen_unicode_tables.py from the Unicode Character Database %s" % UNICODE_VERSION,
        "// (Debian's unicode-data): identifiers, escape_debug's escaped set and NFC. Do not edit.",
        '#include "source/unicode_tables.h"',
        "",
        "// clang-format off",
        "namespace tether::unicode {",
        "",
        table("CodeRange kXidStart", t["xid_start"], code_range),
        table("CodeRange kXidContinue", t["xid_continue"], code_range),
        table("CodeRange kEscaped", t["escaped"], code_range),
        table("ClassRange kCombiningClass", t["ccc"], lambda r: "{%s, %s, %d}," % (hx(r[0]), hx(r[1]), r[2])),
        table("Decomposition kDecomposition", t["decomp"], lambda r: "{%s, %d, %d}," % (hx(r[0]), r[1], r[2])),
        table("char32_t kDecompositionPool", t["pool"], lambda v: "%s," % hx(v)),
        table("Composition kComposition", t["compose"], lambda r: "{%s, %s, %s}," % tuple(map(hx, r))),
        "",
        "const Tables kTables = {",
        "    {kXidStart, std::size(kXidStart)},",
        "    {kXidContinue, std::size(kXidContinue)},",
        "    {kEscaped, std::size(kEscaped)},",
        "    {kCombiningClass, std::size(kCombiningClass)},",
        "    {kDecomposition, std::size(kDecomposition)},",
        "    kDecompositionPool,",
        "    {kComposition, std::size(kComposition)},",
        "};",
        "",
        "}  // namespace tether::unicode",
        "",
    ]
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--ucd", default=DEFAULT_UCD, help="folder of the UCD files (%(default)s)")
    parser.add_argument("--check", action="store_true", help="fail if the file would change")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.ucd, "UnicodeData.txt")):
        sys.exit("%s: no UnicodeData.txt; on Debian: apt-get install unicode-data" % args.ucd)
    text = source_text(tables(args.ucd))
    if args.check:
        with open(OUTPUT, encoding="utf-8") as f:
            if f.read() != text:
                sys.exit("%s is not what gen_unicode_tables.py makes of Unicode %s: run it and commit the result"
                         % (os.path.relpath(OUTPUT), UNICODE_VERSION))
        return 0
    with open(OUTPUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
