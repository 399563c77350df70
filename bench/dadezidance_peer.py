#!/usr/bin/env python3
"""What a user might write instead of a dadezidance: every whole-word,
case-insensitive occurrence of WORD in the texts, printed as the host's
`lines all` prints a line: text number, word number (blank-separated words
from the text's start), left context, hit and right context, tab-separated,
each context at most 40 characters with runs of blanks and controls shown as
one space. The texts are read a line at a time (UTF-8, or UTF-16 with its
mark), the context reaching into the lines before and after.

    bench/dadezidance_peer.py WORD FILE...
"""
import re
import sys

CONTEXT = 40
BLANKS = re.compile(r"[\x00-\x20]+")


def encoding_of(name: str) -> str:
    with open(name, "rb") as f:
        head = f.read(2)
    return "utf-16" if head in (b"\xff\xfe", b"\xfe\xff") else "utf-8-sig"


def main() -> int:
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    word = re.compile(r"\b" + re.escape(sys.argv[1]) + r"\b", re.IGNORECASE)
    write = sys.stdout.write
    for number, name in enumerate(sys.argv[2:], start=1):
        words = 0
        before = ""
        with open(name, encoding=encoding_of(name), newline="") as f:
            lines = iter(f)
            line = next(lines, None)
            while line is not None:
                after = next(lines, None)
                following = after or ""
                counted = 0
                for m in word.finditer(line):
                    start, end = m.span()
                    words += len(line[counted:start].split()) + 1
                    counted = end
                    left = BLANKS.sub(" ", (before + line[:start])[-2 * CONTEXT:])[-CONTEXT:].lstrip(" ")
                    right = BLANKS.sub(" ", (line[end:] + following)[:2 * CONTEXT])[:CONTEXT].rstrip(" ")
                    write(f"{number}\t{words}\t{left}\t{m.group()}\t{right}\n")
                words += len(line[counted:].split())
                before = line[-2 * CONTEXT:]
                line = after
    return 0


if __name__ == "__main__":
    sys.exit(main())
