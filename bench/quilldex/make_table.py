#!/usr/bin/env python3
"""Writes a dBASE III table of RECORDS records of 100 bytes for the benchmark.

Usage: make_table.py PATH RECORDS
Fields: NAME C(30), CITY C(20), AMOUNT N(12,2), BORN D(8), CODE C(20),
ACTIVE L(1), COUNT N(8): 99 bytes of fields and the deletion flag.
"""
import struct
import sys

FIELDS = [("NAME", "C", 30, 0), ("CITY", "C", 20, 0), ("AMOUNT", "N", 12, 2), ("BORN", "D", 8, 0),
          ("CODE", "C", 20, 0), ("ACTIVE", "L", 1, 0), ("COUNT", "N", 8, 0)]
RECORDS_PER_WRITE = 10000


def header(record_count):
    record_length = 1 + sum(width for _, _, width, _ in FIELDS)
    header_length = 32 + 32 * len(FIELDS) + 1
    head = struct.pack("<BBBBIHH20x", 3, 124, 1, 15, record_count, header_length, record_length)
    for name, kind, width, decimals in FIELDS:
        head += struct.pack("<11sc4xBB14x", name.encode(), kind.encode(), width, decimals)
    return head + b"\x0d"


def record(number):
    deleted = b"*" if number % 97 == 0 else b" "
    return (deleted + f"CUSTOMER {number:<21}".encode()[:30] + f"CITY {number % 1000:<15}".encode()[:20] +
            f"{number * 1.25:12.2f}".encode()[:12] + f"19{number % 100:02d}0{number % 9 + 1}1{number % 9}".encode() +
            f"CODE-{number:015d}".encode()[:20] + (b"T" if number % 2 else b"F") + f"{number % 99999999:8d}".encode())


def main():
    path, record_count = sys.argv[1], int(sys.argv[2])
    with open(path, "wb") as table:
        table.write(header(record_count))
        for start in range(1, record_count + 1, RECORDS_PER_WRITE):
            stop = min(start + RECORDS_PER_WRITE, record_count + 1)
            table.write(b"".join(record(number) for number in range(start, stop)))
        table.write(b"\x1a")


if __name__ == "__main__":
    main()
