"""tesmora-tables for the bridges, as a process: the CSV read by Python's csv
module and checked against the header and the kind's legs, the usage errors
that write nothing, and the classic files that stay as they are.

Usage: modulation_outputs_test.py TESMORA-TABLES GOLDEN-DIR"""
import cmath
import csv
import json
import math
import os
import re
import subprocess
import sys
import tempfile
import unittest

PROGRAM = sys.argv[1]
GOLDEN = sys.argv[2]


def run(directory, *arguments):
    return subprocess.run([PROGRAM, *arguments], cwd=directory, capture_output=True, text=True)


def header_values(path):
    """The items of the array and the #defines of a header."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    defines = {name: int(value) for name, value in re.findall(r"#define (\w+) (\d+)\w*\n", text)}
    body = re.sub(r"/\*.*?\*/", "", text[text.rindex("] = {") + 5:text.rindex("};")])
    items = [int(token.rstrip("UL"), 0) for token in re.findall(r"-?(?:0x)?[0-9A-F]+U?L?", body)]
    return defines, items


def read(path, mode="rb"):
    with open(path, mode) as f:
        return f.read()


def round_even(x):
    return round(x)  # Python rounds halves to even, as the header does


class Outputs(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.dir = self.temporary.name

    def tearDown(self):
        self.temporary.cleanup()

    def read_csv(self, name):
        raw = read(os.path.join(self.dir, name))
        # RFC 4180: CR LF after every record, the header row included.
        self.assertTrue(raw.endswith(b"\r\n"))
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"))
        with open(os.path.join(self.dir, name), newline="", encoding="ascii") as f:
            rows = list(csv.reader(f, strict=True))
        self.assertTrue(all(len(row) == len(rows[0]) for row in rows))
        return rows[0], [dict(zip(rows[0], row)) for row in rows[1:]]

    def test_three_phase_csv_matches_the_header_and_the_legs(self):
        common = ["--modulation", "three-phase", "--reference", "min-max", "--sampling", "natural",
                  "--timer-clock", "72e6", "--center-aligned", "50", "201", "300", "170"]
        result = run(self.dir, "--header", "t.h", "--csv", "t.csv", *common)
        self.assertEqual(result.returncode, 0, result.stderr)
        names, rows = self.read_csv("t.csv")
        self.assertEqual(names[:2], ["slot", "start_us"])
        for leg in "abc":
            for column in ("first_us", "second_us", "first_counts", "second_counts"):
                self.assertIn(leg + "_" + column, names)
        defines, items = header_values(os.path.join(self.dir, "t.h"))
        slots = defines["SPWMTABLE_SLOTS"]
        self.assertEqual(slots, 402)
        self.assertEqual(len(rows), slots)
        self.assertEqual(defines["SPWMTABLE_VALUES_PER_SLOT"], 2)
        self.assertEqual(defines["SPWMTABLE_LENGTH"], 2 * slots)
        self.assertEqual(defines["SPWMTABLE_PHASE_OFFSET"], slots // 3)
        top = defines["SPWMTABLE_TOP"]
        slot_us = 1e6 / 50 / slots
        for k, row in enumerate(rows):
            self.assertEqual(int(row["slot"]), k)
            self.assertAlmostEqual(float(row["start_us"]), k * slot_us, delta=1e-9)
            self.assertEqual(int(row["a_first_counts"]), items[2 * k])
            self.assertEqual(int(row["a_second_counts"]), items[2 * k + 1])
            # The header's rule for legs B and C.
            for leg, times in (("b", 1), ("c", 2)):
                source = (k + slots - times * slots // 3) % slots
                self.assertEqual(int(row[leg + "_first_counts"]), items[2 * source])
                self.assertEqual(row[leg + "_second_us"], rows[source]["a_second_us"])
            for half in ("first", "second"):
                us = float(row["a_" + half + "_us"])
                self.assertTrue(0 <= us <= slot_us / 2 + 1e-9)
                # One count a tick in each half of the slot.
                self.assertEqual(int(row["a_" + half + "_counts"]), round_even(us * 72))
                self.assertLessEqual(int(row["a_" + half + "_counts"]), top)
        # The CSV alone says the same.
        alone = run(self.dir, "--csv", "u.csv", *common)
        self.assertEqual(alone.returncode, 0, alone.stderr)
        self.assertEqual(read(os.path.join(self.dir, "u.csv")), read(os.path.join(self.dir, "t.csv")))

    def test_three_phase_at_any_n_has_a_table_for_each_leg(self):
        # 20 kHz at 50 Hz: 400 slots, which three legs 120 degrees apart
        # cannot share as shifted copies of one table.
        common = ["--modulation", "three-phase", "--timer-clock", "72e6", "--center-aligned",
                  "50", "200", "300", "140"]
        result = run(self.dir, "--header", "t.h", "--csv", "t.csv", "--report=json", *common)
        self.assertEqual(result.returncode, 0, result.stderr)
        names, rows = self.read_csv("t.csv")
        self.assertEqual(names, ["slot", "start_us", "a_on_us", "a_on_counts", "b_on_us", "b_on_counts",
                                 "c_on_us", "c_on_counts", "sector", "t1_us", "t2_us", "t0_us", "t7_us"])
        self.assertEqual(len(rows), 400)
        with open(os.path.join(self.dir, "t.h"), encoding="utf-8") as f:
            header = f.read()
        self.assertIn("SPWMTABLE[SPWMTABLE_LEGS][SPWMTABLE_LENGTH]", header)
        self.assertNotIn("PHASE_OFFSET", header)
        defines, items = header_values(os.path.join(self.dir, "t.h"))
        self.assertEqual(defines["SPWMTABLE_LEGS"], 3)
        self.assertEqual(defines["SPWMTABLE_SLOTS"], 400)
        self.assertEqual(len(items), 3 * 400)
        top = defines["SPWMTABLE_TOP"]
        self.assertEqual(top, 72e6 / 20000 / 2)
        # Each leg as the test works it out: the mean of m sin(theta - p 120 deg)
        # over the slot, in closed form; the counts round(on-time * 72 MHz / 2).
        m, slot_us = 2 * 140 / 300, 50.0
        for p, leg in enumerate("abc"):
            for k, row in enumerate(rows):
                t0 = 2 * math.pi * k / 400 - p * 2 * math.pi / 3
                t1 = t0 + 2 * math.pi / 400
                mean = m * (math.cos(t0) - math.cos(t1)) / (t1 - t0)
                on = (1 + mean) / 2 * slot_us
                self.assertAlmostEqual(float(row[leg + "_on_us"]), on, delta=1e-9)
                self.assertEqual(int(row[leg + "_on_counts"]), items[p * 400 + k])
                self.assertEqual(items[p * 400 + k], round_even(on * 72 / 2))
        # Leg B is not leg A a whole number of slots later.
        a = [row["a_on_us"] for row in rows]
        self.assertFalse(any([row["b_on_us"] for row in rows] == a[-shift:] + a[:-shift] for shift in range(400)))
        # The report's V_AN is that of the three tables, summed here edge by edge.
        report = json.loads(result.stdout)
        exact = run(self.dir, "--csv", "e.csv", "--report=json", *common[:1], "three-phase", "50", "200", "300", "140")
        self.assertEqual(exact.returncode, 0, exact.stderr)
        _, exact_rows = self.read_csv("e.csv")
        v1 = self.fundamental_of_centred_legs(exact_rows, "abc", 20000, [200, -100, -100])
        self.assertAlmostEqual(json.loads(exact.stdout)["fundamental"]["amplitude_v"], v1, delta=1e-6)
        self.assertAlmostEqual(v1, 140, delta=0.1)
        self.assertAlmostEqual(report["line_to_line"]["fundamental_v"], 140 * 3 ** 0.5, delta=0.3)
        self.assertNotIn("overmodulation", report["warnings"])
        # A family of such tables has a row of three legs for each Usin.
        family = run(self.dir, "--header", "f.h", "--usin-list", "100,140", *common[:5], "50", "200", "300", "0")
        self.assertEqual(family.returncode, 0, family.stderr)
        with open(os.path.join(self.dir, "f.h"), encoding="utf-8") as f:
            self.assertIn("SPWMTABLE[SPWMTABLE_COUNT][SPWMTABLE_LEGS][SPWMTABLE_LENGTH]", f.read())
        _, family_items = header_values(os.path.join(self.dir, "f.h"))
        self.assertEqual(family_items[-1200:], items)

    def test_three_phase_csv_has_the_space_vector_view(self):
        # The vectors V1 ... V6 as the legs' states (A, B, C), and the sector
        # s between V_s and V_(s+1): the dwell times must rebuild each leg.
        vectors = {1: (1, 0, 0), 2: (1, 1, 0), 3: (0, 1, 0), 4: (0, 1, 1), 5: (0, 0, 1), 6: (1, 0, 1)}
        for reference, sampling, n in (("min-max", "natural", 21), ("dpwm1", "regular", 9),
                                       ("dpwm2", "equal-area", 200), ("sine", "equal-area", 10)):
            result = run(self.dir, "--modulation", "three-phase", "--reference", reference, "--sampling", sampling,
                         "--csv", "s.csv", "50", str(n), "300", "150")
            self.assertEqual(result.returncode, 0, result.stderr)
            names, rows = self.read_csv("s.csv")
            self.assertEqual(names[-5:], ["sector", "t1_us", "t2_us", "t0_us", "t7_us"])
            slot_us = 20000 / (2 * n)
            sectors = set()
            for row in rows:
                on = [sum(float(row[name]) for name in names if name.startswith(leg + "_") and name.endswith("_us"))
                      for leg in "abc"]
                sector = int(row["sector"])
                sectors.add(sector)
                t1, t2, t0, t7 = (float(row[x]) for x in ("t1_us", "t2_us", "t0_us", "t7_us"))
                self.assertAlmostEqual(t1 + t2 + t0, slot_us, delta=1e-9)
                self.assertTrue(min(t1, t2, t0, t7) >= -1e-9 and t7 <= t0 + 1e-9, row)
                # Each leg is on for T7 and for each active vector that has it on.
                first, second = vectors[sector], vectors[sector % 6 + 1]
                for leg in range(3):
                    rebuilt = t7 + t1 * first[leg] + t2 * second[leg]
                    self.assertAlmostEqual(rebuilt, on[leg], delta=1e-9, msg=(reference, row))
            self.assertEqual(sectors, {1, 2, 3, 4, 5, 6}, reference)
        # A single-phase bridge has no space vector.
        run(self.dir, "--modulation", "bipolar", "--csv", "b.csv", "50", "10", "300", "150")
        self.assertNotIn("sector", self.read_csv("b.csv")[0])

    def test_bridges_in_microseconds(self):
        for kind, legs in (("bipolar", "ab"), ("unipolar", "ab")):
            result = run(self.dir, "--modulation", kind, "--header", kind + ".h", "--csv", kind + ".csv",
                         "--dec", "50", "20", "300", "220")
            self.assertEqual(result.returncode, 0, result.stderr)
            names, rows = self.read_csv(kind + ".csv")
            self.assertEqual(names, ["slot", "start_us"] + [leg + "_on_us" for leg in legs])
            defines, items = header_values(os.path.join(self.dir, kind + ".h"))
            self.assertEqual(defines["SPWMTABLE_SLOTS"], 40)
            self.assertEqual(defines["SPWMTABLE_VALUES_PER_SLOT"], 1)
            for k, row in enumerate(rows):
                a, b = float(row["a_on_us"]), float(row["b_on_us"])
                self.assertEqual(items[k], round_even(a))
                if kind == "bipolar":
                    self.assertAlmostEqual(a + b, 500.0, delta=1e-9)  # complements
                else:
                    self.assertEqual(defines["SPWMTABLE_LEG_B_OFFSET"], 20)
                    self.assertEqual(row["b_on_us"], rows[(k + 20) % 40]["a_on_us"])
                    self.assertAlmostEqual(a + b, 500.0, delta=1e-9)  # -r is r half a period on

    def test_reports_describe_the_output(self):
        result = run(self.dir, "--modulation", "three-phase", "--report=json", "50", "201", "300", "150")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(report["modulation"]["kind"], "three-phase")
        self.assertEqual(report["modulation"]["output"], "V_AN")
        self.assertAlmostEqual(report["modulation"]["index"], 1.0)
        self.assertAlmostEqual(report["fundamental"]["amplitude_v"], 150, delta=0.05)
        self.assertAlmostEqual(report["line_to_line"]["fundamental_v"], 150 * 3 ** 0.5, delta=0.1)
        self.assertIn("pole", report)
        self.assertEqual(report["harmonics"][0]["order"], 2)
        self.assertEqual(os.listdir(self.dir), [])  # a report writes nothing
        text = run(self.dir, "--modulation", "bipolar", "--report", "50", "20", "300", "400")
        self.assertEqual(text.returncode, 0, text.stderr)
        self.assertIn("overmodulation", text.stdout)
        self.assertIn("V_AB", text.stdout)

    def test_usage_errors_write_nothing(self):
        cases = [
            (["--modulation", "three-phase", "--header", "x.h", "50", "0", "300", "220"], "pulse"),
            # At Usin = 0 every on- and off-time is 25 us: a dead time of 30 us leaves no switch on.
            (["--modulation", "three-phase", "--report", "--dead-time", "30", "50", "200", "300", "0"],
             "no switch would ever turn on"),
            (["--modulation", "bipolar", "--reference", "min-max", "--header", "x.h"], "three-phase"),
            (["--sampling", "natural", "--report"], "unipolar-half"),
            (["--modulation", "unipolar"], "--header, --csv, --report or --plot"),
            (["--csv", "x.csv"], "--modulation"),
            (["--modulation", "bipolar", "--header", "x.h", "--timer-clock", "72e6", "--alignment",
              "center"], "--center-aligned"),
            (["--modulation", "bipolar", "--header", "x.h", "--csv", "x.h"], "same file"),
            (["--modulation", "bipolar", "--header", "x.h", "50", "0", "300", "220"], "pulse"),
        ]
        for arguments, says in cases:
            result = run(self.dir, *arguments)
            self.assertEqual(result.returncode, 2, arguments)
            first = result.stderr.splitlines()[0]
            self.assertTrue(first.startswith("tesmora-tables: "), first)
            self.assertIn(says, first, arguments)
            self.assertEqual(os.listdir(self.dir), [], arguments)
            if "same file" not in says:
                self.assertTrue(first.endswith(" (see tesmora-tables --help)"), first)

    def fundamental_of_centred_legs(self, rows, legs, period_us, weights):
        """|V1| of sum(weight * s_leg) from the CSV's centred on-times, by
        the Fourier integral of each pulse (the edges alone)."""
        slots = len(rows)
        slot_us = period_us / slots
        w = 2 * math.pi / period_us
        total = 0
        for leg, weight in zip(legs, weights):
            for k, row in enumerate(rows):
                on = float(row[leg + "_on_us"])
                start = k * slot_us + (slot_us - on) / 2
                end = start + on
                total += weight * (cmath.exp(-1j * w * start) - cmath.exp(-1j * w * end)) / (1j * w)
        return abs(total) * 2 / period_us

    def test_dpwm1_regular_sampling_reads_the_side_of_each_jump_in_its_slot(self):
        # With N a multiple of 3 every jump of dpwm1 falls on a slot start.
        result = run(self.dir, "--modulation", "three-phase", "--reference", "dpwm1", "--sampling", "regular",
                     "--csv", "x.csv", "--no-files", "--report=json", "50", "9", "300", "100")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        _, rows = self.read_csv("x.csv")
        slot_us = 20000 / 18
        a = [float(row["a_on_us"]) for row in rows]
        # Clamped for 120 degrees: 6 of 18 slots exactly empty or full.
        self.assertEqual(sum(1 for x in a if x in (0.0, slot_us)), 6)
        for k in range(9):
            self.assertAlmostEqual(a[k] + a[k + 9], slot_us, delta=1e-9)
        # The fundamental of V_AN, summed here over the CSV's edges, is the
        # report's, and what regular samples of dpwm1 give (0.995 of Usin).
        v1 = self.fundamental_of_centred_legs(rows, "abc", 20000, [200, -100, -100])
        self.assertAlmostEqual(report["fundamental"]["amplitude_v"], v1, delta=1e-6)
        self.assertAlmostEqual(report["fundamental"]["ratio_to_usin"], 0.995, delta=0.001)

    def test_demanded_area_is_the_on_times_before_clipping(self):
        # Bipolar, m = 4/3: the slot means of r = m sin(theta) leave [-1, 1].
        result = run(self.dir, "--modulation", "bipolar", "--no-files", "--report=json", "50", "20", "300", "400")
        self.assertEqual(result.returncode, 0, result.stderr)
        area = json.loads(result.stdout)["area"]
        slot_us, m = 500.0, 400 / 300
        demanded = 0
        for k in range(40):
            t0, t1 = 2 * math.pi * k / 40, 2 * math.pi * (k + 1) / 40
            mean = m * (math.cos(t0) - math.cos(t1)) / (t1 - t0)
            demanded += abs(round_even((1 + mean) / 2 * slot_us))
        self.assertEqual(area["demanded_us"], demanded)
        self.assertGreater(area["demanded_us"], area["table_us"])
        text = run(self.dir, "--modulation", "bipolar", "--no-files", "--report", "50", "20", "300", "400")
        self.assertIn("要求的 Σ|w|（未截断）：%.3f µs" % demanded, text.stdout)
        # Nothing clipped: the same as the table's.
        plain = json.loads(run(self.dir, "--modulation", "unipolar", "--sampling", "natural", "--no-files",
                               "--report=json", "50", "20", "300", "200").stdout)["area"]
        self.assertEqual(plain["demanded_us"], plain["table_us"])
        self.assertGreater(plain["table_us"], 0)

    def test_period_and_switching_frequency_are_the_asked_ones(self):
        # 72 MHz / 9900 Hz is 7272.7 counts: the timer achieves 9899.63 Hz.
        result = run(self.dir, "--modulation", "bipolar", "--timer-clock", "72e6", "--header", "x.h",
                     "--no-files", "--report=json", "50", "99", "300", "220")
        self.assertEqual(result.returncode, 0, result.stderr)
        report = json.loads(result.stdout)
        self.assertEqual(report["period_us"], 20000.0)
        self.assertEqual(report["switching_hz"], 9900.0)
        self.assertAlmostEqual(report["slot_us"], 20000 / 198, delta=1e-9)
        self.assertAlmostEqual(report["timer"]["achieved_switching_hz"], 72e6 / 7273, delta=1e-6)
        self.assertAlmostEqual(report["timer"]["achieved_output_hz"], 72e6 / 7273 / 198, delta=1e-9)
        text = run(self.dir, "--modulation", "bipolar", "--timer-clock", "72e6", "--header", "x.h",
                   "--no-files", "--report", "50", "99", "300", "220").stdout
        self.assertIn("开关频率 2Nf：9900 Hz", text)

    def test_classic_files_stay_byte_for_byte(self):
        # The classic table with a report of edge-aligned pulses: the files are today's.
        result = run(self.dir, "--alignment", "edge", "--report=json")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(json.loads(result.stdout)["modulation"]["alignment"], "edge")
        for suffix, name in (("hex", "SPWM脉宽数组表16进制.txt"), ("dec", "SPWM脉宽数组表10进制.txt")):
            golden = read(os.path.join(GOLDEN, "50_200_300_220." + suffix + ".txt"))
            self.assertEqual(read(os.path.join(self.dir, name)), golden)
        # Without a modulation option the report is as it was: no modulation key.
        plain = json.loads(run(self.dir, "--no-files", "--report=json").stdout)
        self.assertNotIn("modulation", plain)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
