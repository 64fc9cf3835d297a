#!/usr/bin/env python3
"""Writes the character table source: one entry per UnicodeData line of a character assigned by
Unicode 10.0 (ages from DerivedAge), ranges closed at the last code point they held in 10.0."""
import re
import sys

CATEGORIES = ["Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
              "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co"]


def old_enough(age):
    major, minor = (int(x) for x in age.split("."))
    return (major, minor) <= (10, 0)


def main(data_path, age_path, out_path):
    assigned = set()
    with open(age_path, encoding="utf-8") as f:
        for line in f:
            m = re.match(r"([0-9A-F]+)(?:\.\.([0-9A-F]+))?\s*;\s*([0-9.]+)", line)
            if m and old_enough(m.group(3)):
                first = int(m.group(1), 16)
                last = int(m.group(2) or m.group(1), 16)
                assigned.update(range(first, last + 1))

    rows = []
    range_first = None
    with open(data_path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split(";")
            if len(fields) < 15:
                continue
            cp = int(fields[0], 16)
            name = fields[1]
            if name.endswith(", Last>"):
                if range_first is None:
                    continue
                end = range_first
                while end + 1 <= cp and end + 1 in assigned:
                    end += 1
                cp = end
                range_first = None
            elif cp not in assigned:
                continue
            elif name.endswith(", First>"):
                range_first = cp
            upper = int(fields[12], 16) if fields[12] else cp
            lower = int(fields[13], 16) if fields[13] else cp
            category = CATEGORIES.index(fields[2]) + 1 if fields[2] in CATEGORIES else 0
            rows.append((cp, lower, upper, category))

    with open(out_path, "w", encoding="utf-8") as out:
        out.write("// Generated from UnicodeData.txt and DerivedAge.txt; do not edit.\n")
        out.write('#include "zqcore/coretext.h"\n\nnamespace Core\n{\nconst CharInfo kCharTable[] = {\n')
        for r in rows:
            out.write("    { 0x%X, 0x%X, 0x%X, %d },\n" % r)
        out.write("};\nconst uint32_t kCharTableSize = %d;\n} // namespace Core\n" % len(rows))


if __name__ == "__main__":
    main(*sys.argv[1:4])
