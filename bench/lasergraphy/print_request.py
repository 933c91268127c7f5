#!/usr/bin/env python3
"""Sends one print-screen request to a resident lasergraphy and waits for
its page, printing the milliseconds from the request to the last byte.

  print_request.py SOCKET PRINTER_FILE text|graphics
"""

import os
import socket
import struct
import sys
import time

PAGE_BYTES = {"text": 2051, "graphics": 236108}


def request(kind):
    area = bytearray(256)
    struct.pack_into("<H", area, 0x08, 0x378)  # first parallel port
    struct.pack_into("<H", area, 0x4A, 80)
    if kind == "text":
        area[0x49] = 3
        area[0x84] = 24
        cells = bytes((0x41 + index % 26, 0x07)[index % 2] for index in range(4000))
        memory, plane = bytes(0x8000) + cells, b""
    else:
        area[0x49] = 16  # 640 x 350, 16 colours
        memory, plane = b"", bytes((index * 7) % 256 for index in range(80 * 350))
    header = b"LGPS" + struct.pack("<HH", 1, 0) + bytes(area)
    return header + struct.pack("<II", len(memory), len(plane)) + memory + plane * 4


def main(socket_path, printer_path, kind):
    before = os.path.getsize(printer_path) if os.path.exists(printer_path) else 0
    wanted = before + PAGE_BYTES[kind]
    started = time.monotonic()
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(socket_path)
        connection.sendall(request(kind))
        connection.shutdown(socket.SHUT_WR)
    while not os.path.exists(printer_path) or os.path.getsize(printer_path) < wanted:
        if time.monotonic() - started > 60:
            sys.exit("the page did not arrive within 60 s")
        time.sleep(0.0005)
    print("%.1f" % ((time.monotonic() - started) * 1000))


if __name__ == "__main__":
    main(*sys.argv[1:])
