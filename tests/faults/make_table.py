"""Writes a dBASE III table of numbered people and the .PRN file that the
converter makes of it:  make_table.py TABLE PRN RECORDS"""

import struct
import sys


def main(table_path, prn_path, record_count):
    fields = [(b"NAME", b"C", 10), (b"AGE", b"N", 3)]
    header_length = 32 + 32 * len(fields) + 1
    record_length = 1 + sum(width for _, _, width in fields)
    header = struct.pack("<BBBBiHH", 3, 94, 6, 15, record_count, header_length, record_length) + bytes(20)
    for name, kind, width in fields:
        header += name.ljust(11, b"\0") + kind + bytes(4) + bytes((width, 0)) + bytes(14)
    records = []
    lines = []
    for number in range(1, record_count + 1):
        flag = b"*" if number % 10 == 0 else b" "
        name = b"PERSON%04d" % (number % 10000)
        age = b"%3d" % (number % 100)
        records.append(flag + name + age)
        # NAME is wider than its name: one blank; AGE is as wide as its name: one blank.
        lines.append(flag + name + b" " + age + b" \r\n")
    with open(table_path, "wb") as table:
        table.write(header + b"\r" + b"".join(records) + b"\x1a")
    with open(prn_path, "wb") as prn:
        prn.write(b"".join(lines))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], int(sys.argv[3]))
