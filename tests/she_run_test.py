"""tesmora-tables --modulation she as a process: every listed solution checked
by Python's own Fourier integral of its waveform, the refusals with their
messages that write nothing, and no classic file.

Usage: she_run_test.py TESMORA-TABLES"""
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

PROGRAM = sys.argv[1]


def run(directory, *arguments):
    return subprocess.run([PROGRAM, *arguments], cwd=directory, capture_output=True, text=True)


def harmonic(angles_deg, start, n):
    """b_n of the quarter-wave waveform, integrated piece by piece (levels 2)."""
    edges = [0.0] + [math.radians(a) for a in angles_deg] + [math.pi / 2]
    total = 0.0
    for k in range(len(edges) - 1):
        level = start * (-1) ** k
        total += level * (math.cos(n * edges[k]) - math.cos(n * edges[k + 1])) / n
    return 4 / math.pi * total


class She(unittest.TestCase):
    def setUp(self):
        self.temporary = tempfile.TemporaryDirectory()
        self.dir = self.temporary.name

    def tearDown(self):
        self.temporary.cleanup()

    def test_every_listed_solution_solves_the_equations(self):
        for usin, b1 in (("150", 0.5), ("240", 0.8), ("300", 1.0)):
            result = run(self.dir, "--modulation", "she", "--angles", "3", "--report=json", "50", "3", "300", usin)
            self.assertEqual(result.returncode, 0, result.stderr)
            report = json.loads(result.stdout)
            self.assertEqual(report["eliminated"], [5, 7])
            self.assertEqual(len(report["solutions"]), 2)
            highest = report["spectrum"][-1]["order"]
            self.assertEqual(highest, 49)  # 4N + 1, but at least 49
            wthds = [s["wthd_percent"] for s in report["solutions"]]
            self.assertEqual(wthds, sorted(wthds))
            for s in report["solutions"]:
                angles, start = s["angles_deg"], s["start_level"]
                self.assertTrue(0 < angles[0] < angles[1] < angles[2] < 90)
                self.assertAlmostEqual(harmonic(angles, start, 1), b1, delta=1e-9)
                for n in (5, 7):
                    self.assertAlmostEqual(harmonic(angles, start, n), 0, delta=1e-9)
                weighted = sum((harmonic(angles, start, n) / n) ** 2 for n in range(3, highest + 1, 2))
                self.assertAlmostEqual(s["wthd_percent"], 100 * math.sqrt(weighted) / b1, delta=1e-6)
                line = sum((harmonic(angles, start, n) / n) ** 2 for n in range(5, highest + 1, 2) if n % 3)
                self.assertAlmostEqual(s["line_wthd_percent"], 100 * math.sqrt(line) / b1, delta=1e-6)
            first = report["solutions"][0]
            for line in report["spectrum"]:
                expected = abs(harmonic(first["angles_deg"], first["start_level"], line["order"])) * 300
                self.assertAlmostEqual(line["amplitude_v"], expected, delta=1e-7)
        self.assertEqual(os.listdir(self.dir), [])

    def test_the_text_report_lists_the_same_solutions(self):
        common = ["--modulation", "she", "--angles", "5", "50", "5", "300", "240"]
        report = json.loads(run(self.dir, "--report=json", *common).stdout)
        text = run(self.dir, "--report", "--lang", "en", *common).stdout
        lines = [line for line in text.splitlines() if line.startswith("  #")]
        self.assertEqual(len(lines), len(report["solutions"]))
        for k, (line, s) in enumerate(zip(lines, report["solutions"])):
            self.assertTrue(line.startswith(f"  #{k + 1} {'*' if k == 0 else ' '} start {s['start_level']:+d}"), line)
            for a in s["angles_deg"]:
                self.assertIn(f"{a:.6f}°", line)
            self.assertIn(f"WTHD {s['wthd_percent']:.4f} % (line {s['line_wthd_percent']:.4f} %)", line)

    def test_no_solution_names_the_range_and_writes_nothing(self):
        with open(os.path.join(self.dir, "she.h"), "w") as f:
            f.write("before")
        result = run(self.dir, "--modulation", "she", "--angles", "3", "--header", "she.h", "50", "3", "300", "380")
        self.assertEqual(result.returncode, 2)
        self.assertTrue(result.stderr.startswith(
            "tesmora-tables: no switching angles give b1 = Usin/Udc = 1.266667 with 3 angles eliminating 5,7 "
            "(2 levels); solutions exist for b1 0.000000 to 1.18836"), result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertEqual(sorted(os.listdir(self.dir)), ["she.h"])
        with open(os.path.join(self.dir, "she.h")) as f:
            self.assertEqual(f.read(), "before")

    def test_refusals(self):
        cases = [
            (["--modulation", "she", "--angles", "3", "--timer-clock", "72e6", "--target", "stm32", "--header",
              "a.h", "50", "3", "300", "240"],
             "tesmora-tables: a period is 1440000 counts, and the timer counts at most 65536: raise --prescaler\n"),
            (["--modulation", "she", "--report", "50", "200", "300", "240"],
             "tesmora-tables: --modulation she solves for 1 to 12 angles a quarter period, and the divisions "
             "value gives 200: give --angles K (see tesmora-tables --help)\n"),
            (["--modulation", "she", "--angles", "3", "--she-solution", "3", "--report", "50", "3", "300", "240"],
             "tesmora-tables: --she-solution 3: there are only 2 solutions (see tesmora-tables --help)\n"),
        ]
        for arguments, message in cases:
            result = run(self.dir, *arguments)
            self.assertEqual((result.returncode, result.stderr), (2, message))
            self.assertEqual(os.listdir(self.dir), [])

    def test_the_header_compiles_as_c_and_cpp(self):
        compiler = shutil.which("cc")
        if compiler is None:
            self.skipTest("no C compiler")
        result = run(self.dir, "--modulation", "she", "--angles", "3", "--header", "she.h", "--timer-clock", "72e6",
                     "--prescaler", "72", "--target", "stm32", "50", "3", "300", "240")
        self.assertEqual(result.returncode, 0, result.stderr)
        source = os.path.join(self.dir, "use.c")
        with open(source, "w") as f:
            f.write('#include "she.h"\nunsigned next(unsigned k) { return SPWMTABLE[(k + 1u) % SPWMTABLE_EDGES]'
                    ' + (unsigned)SPWMTABLE_LEVEL[k] + SPWMTABLE_ARR + SPWMTABLE_PSC; }\n')
        for language in (["-std=c99"], ["-x", "c++", "-std=c++17"]):
            compiled = subprocess.run([compiler, *language, "-Wall", "-Wextra", "-pedantic", "-Werror", "-c", source,
                                       "-o", os.path.join(self.dir, "use.o")], capture_output=True, text=True)
            self.assertEqual(compiled.returncode, 0, compiled.stderr)

    def test_the_plot_marks_each_angle(self):
        common = ["--modulation", "she", "--angles", "5", "50", "5", "300", "240"]
        report = json.loads(run(self.dir, "--report=json", *common).stdout)
        self.assertEqual(run(self.dir, "--plot", "she.svg", *common).returncode, 0)
        svg = ElementTree.parse(os.path.join(self.dir, "she.svg")).getroot()
        texts = [t.text for t in svg.iter("{http://www.w3.org/2000/svg}text")]
        for a in report["solutions"][0]["angles_deg"]:
            self.assertIn(f"{a:.3f}°", texts)

    def test_a_family_reports_each_table(self):
        result = run(self.dir, "--modulation", "she", "--angles", "3", "--no-files", "--report=json",
                     "--usin-list", "150,240,300", "50", "3", "300", "0")
        self.assertEqual(result.returncode, 0, result.stderr)
        tables = json.loads(result.stdout)["tables"]
        self.assertEqual([t["inputs"]["usin_v"] for t in tables], [150, 240, 300])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
