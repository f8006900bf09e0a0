#!/usr/bin/env python3
"""Writes the expected table files for a few inputs, worked out from the
file format and the width formula alone (no use of the program).

Usage: tests/golden/make_golden.py   (writes next to this script)

Each case F_N_UDC_USIN gives F_N_UDC_USIN.hex.txt and F_N_UDC_USIN.dec.txt.
The inputs are plain integers here, so no text conversion is involved.
"""

import math
import os
import sys

PI = 3.1415926
CRLF = "\r\n"
COMMENTS = [
    "//表中的数是一个脉冲周期中脉宽的宽度，单位是微妙",
    "//脉冲周期是正弦波的周期除以脉冲个数",
    "//" + "-" * 54,
]

CASES = [
    (50, 0, 300, 220),     # no pulses
    (50, 2, 300, 220),     # from the text 2.5
    (50, 3, 300, 220),     # widths of 256 or more, narrow table
    (50, 4, 300, 220),     # from the text 3.5
    (50, 10, 300, 220),    # exactly one full row
    (50, 11, 300, 220),    # a second row with one item
    (50, 20, 300, 220),
    (50, 38, 300, 220),    # last N with the wide padding: widths 8..193
    (50, 39, 300, 220),    # first N with the short padding: widths 7..188
    (10, 39, 300, 220),    # short padding with widths of 256 or more
    (50, 20, 300, 0),      # all zero
    (50, 200, 300, 220),   # the defaults
    (10, 200, 3, 311),     # one width that the full-precision pi would change
    (50, 200, 300, -220),  # negative widths, short padding
    (50, 20, -300, 220),   # negative widths, wide padding
    (10, 11, 152, 272),    # not mirror-symmetric: pulse 4 is 6819, pulse 8 is 6820
]


def check_int16(value):
    if not -32768 <= value <= 32767:
        raise OverflowError(value)
    return value


def raw_width(i, n, f, udc, usin, pi=PI):
    """Pulse width in microseconds before rounding, in binary64 step by step."""
    a1 = (float(i - 1) / float(n)) * pi
    a2 = (float(i) / float(n)) * pi
    c1 = math.cos(a1)
    c2 = math.cos(a2)
    k = (((float(usin) / float(udc)) / 2.0) / pi) / float(f)
    w = k * (c1 - c2)
    return w * 1000000.0


def width(i, n, f, udc, usin, pi=PI):
    # Python's round() on a float goes to the even neighbour on an exact half.
    return check_int16(round(raw_width(i, n, f, udc, usin, pi)))


def widths(n, f, udc, usin, pi=PI):
    return [width(i, n, f, udc, usin, pi) for i in range(1, n + 1)]


def hex_item(w, n):
    below16 = w < 16  # negative widths count as below 16
    if n >= 39:
        prefix = "0" if below16 else ""
    else:
        prefix = "00" if below16 else ("0" if w < 256 else "")
    return "0x" + prefix + format(w & 0xFFFF, "X")


def dec_item(w):
    return ("-" if w < 0 else " ") + str(abs(w)) + " "


def table_text(items, inner_separator):
    """The whole file as text: header line, rows of ten, closing lines."""
    lines = ["SPWMTABLE[]={"]
    last = len(items) - 1
    row = ""
    for index, item in enumerate(items):
        row += item + ("\t" if index == last else inner_separator + "\t")
        if index % 10 == 9 or index == last:
            lines.append(row)
            row = ""
    lines.append("};" + COMMENTS[0])
    lines.extend(COMMENTS[1:])
    return "".join(line + CRLF for line in lines)


def files_for(f, n, udc, usin):
    ws = widths(n, f, udc, usin)
    hex_text = table_text([hex_item(w, n) for w in ws], " ,")
    dec_text = table_text([dec_item(w) for w in ws], ",")
    return hex_text.encode("gbk"), dec_text.encode("gbk")


def self_check():
    """The values the design states, so a slip in this script shows at once."""
    d = widths(200, 50, 300, 220)
    assert d[:10] == [0, 1, 1, 2, 3, 3, 4, 4, 5, 5], d[:10]
    assert max(d) == 37 and d.index(37) + 1 == 95, d
    assert 200 - d[::-1].index(37) == 106, d
    assert d == d[::-1]
    assert d[-6:] == [3, 3, 2, 1, 1, 0]
    twenty = [29, 86, 140, 191, 238, 279, 312, 338, 356, 365]
    assert widths(20, 50, 300, 220) == twenty + twenty[::-1]
    assert widths(3, 50, 300, 220) == [0x48F, 0x91E, 0x48F]
    assert widths(200, 50, 300, -220) == [-w for w in d]
    assert widths(200, 50, 300, 0) == [0] * 200
    try:
        width(1, 1, 1, 1, 1)
        raise AssertionError("f = N = Udc = Usin = 1 must overflow")
    except OverflowError:
        pass
    assert hex_item(20, 38) == "0x014" and hex_item(20, 39) == "0x14"
    assert hex_item(0, 38) == "0x000" and hex_item(0, 39) == "0x00"
    assert hex_item(-5, 38) == "0x00FFFB" and hex_item(-5, 39) == "0x0FFFB"
    assert hex_item(-1, 39) == "0x0FFFF"
    assert dec_item(29) == " 29 " and dec_item(-5) == "-5 "
    hex3, _ = files_for(50, 3, 300, 220)
    assert b"\r\n0x48F ,\t0x91E ,\t0x48F\t\r\n};" in hex3
    hex20, dec20 = files_for(50, 20, 300, 220)
    assert ("\r\n0x01D ,\t0x056 ,\t0x08C ,\t0x0BF ,\t0x0EE ,\t0x117 ,\t0x138 ,\t"
            "0x152 ,\t0x164 ,\t0x16D ,\t\r\n").encode() in hex20
    assert b"0x056 ,\t0x01D\t\r\n};" in hex20
    assert ("\r\n 29 ,\t 86 ,\t 140 ,\t 191 ,\t 238 ,\t 279 ,\t 312 ,\t"
            " 338 ,\t 356 ,\t 365 ,\t\r\n").encode() in dec20
    assert b" 86 ,\t 29 \t\r\n};" in dec20
    hex200, dec200 = files_for(50, 200, 300, 220)
    assert hex200.startswith(b"SPWMTABLE[]={\r\n0x00 ,\t0x01 ,\t0x01 ,\t0x02 ,\t0x03 ,\t"
                             b"0x03 ,\t0x04 ,\t0x04 ,\t0x05 ,\t0x05 ,\t\r\n")
    assert dec200.startswith(b"SPWMTABLE[]={\r\n 0 ,\t 1 ,\t 1 ,\t 2 ,\t 3 ,\t"
                             b" 3 ,\t 4 ,\t 4 ,\t 5 ,\t 5 ,\t\r\n")
    hex0, dec0 = files_for(50, 0, 300, 220)
    assert hex0 == dec0 and hex0.count(b"\r\n") == 4
    # The range of widths that the threshold cases are there to cover.
    for n in (38, 39):
        ws = widths(n, 50, 300, 220)
        assert min(ws) < 16 and 16 <= max(ws) < 256, (n, min(ws), max(ws))
    assert min(widths(39, 10, 300, 220)) >= 16 and max(widths(39, 10, 300, 220)) >= 256
    assert widths(200, 10, 3, 311) != widths(200, 10, 3, 311, pi=math.pi)
    # With this pi, pulses i and N + 1 - i differ a little; here one falls
    # just below a half and its mirror just above (with math.pi both below).
    w11 = widths(11, 10, 152, 272)
    assert w11[3] == 6819 and w11[7] == 6820, w11
    assert widths(11, 10, 152, 272, pi=math.pi)[7] == 6819
    # No width in a golden file may hang on the last bits of a cosine: each
    # raw value stays well away from a half, so any accurate cos agrees.
    for f, n, udc, usin in CASES:
        for i in range(1, n + 1):
            r = raw_width(i, n, f, udc, usin)
            assert abs(abs(r - math.floor(r)) - 0.5) > 1e-6, (f, n, udc, usin, i, r)


def main():
    self_check()
    here = os.path.dirname(os.path.abspath(__file__))
    for f, n, udc, usin in CASES:
        name = f"{f}_{n}_{udc}_{usin}"
        hex_bytes, dec_bytes = files_for(f, n, udc, usin)
        for suffix, data in (("hex", hex_bytes), ("dec", dec_bytes)):
            with open(os.path.join(here, f"{name}.{suffix}.txt"), "wb") as out:
                out.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
