#!/usr/bin/env python3
"""Seeds of api_sequence_fuzzer: call sequences a host makes, written in the
target's input form (one byte choosing the call, then its argument bytes in
the order the target reads them; a file written from the input is two bytes
of length, little-endian, and the bytes). Files handed to the loaders come from tests/fixtures.

    fuzz/make_api_sequence_seeds.py build/fuzz/seeds/api_sequence_fuzzer
"""
import pathlib
import struct
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FIXTURES = ROOT / "tests" / "fixtures"

# The calls' numbers in api_sequence_fuzzer.cpp (OneCall).
SETUP, TOOL, YIELD, SHOW, POSITION, ADD_FILE, ADD_ALL, FILE_ROW, FREE_FILES = range(9)
SETUP_WORDS, CLEAR_WORDS, ADD_WORD, LOAD_WORDS, WORDLIST, WORD_ROW, SAVE_WORDS = range(9, 16)
INDEX, WINDOW, WORD_NAMES, FREE_WORDS, COLLOCATES, COLLOC_ROW = range(16, 22)
DADEZIDANCE, CONC_ROW, CONC_COUNT, HITS, SAVE_CONC, CONC_NAME, FREE_CONC = range(22, 29)
KEYWORDS, KEY_ROW, SAVE_KEYS, KEY_NAMES, FREE_KEYS, STOP, TEXT = range(29, 36)

WORDLIST_TOOL, DADEZIDANCE_TOOL, KEYWORDS_TOOL = 0, 1, 2
# FileToLoad choices.
FROM_INPUT, SAVED, TEXT_A, MISSING, NO_NAME, FOLDER = range(6)
# NameToSave choices, and the saved names FileToLoad's SAVED picks.
OUT_R, OUT_NEW_SUB, OUT_INDEX, NONE, OUT_FOLDER = range(5)
SAVED_LST, SAVED_TXT, SAVED_KWS, SAVED_CNC = range(4)


def blob(data: bytes) -> bytes:
    data = data[:4096]
    return struct.pack("<H", len(data)) + data


def texts(*letters: str) -> bytes:
    """AddAFileToProcess of texts a..d (a choice byte not divisible by 3)."""
    pick = {"a": 4, "b": 1, "c": 2, "d": 7}
    return b"".join(bytes([ADD_FILE, pick[x]]) for x in letters)


def word_list(tool: int = WORDLIST_TOOL) -> bytes:
    return bytes([TOOL, tool]) + texts("a", "b", "c", "d") + bytes([WORDLIST, 0])


def search_word(word_index: int) -> bytes:
    return bytes([ADD_WORD, word_index, 0])


def seeds() -> dict:
    lst = (FIXTURES / "roundtrip" / "wordlist_kwlist_stats_tokenlimit_min.lst").read_bytes()
    ini = (FIXTURES / "roundtrip" / "settings_colour_unknown_name.ini").read_bytes()
    text = (FIXTURES / "api" / "brown_a_utf8.txt").read_bytes()
    out = {}
    out["wordlist"] = (word_list() + bytes([WORD_ROW, 0, 1, WORD_ROW, 1, 3, SAVE_WORDS, OUT_R, 0,
                                            SAVE_WORDS, OUT_NEW_SUB, 1, WORD_NAMES, FREE_WORDS, WORD_ROW, 0, 0]))
    out["per_text"] = bytes([TOOL, WORDLIST_TOOL, ADD_ALL, 0, WORDLIST, 5, WORD_ROW, 0, 2, WORD_NAMES])
    out["keywords"] = (word_list() + bytes([SAVE_WORDS, OUT_R, 0, KEYWORDS, 0, 0, SAVED, SAVED_LST, FROM_INPUT])
                       + blob(lst) + bytes([KEY_ROW, 1, KEY_ROW, 0, SAVE_KEYS, OUT_R, 0, SAVE_KEYS, OUT_R, 1,
                                            KEY_NAMES, FREE_KEYS]))
    out["dadezidance"] = (bytes([TOOL, DADEZIDANCE_TOOL]) + texts("a", "b", "c")
                          + bytes([SETUP_WORDS, 0, 0x20]) + search_word(1) + search_word(3)
                          + bytes([DADEZIDANCE, 0, 0, CONC_ROW, 1, CONC_ROW, 0, SAVE_CONC, OUT_R, 0,
                                   CONC_NAME, CONC_COUNT, 200, CONC_ROW, 150, HITS, OUT_R, 3, 2, 1, FREE_CONC]))
    out["search_file"] = (bytes([TOOL, DADEZIDANCE_TOOL]) + texts("a", "b", "d")
                          + bytes([LOAD_WORDS, FROM_INPUT]) + blob(b"cat\r\ndog\r\n*at\r\n") + bytes([5])
                          + bytes([DADEZIDANCE, 0, 0, CONC_ROW, 2, SAVE_CONC, OUT_R, 1]))
    out["settings"] = (bytes([SETUP, 36]) + blob(ini) + word_list() + bytes([WORD_ROW, 0, 1]))
    out["collocates"] = (word_list() + bytes([SAVE_WORDS, OUT_R, 0, COLLOCATES, OUT_R, SAVED, SAVED_LST, 1,
                                             COLLOC_ROW, 1, COLLOC_ROW, 2]))
    out["index"] = word_list() + bytes([INDEX, OUT_INDEX, WINDOW, OUT_INDEX, WORD_NAMES])
    out["stopped"] = (bytes([YIELD, 3, 1, SHOW, 1, POSITION, 1, TOOL, WORDLIST_TOOL, ADD_ALL, 0,
                             FILE_ROW, 1, WORDLIST, 0, WORD_ROW, 0, 1, STOP, WORDLIST, 0]))
    out["own_text"] = (bytes([TEXT]) + blob(text) + bytes([TOOL, WORDLIST_TOOL, ADD_FILE, 0, FROM_INPUT])
                       + blob(text) + bytes([ADD_ALL, 0, WORDLIST, 0, WORD_ROW, 1, 4, FREE_FILES]))
    return out


def main() -> None:
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "build/fuzz/seeds/api_sequence_fuzzer")
    folder.mkdir(parents=True, exist_ok=True)
    for name, data in seeds().items():
        (folder / f"{name}.seq").write_bytes(data)


if __name__ == "__main__":
    main()
