#!/usr/bin/env python3
"""Sends print-screen requests to a resident lasergraphy and checks its pages.

  print_request_client.py send-text SOCKET        a mode 3 screen of 80 x 25
  print_request_client.py send-malformed SOCKET   a request with a wrong magic
  print_request_client.py check-pages FILE COUNT  FILE holds COUNT pages of it
  print_request_client.py check-screen FILE SCREEN  FILE holds one text page
                                                   whose rows are those of
                                                   SCREEN, a capture of the
                                                   terminal
"""

import socket
import struct
import sys

COLUMNS = 80
ROWS = 25
PAGE_BYTES = ROWS * (COLUMNS + 2) + 1
COLOUR_TEXT_OFFSET = 0x8000  # 0xB800:0 within the memory from 0xB000


def screen_rows():
    rows = []
    for row in range(ROWS):
        text = "Row %02d of the screen: " % row
        text += "".join(chr(ord("a") + (row + column) % 26) for column in range(COLUMNS))
        rows.append(text[:COLUMNS].encode("ascii"))
    return rows


def bios_data_area():
    area = bytearray(256)
    struct.pack_into("<H", area, 0x08, 0x378)  # first parallel port
    area[0x49] = 3                              # video mode
    struct.pack_into("<H", area, 0x4A, COLUMNS)
    struct.pack_into("<H", area, 0x4E, 0)       # page offset
    area[0x84] = ROWS - 1
    return bytes(area)


def text_request(magic=b"LGPS"):
    cells = bytearray()
    for row in screen_rows():
        for character in row:
            cells += bytes((character, 0x07))
    text_memory = bytes(COLOUR_TEXT_OFFSET) + bytes(cells)
    assert len(cells) == 4000
    header = magic + struct.pack("<HH", 1, 0) + bios_data_area()
    return header + struct.pack("<II", len(text_memory), 0) + text_memory


def send(socket_path, request):
    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as connection:
        connection.connect(socket_path)
        connection.sendall(request)
        connection.shutdown(socket.SHUT_WR)
        connection.recv(1)  # the handler closes the connection when it has the request


def expected_page():
    return b"".join(row + b"\r\n" for row in screen_rows()) + b"\x0c"


def check_pages(path, count):
    with open(path, "rb") as printed:
        data = printed.read()
    page = expected_page()
    assert len(page) == PAGE_BYTES
    if data != page * count:
        sys.exit("%s: %d bytes, not %d pages of the screen's rows" % (path, len(data), count))


def printed_rows(page):
    """The rows of a text page as the terminal shows them."""
    if len(page) != PAGE_BYTES or not page.endswith(b"\r\n\x0c"):
        sys.exit("%d bytes, not a text page of %d" % (len(page), PAGE_BYTES))
    rows = page[:-3].split(b"\r\n")
    return [row.replace(b"\0", b" ").decode("cp437").rstrip() for row in rows]


def check_screen(path, capture_path):
    with open(path, "rb") as printed:
        rows = printed_rows(printed.read())
    with open(capture_path, encoding="utf-8") as capture:
        shown = [line.rstrip() for line in capture.read().split("\n")[:ROWS]]
    shown += [""] * (ROWS - len(shown))
    for number, (printed_row, shown_row) in enumerate(zip(rows, shown)):
        if printed_row != shown_row:
            sys.exit("row %d printed %r but the screen shows %r" % (number, printed_row, shown_row))


def main(arguments):
    command = arguments[0]
    if command == "send-text":
        send(arguments[1], text_request())
    elif command == "send-malformed":
        send(arguments[1], text_request(magic=b"LGPX"))
    elif command == "check-pages":
        check_pages(arguments[1], int(arguments[2]))
    elif command == "check-screen":
        check_screen(arguments[1], arguments[2])
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main(sys.argv[1:])
