#!/usr/bin/env python3
"""Writes a dBASE III table, as a real one looks, for the benchmark: RECORDS
records of one of three shapes, about 1 in 100 of them deleted.

Usage: make_table.py PATH RECORDS [PATH_OF_EMPTY_TABLE] [--shape SHAPE]
Shapes (memo when none is given):
  memo    100-byte records: NAME C(25), CITY C(20), AMOUNT N(12,2), BORN
          D(8), ACTIVE L(1), COUNT N(8), NOTES M(10), CODE C(15). One record
          in 20 has a memo in the .DBT beside the table.
  narrow  20-byte records: ID N(6), SHIPPED D(8), QTY N(4), OK L(1).
  wide    1024-byte records: TITLE C(60), three BODY C(250), NOTE C(100),
          AMOUNT N(12,2), PRICE N(10,2), QTY N(8), CREATED D(8), CHANGED
          D(8), ACTIVE L(1), PAID L(1), REF C(65).
Record lengths count the deletion flag. With a third argument, a table of
the same fields without records is written there too.
"""
import argparse
import os
import struct

MEMO_BLOCK = 512
RECORDS_PER_WRITE = 10000
WIDE_TEXT = ("The quick brown fox jumps over the lazy dog; pack my box with five dozen liquor jugs. " * 4)[:250]


def deletion_flag(number):
    return "*" if number % 101 == 0 else " "


def has_memo(number):
    return number % 20 == 0


def memo_block(number):
    return number // 20  # block 0 is the memo file's header


def date(number):
    return f"19{number % 100:02d}{number % 12 + 1:02d}{number % 28 + 1:02d}"


def memo_record(number):
    memo = f"{memo_block(number):10d}" if has_memo(number) else " " * 10
    return (deletion_flag(number) + f"CUSTOMER {number:<16}"[:25] + f"CITY {number % 1000:<15}"[:20] +
            f"{number * 1.25:12.2f}"[-12:] + date(number) + ("T" if number % 2 else "F") + f"{number % 99999999:8d}" +
            memo + f"CODE-{number:010d}"[:15])


def narrow_record(number):
    shipped = "        " if number % 50 == 0 else date(number)
    return deletion_flag(number) + f"{number % 1000000:6d}" + shipped + f"{number % 9999:4d}" + "TF"[number % 2]


def wide_record(number):
    tag = f"{number:010d} "
    return (deletion_flag(number) + f"Report {number:<53}"[:60] + (tag + WIDE_TEXT)[:250] + (WIDE_TEXT + tag)[-250:] +
            (tag * 25)[:250] + f"Note {number % 977:<95}"[:100] + f"{number * 1.25:12.2f}"[-12:] +
            f"{number % 100000 * 0.5:10.2f}"[-10:] + f"{number % 99999999:8d}" + date(number) + date(number + 7) +
            "TF"[number % 2] + "FT"[number % 3 == 0] + f"REF-{number:<61}"[:65])


SHAPES = {
    "memo": (0x83, [("NAME", "C", 25, 0), ("CITY", "C", 20, 0), ("AMOUNT", "N", 12, 2), ("BORN", "D", 8, 0),
                    ("ACTIVE", "L", 1, 0), ("COUNT", "N", 8, 0), ("NOTES", "M", 10, 0), ("CODE", "C", 15, 0)],
             memo_record),
    "narrow": (0x03, [("ID", "N", 6, 0), ("SHIPPED", "D", 8, 0), ("QTY", "N", 4, 0), ("OK", "L", 1, 0)],
               narrow_record),
    "wide": (0x03, [("TITLE", "C", 60, 0), ("BODY1", "C", 250, 0), ("BODY2", "C", 250, 0), ("BODY3", "C", 250, 0),
                    ("NOTE", "C", 100, 0), ("AMOUNT", "N", 12, 2), ("PRICE", "N", 10, 2), ("QTY", "N", 8, 0),
                    ("CREATED", "D", 8, 0), ("CHANGED", "D", 8, 0), ("ACTIVE", "L", 1, 0), ("PAID", "L", 1, 0),
                    ("REF", "C", 65, 0)],
             wide_record),
}


def header(version, fields, record_count):
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(width for _, _, width, _ in fields)
    head = struct.pack("<BBBBIHH20x", version, 124, 1, 15, record_count, header_length, record_length)
    for name, kind, width, decimals in fields:
        head += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, decimals)
    return head + b"\x0d"


def write_memos(path, record_count):
    with open(path, "wb") as memos:
        memos.write(struct.pack("<I", record_count // 20 + 1).ljust(MEMO_BLOCK, b"\0"))
        for number in range(20, record_count + 1, 20):
            text = f"Called on {number % 28 + 1} {number % 12 + 1}; wants a quote for {number % 500} units."
            memos.write((text.encode() + b"\x1a\x1a").ljust(MEMO_BLOCK, b"\0"))


def write_table(path, record_count, shape):
    version, fields, record = SHAPES[shape]
    record_length = 1 + sum(width for _, _, width, _ in fields)
    with open(path, "wb") as table:
        table.write(header(version, fields, record_count))
        for start in range(1, record_count + 1, RECORDS_PER_WRITE):
            stop = min(start + RECORDS_PER_WRITE, record_count + 1)
            block = "".join(record(number) for number in range(start, stop)).encode()
            assert len(block) == (stop - start) * record_length
            table.write(block)
        table.write(b"\x1a")
    if version == 0x83:
        write_memos(os.path.splitext(path)[0] + ".DBT", record_count)


def main():
    arguments = argparse.ArgumentParser(description="Writes a dBASE III table for the benchmark.")
    arguments.add_argument("path")
    arguments.add_argument("records", type=int)
    arguments.add_argument("empty_path", nargs="?")
    arguments.add_argument("--shape", choices=sorted(SHAPES), default="memo")
    options = arguments.parse_args()
    write_table(options.path, options.records, options.shape)
    if options.empty_path:
        write_table(options.empty_path, 0, options.shape)


if __name__ == "__main__":
    main()
