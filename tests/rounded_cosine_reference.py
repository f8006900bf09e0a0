#!/usr/bin/env python3
"""Prints the expected values of tests/rounded_cosine_test.cpp, worked out
with Python's decimal module at 80 digits and rounded to the nearest double
once (no use of the program, nor of any C library's cosine).

Usage: tests/rounded_cosine_reference.py
"""

from decimal import Decimal, getcontext

getcontext().prec = 80
PI = 3.1415926


def cos(x):
    x = Decimal(x)
    total, term, k = Decimal(1), Decimal(1), 0
    while True:
        k += 2
        term = -term * x * x / (k - 1) / k
        if abs(term) < Decimal("1e-75"):
            return total
        total += term


def width(i, n, f, udc, usin):
    """Microseconds before rounding, by the width formula in doubles, with
    correctly rounded cosines."""
    c1 = float(cos(((i - 1) / n) * PI))
    c2 = float(cos((i / n) * PI))
    k = (((usin / udc) / 2) / PI) / f
    return (k * (c1 - c2)) * 1000000


ANGLES = [0.0, 0.5, 1.7016959916666665, 1.3494089020134228, 0.7180783085714285,
          2.032795211764706, 1.5707963, 0.7853981633974483, 2.356194490192345, 3.1415926]
for a in ANGLES:
    print("{%r, %r}," % (a, float(cos(a))))
for case in [(9993, 32767, 1, 63, 19463), (9993, 32767, 1, 81, 19463), (7662, 32767, 1, 5, 5677)]:
    print(case, repr(width(*case)))
