#!/usr/bin/env python3
"""Key words of a study count list against a reference count list by
log-likelihood (Dunning's G2, as Rayson and Garside compute it): the peer of
the host's key words from two saved word lists in bench/host_wordlist.sh.

    loglikelihood.py STUDY REFERENCE

Each list is tab-separated, a word, its frequency and the number of texts it
is in on each line (further columns are ignored), as `cv7host ... words all
freq` prints it. The running words of a list are the sum of its frequencies.

It keeps the rows the host keeps under the default key-word settings, with
the host's single-precision statistics, so that both do the same work and
print the same rows:
  min. keywords frequency=3   the least study frequency (2 below 600 running
                              words)
  min. keywords percent of texts=5
                              the least texts of a word, in per cent of the
                              study list's texts (its largest texts count)
  max. p value=0.0000001      the largest p value, erfc(sqrt(LL / 2))
  min. log ratio=1.5, min. BIC score=2.5
                              the least log ratio (binary log of the ratio of
                              relative frequencies, 0.5 for an absent word)
                              and BIC score (LL - ln N) of a positive key word
  exclude negative KWs=NO     words less frequent in the study list stay, with
                              a negative keyness
  max. keywords=500           the rows of highest keyness stay
Prints them highest keyness first, equal keyness in the study list's order
of its words: word, keyness, study and reference frequency.
"""
import math
import struct
import sys

MIN_FREQ, MIN_TEXTS_PERCENT, MAX_P = 3, 5.0, 0.0000001
MIN_LOG_RATIO, MIN_BIC, MAX_WANTED = 1.5, 2.5, 500
FEW_RUNNING_WORDS = 600

_single = struct.Struct("f")


def single(x):
    """x rounded to single precision, as the host keeps its statistics."""
    return _single.unpack(_single.pack(x))[0]


def counts(path):
    """The frequency and texts count of each word, in the list's order."""
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 2:
                continue
            try:
                freq = int(fields[1])
                texts = int(fields[2]) if len(fields) > 2 else 1
            except ValueError:
                continue
            f0, t0 = out.get(fields[0], (0, 0))
            out[fields[0]] = (f0 + freq, max(t0, texts))
    return out


def main():
    study, reference = counts(sys.argv[1]), counts(sys.argv[2])
    c = sum(f for f, _ in study.values())
    d = sum(f for f, _ in reference.values())
    if c <= 0 or d <= 0:
        return
    min_freq = 2 if c < FEW_RUNNING_WORDS and MIN_FREQ > 2 else MIN_FREQ
    n_texts = max((t for _, t in study.values()), default=0)
    min_texts = math.trunc(n_texts * (single(MIN_TEXTS_PERCENT) / 100.0))
    max_p = single(MAX_P)
    n = c + d
    log_n = math.log(n)
    rows = []
    for order, (word, (a, texts)) in enumerate(study.items()):
        if texts < min_texts or a < min_freq:
            continue
        b = reference.get(word, (0, 0))[0]
        both = a + b
        e1 = c * both / n
        e2 = d * both / n
        g2 = max(2.0 * ((a * math.log(a / e1) if a else 0.0) + (b * math.log(b / e2) if b else 0.0)), 0.0)
        negative = a * d < b * c
        ll = single(-g2 if negative else g2)
        if math.erfc(math.sqrt(abs(ll) / 2)) > max_p:
            continue
        if not negative:
            log_ratio = single(math.log2(((a if a else 0.5) / c) / ((b if b else 0.5) / d)))
            if log_ratio < MIN_LOG_RATIO or single(g2 - log_n) < MIN_BIC:
                continue
        rows.append((-ll, order, word, a, b))
    rows.sort()
    out = sys.stdout
    for negated, _, word, a, b in rows[:MAX_WANTED]:
        out.write(f"{word}\t{-negated:.2f}\t{a}\t{b}\n")


if __name__ == "__main__":
    main()
