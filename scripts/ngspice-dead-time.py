#!/usr/bin/env python3
"""A bridge design played through ngspice, apart from the program's own models.

Usage: scripts/ngspice-dead-time.py TESMORA-TABLES [--align edge|center] DESIGN...

DESIGN is tesmora-tables' words (--modulation, --load R=..,L=.., --dead-time
US and the four numbers). The widths are taken from the program's --csv,
once as they are and once with --compensate-dead-time; ngspice then runs the
bridge of ideal switches (XSPICE aswitch) with antiparallel diodes, no
snubbers and no diode capacitance, each turn-on delayed by the dead time,
into the R-L load (a star with a floating neutral for three phases), for
enough periods to settle. It prints the fundamental of the output voltage
(leg A to leg B, or leg A to the star's neutral) and the load current's
odd orders of the last period, for the uncompensated table without dead time,
the uncompensated table with it, and the compensated table with it.

About 30 s for bipolar N = 99, so not a test. Three phases do not run yet:
with the star's neutral floating (or held by 1e5 ... 1e9 ohm) ngspice 39
stops with "Timestep too small" within the first period, with and without a
dead time, whatever the diode's n, the switches' resistances or the options
tried (gear, trap, rshunt, gmin, looser tolerances, 100 pF at the poles).
"""
import cmath
import csv
import json
import math
import os
import subprocess
import sys
import tempfile

ORDERS = (1, 3, 5, 7, 9, 11, 13)


def option(words, name):
    i = words.index(name)
    return words[i + 1]


def run_tables(program, words, folder, name):
    path = os.path.join(folder, name + ".csv")
    out = subprocess.run([program, "--no-files", "--csv", path, "--report=json"] + words,
                         check=True, capture_output=True, text=True)
    with open(path, newline="") as f:
        rows = list(csv.DictReader(f))
    return rows, json.loads(out.stdout), out.stderr


def leg_commands(rows, slot_us, align, bipolar):
    """Each leg's commanded on-intervals in one period, in seconds."""
    legs = sorted({c[0] for c in rows[0] if c.endswith("_us") and c[1] == "_" and c[0] in "abc"})
    if bipolar:
        legs = ["a"]  # leg B is leg A's complement in time, not a pulse of its own
    commands = {}
    for leg in legs:
        spans = []
        for k, row in enumerate(rows):
            start = k * slot_us
            if leg + "_on_us" in row:
                w = float(row[leg + "_on_us"])
                on = start + ((slot_us - w) / 2 if align == "center" else 0)
                spans.append((on, on + w))
            else:  # two halves meeting at the slot's centre
                mid = start + slot_us / 2
                spans.append((mid - float(row[leg + "_first_us"]), mid + float(row[leg + "_second_us"])))
        commands[leg] = merged([(a * 1e-6, b * 1e-6) for a, b in spans if b > a])
    if bipolar:
        end, at, low = len(rows) * slot_us * 1e-6, 0.0, []
        for a, b in commands["a"]:
            low.append((at, a))
            at = b
        low.append((at, end))
        commands["b"] = [(a, b) for a, b in low if b > a]
    return commands


def merged(spans):
    out = []
    for a, b in spans:
        if out and a <= out[-1][1] + 1e-13:
            out[-1] = (out[-1][0], max(out[-1][1], b))
        else:
            out.append((a, b))
    return out


def gates(on_spans, period, periods, dead):
    """The upper and lower switches' on-intervals over all periods: each
    turn-on waits the dead time after the command's edge."""
    high = []
    for p in range(periods):
        high += [(a + p * period, b + p * period) for a, b in on_spans]
    high = merged(high)
    low = []
    at = 0.0
    for a, b in high:
        low.append((at, a))
        at = b
    low.append((at, periods * period))
    upper = [(a + dead, b) for a, b in high if b > a + dead]
    lower = [(a + (dead if a > 0 else 0), b) for a, b in low if b > a + (dead if a > 0 else 0)]
    return upper, lower


def pwl(spans, end, ramp=1e-9):
    """A gate's source: each switch turns on over the ramp after its instant
    and off over the ramp before it, so that without a dead time the two of
    a leg never conduct together."""
    points = [(0.0, 0.0)]
    for a, b in spans:
        if b - a < 2 * ramp:
            continue
        if a <= 0:
            points = [(0.0, 1.0)]
        elif a - points[-1][0] < ramp:
            points.pop()  # off for less than a ramp: stays on
        else:
            points += [(a, 0.0), (a + ramp, 1.0)]
        if b >= end:
            break
        points += [(b - ramp, 1.0), (b, 0.0)]
    if points[-1][0] < end:
        points.append((end, points[-1][1]))
    return " ".join("%.12g %g" % p for p in points)


def netlist(commands, three_phase, udc, ohms, henry, period, periods, dead, data):
    lines = ["* bridge", ".model sw aswitch(cntl_off=0.4 cntl_on=0.6 r_off=1e6 r_on=1e-3 log=TRUE)",
             ".model dd d(is=1e-12 n=0.1 rs=1e-3)", ".options method=gear",
             "Vdc p 0 %g" % udc]
    end = periods * period
    for leg, spans in commands.items():
        upper, lower = gates(spans, period, periods, dead)
        lines += ["Vu%s gu%s 0 PWL(%s)" % (leg, leg, pwl(upper, end)),
                  "Vl%s gl%s 0 PWL(%s)" % (leg, leg, pwl(lower, end)),
                  "Au%s gu%s %%gd(p %s) sw" % (leg, leg, leg), "Al%s gl%s %%gd(%s 0) sw" % (leg, leg, leg),
                  "Du%s %s p dd" % (leg, leg), "Dl%s 0 %s dd" % (leg, leg)]
    if three_phase:
        for leg in commands:
            lines += ["R%s %s m%s %g" % (leg, leg, leg, ohms), "L%s m%s n %g" % (leg, leg, henry)]
        lines.append("Rn n 0 1e9")
        probe = "i(La) v(a) v(n)"
    else:
        lines += ["Ra a ma %g" % ohms, "La ma b %g" % henry]
        probe = "i(La) v(a) v(b)"
    lines += [".tran 1e-7 %.12g 0 5e-7 uic" % end, ".control", "run",
              "wrdata %s %s" % (data, probe), ".endc", ".end"]
    return "\n".join(lines) + "\n"


def spectrum(times, values, start, period):
    """Orders of the last period as amplitudes, by the trapezoid over ngspice's own points."""
    sums = {h: 0j for h in ORDERS}
    for i in range(1, len(times)):
        t0, t1 = times[i - 1], times[i]
        if t1 <= start or t1 == t0:
            continue
        for h in ORDERS:
            w = 2 * math.pi * h / period
            sums[h] += (values[i - 1] * cmath.exp(-1j * w * t0) + values[i] * cmath.exp(-1j * w * t1)) / 2 * (t1 - t0)
    return {h: abs(s) * 2 / period for h, s in sums.items()}


def simulate(rows, words, dead, align, folder, name):
    hz, n, udc = float(words[-4]), int(words[-3]), float(words[-2])
    period = 1 / hz
    slot_us = period * 1e6 / len(rows)
    load = dict(part.split("=") for part in option(words, "--load").split(","))
    ohms, henry = float(load["R"]), float(load["L"])
    three_phase = option(words, "--modulation") == "three-phase"
    periods = max(4, math.ceil(12 * henry / ohms / period) + 1)
    commands = leg_commands(rows, slot_us, align, option(words, "--modulation") == "bipolar")
    data = os.path.join(folder, name + ".data")
    cir = os.path.join(folder, name + ".cir")
    with open(cir, "w") as f:
        f.write(netlist(commands, three_phase, udc, ohms, henry, period, periods, dead, data))
    run = subprocess.run(["ngspice", "-b", cir], capture_output=True, text=True)
    if "too small" in run.stdout + run.stderr or not os.path.exists(data):
        sys.exit("ngspice did not finish %s:\n%s" % (name, (run.stdout + run.stderr)[-2000:]))
    t, i, v = [], [], []
    with open(data) as f:
        for line in f:
            x = [float(s) for s in line.split()]
            t.append(x[0])
            i.append(x[1])
            v.append(x[3] - x[5])
    start = (periods - 1) * period
    return spectrum(t, v, start, period)[1], spectrum(t, i, start, period), n


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    program, words = sys.argv[1], sys.argv[2:]
    align = "edge"
    if words[0] == "--align":
        align, words = words[1], words[2:]
    dead = float(option(words, "--dead-time")) * 1e-6
    with tempfile.TemporaryDirectory() as folder:
        plain, _, _ = run_tables(program, words, folder, "plain")
        fixed, report, note = run_tables(program, words + ["--compensate-dead-time"], folder, "fixed")
        runs = [("no dead time", simulate(plain, words, 0.0, align, folder, "ideal")),
                ("uncompensated", simulate(plain, words, dead, align, folder, "plain")),
                ("compensated", simulate(fixed, words, dead, align, folder, "fixed"))]
    v0 = runs[0][1][0]
    print("ngspice, " + " ".join(words))
    print("%-14s %10s %10s" % ("", "V1 (V)", "dV1 (V)") + "".join("%10s" % ("I%d (A)" % h) for h in ORDERS))
    for name, (v1, amps, _) in runs:
        print("%-14s %10.4f %10.4f" % (name, v1, v1 - v0) + "".join("%10.4f" % amps[h] for h in ORDERS))
    c = report["dead_time"]["compensation"]
    print("report: passes %s, clipped slots %s; dV1 %.4f V before, %.4f V after" %
          (c["passes"], c["clipped_slots"], c["fundamental_change_before_v"], c["fundamental_change_v"]))
    print("report: " + ", ".join("I%d %.4f -> %.4f A" % (h["order"], h["before_a"], h["after_a"])
                                 for h in c["harmonics"]))
    if note:
        print("stderr: " + note.strip())


if __name__ == "__main__":
    main()
