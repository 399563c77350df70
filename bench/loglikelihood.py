#!/usr/bin/env python3
"""Key words of a study count list against a reference count list by
log-likelihood (Dunning's G2, as Rayson and Garside compute it): the peer of
the host's key words from two saved word lists in bench/host_wordlist.sh.

    loglikelihood.py STUDY REFERENCE [MIN_LL]

Each list is tab-separated, a word and its frequency on each line (further
columns are ignored), as `cv7host ... words all freq` prints it. Prints the
words more frequent in the study list whose log-likelihood is at least MIN_LL
(default 6.63, p < 0.01), highest first: word, LL, study and reference
frequency.
"""
import math
import sys


def counts(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 2:
                continue
            try:
                out[fields[0]] = out.get(fields[0], 0) + int(fields[1])
            except ValueError:
                continue
    return out


def main():
    study, reference = counts(sys.argv[1]), counts(sys.argv[2])
    minimum = float(sys.argv[3]) if len(sys.argv) > 3 else 6.63
    c, d = sum(study.values()), sum(reference.values())
    rows = []
    for word, a in study.items():
        b = reference.get(word, 0)
        if a * d <= b * c:
            continue  # not more frequent in the study list
        e1 = c * (a + b) / (c + d)
        e2 = d * (a + b) / (c + d)
        ll = 2 * (a * math.log(a / e1) + (b * math.log(b / e2) if b else 0))
        if ll >= minimum:
            rows.append((ll, word, a, b))
    rows.sort(reverse=True)
    out = sys.stdout
    for ll, word, a, b in rows:
        out.write(f"{word}\t{ll:.2f}\t{a}\t{b}\n")


if __name__ == "__main__":
    main()
