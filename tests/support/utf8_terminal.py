#!/usr/bin/python3
"""The screen a UTF-8 terminal shows for the bytes in FILE, rendered by the
terminal emulator pyte: one line a row, 80 columns by 25 rows, trailing
blanks removed. The tests use it to see what a UTF-8 caller sees."""

import sys

import pyte


def main() -> int:
    if len(sys.argv) != 2:
        print("usage: utf8_terminal.py FILE", file=sys.stderr)
        return 2
    screen = pyte.Screen(80, 25)
    stream = pyte.ByteStream(screen)
    with open(sys.argv[1], "rb") as f:
        stream.feed(f.read())
    for row in screen.display:
        print(row.rstrip())
    return 0


if __name__ == "__main__":
    sys.exit(main())
