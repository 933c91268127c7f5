#!/usr/bin/env python3
"""Sends print-screen requests, good and bad, to a resident lasergraphy.

  request_client.py SOCKET KIND [LETTER]   sends one request of the kind
  request_client.py page LETTER            writes the page that a good
                                           request of LETTER prints

Kinds: good (a monochrome text screen of LETTER, "G" unless given), empty,
garbage, wrong-magic, wrong-version, truncated, length-mismatch, oversized,
slow (half a request, then nothing for longer than the handler waits).

Prints "taken" when the handler closed the connection after the request,
"refused" when the connection was broken off or could not be made.
"""

import socket
import struct
import sys
import time

COLUMNS = 80
ROWS = 25
HEADER_BYTES = 272
LARGEST_REQUEST_BYTES = HEADER_BYTES + 5 * 65536
SLOW_SECONDS = 3  # the handler waits at most 2 s for a whole request


def bios_data_area():
    area = bytearray(256)
    struct.pack_into("<H", area, 0x08, 0x378)  # first parallel port
    area[0x49] = 7                              # monochrome text
    struct.pack_into("<H", area, 0x4A, COLUMNS)
    area[0x84] = ROWS - 1
    return bytes(area)


def good_request(letter):
    cells = (letter.encode("ascii") + b"\x07") * (COLUMNS * ROWS)
    return b"LGPS" + struct.pack("<HH", 1, 0) + bios_data_area() + struct.pack("<II", len(cells), 0) + cells


def page(letter):
    row = letter.encode("ascii") * COLUMNS + b"\r\n"
    return row * ROWS + b"\x0c"


def bad_request(kind):
    good = good_request("B")
    if kind == "empty":
        return b""
    if kind == "garbage":
        return bytes((index * 37 + 11) % 256 for index in range(5000))
    if kind == "wrong-magic":
        return b"LGPX" + good[4:]
    if kind == "wrong-version":
        return good[:4] + struct.pack("<H", 2) + good[6:]
    if kind == "truncated":
        return good[: len(good) // 2]
    if kind == "length-mismatch":
        return good + b"\x00" * 16
    if kind == "oversized":
        return good[:HEADER_BYTES] + b"\x00" * LARGEST_REQUEST_BYTES
    sys.exit("unknown kind: " + kind)


def send(socket_path, request, pause_after=None):
    try:
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
            connection.connect(socket_path)
            connection.sendall(request)
            if pause_after is not None:
                time.sleep(pause_after)
                connection.sendall(request)
            connection.shutdown(socket.SHUT_WR)
            connection.settimeout(10)
            connection.recv(1)  # the handler closes the connection when it is done with it
    except OSError as error:
        print("refused (%s)" % error.strerror)
        return
    print("taken")


def main(arguments):
    if arguments[0] == "page":
        sys.stdout.buffer.write(page(arguments[1]))
        return
    socket_path, kind = arguments[0], arguments[1]
    if kind == "good":
        send(socket_path, good_request(arguments[2] if len(arguments) > 2 else "G"))
    elif kind == "slow":
        whole = good_request("S")
        send(socket_path, whole[: len(whole) // 2], pause_after=SLOW_SECONDS)
    else:
        send(socket_path, bad_request(kind))


if __name__ == "__main__":
    main(sys.argv[1:])
