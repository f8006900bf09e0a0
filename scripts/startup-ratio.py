#!/usr/bin/env python3
"""Medians and their ratio from interleaved start-up rounds.

Reads lines "ROUND NAME MILLISECONDS" on standard input (two programs, each
once a round) and prints each program's median, the median of the per-round
ratios (the first program over the second) and a distribution-free 95 %
confidence interval for that median, from the order statistics.
Usage: startup-ratio.py FIRST SECOND
"""
import math
import statistics
import sys


def median_interval(values):
    """The 95 % interval for the median: ranks n/2 -+ 0.98 sqrt(n)."""
    ordered = sorted(values)
    n = len(ordered)
    half = 0.98 * math.sqrt(n)
    low = max(0, int(math.floor(n / 2 - half)))
    high = min(n - 1, int(math.ceil(n / 2 + half)) - 1)
    return ordered[low], ordered[high]


def main():
    first, second = sys.argv[1], sys.argv[2]
    rounds = {}
    for line in sys.stdin:
        parts = line.split()
        if len(parts) != 3:
            continue
        rounds.setdefault(parts[0], {})[parts[1]] = float(parts[2])
    complete = [r for r in rounds.values() if first in r and second in r]
    if not complete:
        print("no complete rounds")
        return 1
    a = [r[first] for r in complete]
    b = [r[second] for r in complete]
    ratios = [r[first] / r[second] for r in complete]
    ratio = statistics.median(ratios)
    low, high = median_interval(ratios)
    print(f"{len(complete)} rounds, medians:")
    print(f"  {first:<20} {statistics.median(a):8.1f} ms")
    print(f"  {second:<20} {statistics.median(b):8.1f} ms")
    print(f"  ratio of the medians  {statistics.median(a) / statistics.median(b):6.3f}x")
    print(f"  median of the ratios  {ratio:6.3f}x  (95 % interval {low:.3f}-{high:.3f}, "
          f"-{(ratio - low) / ratio * 100:.1f} % +{(high - ratio) / ratio * 100:.1f} %)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
