#!/usr/bin/env python3
"""Writes a dBASE III table with a memo file, as a real one looks, for the
benchmark: RECORDS records of 100 bytes, about 1 in 100 of them deleted.

Usage: make_table.py PATH RECORDS [PATH_OF_EMPTY_TABLE]
Fields: NAME C(25), CITY C(20), AMOUNT N(12,2), BORN D(8), ACTIVE L(1),
COUNT N(8), NOTES M(10), CODE C(15): 99 bytes of fields and the deletion
flag. One record in 20 has a memo in the .DBT beside the table. With a third
argument, a table of the same fields without records is written there too.
"""
import os
import struct
import sys

FIELDS = [("NAME", "C", 25, 0), ("CITY", "C", 20, 0), ("AMOUNT", "N", 12, 2), ("BORN", "D", 8, 0),
          ("ACTIVE", "L", 1, 0), ("COUNT", "N", 8, 0), ("NOTES", "M", 10, 0), ("CODE", "C", 15, 0)]
RECORD_LENGTH = 1 + sum(width for _, _, width, _ in FIELDS)
MEMO_BLOCK = 512
RECORDS_PER_WRITE = 10000


def header(record_count):
    header_length = 32 + 32 * len(FIELDS) + 1
    head = struct.pack("<BBBBIHH20x", 0x83, 124, 1, 15, record_count, header_length, RECORD_LENGTH)
    for name, kind, width, decimals in FIELDS:
        head += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, decimals)
    return head + b"\x0d"


def has_memo(number):
    return number % 20 == 0


def memo_block(number):
    return number // 20  # block 0 is the memo file's header


def record(number):
    deleted = b"*" if number % 101 == 0 else b" "
    memo = f"{memo_block(number):10d}".encode() if has_memo(number) else b" " * 10
    fields = (f"CUSTOMER {number:<16}"[:25] + f"CITY {number % 1000:<15}"[:20] + f"{number * 1.25:12.2f}"[-12:] +
              f"19{number % 100:02d}{number % 12 + 1:02d}{number % 28 + 1:02d}" + ("T" if number % 2 else "F") +
              f"{number % 99999999:8d}").encode() + memo + f"CODE-{number:010d}"[:15].encode()
    return deleted + fields


def write_memos(path, record_count):
    with open(path, "wb") as memos:
        memos.write(struct.pack("<I", record_count // 20 + 1).ljust(MEMO_BLOCK, b"\0"))
        for number in range(20, record_count + 1, 20):
            text = f"Called on {number % 28 + 1} {number % 12 + 1}; wants a quote for {number % 500} units."
            memos.write((text.encode() + b"\x1a\x1a").ljust(MEMO_BLOCK, b"\0"))


def write_table(path, record_count):
    with open(path, "wb") as table:
        table.write(header(record_count))
        for start in range(1, record_count + 1, RECORDS_PER_WRITE):
            stop = min(start + RECORDS_PER_WRITE, record_count + 1)
            table.write(b"".join(record(number) for number in range(start, stop)))
        table.write(b"\x1a")
    write_memos(os.path.splitext(path)[0] + ".DBT", record_count)


def main():
    write_table(sys.argv[1], int(sys.argv[2]))
    if len(sys.argv) > 3:
        write_table(sys.argv[3], 0)


if __name__ == "__main__":
    main()
