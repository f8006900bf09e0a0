#!/usr/bin/python3
"""The table of the large designs' costs, measured again: each design as a
whole process of tesmora-tables, run in turn with its baseline (the same
design on one core, the plain run, cp of the files, a static program that
only writes the two files), medians of the runs and of the ratios pair by
pair, beside the figures the table started from and the aims. Times vary
with the machine's load, so nothing here passes or fails.

Usage: benchmarks/speed_table_perftest.py [TESMORA_TABLES] [RUNS] [--page]
       (default build/bin/tesmora-tables, 11 runs; --page also runs
       benchmarks/page_perftest.py for the page's rows)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
positional = [a for a in sys.argv[1:] if not a.startswith("--")]
program = os.path.abspath(positional[0] if positional else os.path.join(root, "build", "bin", "tesmora-tables"))
runs = int(positional[1]) if len(positional) > 1 else 11
cores = len(os.sched_getaffinity(0))
scratch = tempfile.mkdtemp(prefix="tesmora-speed-table-")


def run(argv, directory=scratch, cpus=None):
    """One process: its wall time in seconds and its peak resident memory in MB."""
    started = time.perf_counter()
    child = subprocess.Popen(argv, cwd=directory, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             preexec_fn=(lambda: os.sched_setaffinity(0, cpus)) if cpus else None)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - started
    if status != 0:
        sys.exit("speed_table_perftest: failed (%d): %s" % (status, " ".join(argv)))
    return wall, usage.ru_maxrss / 1024


def paired(a, b, count=runs):
    """a and b in turn after one warm-up each: their median times and the median of a / b."""
    run(*a)
    run(*b)
    times_a, times_b = [], []
    for _ in range(count):
        times_a.append(run(*a)[0])
        times_b.append(run(*b)[0])
    ratios = [x / y for x, y in zip(times_a, times_b)]
    return statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)


def ms(seconds):
    return "%.0f ms" % (seconds * 1000) if seconds >= 0.01 else "%.2f ms" % (seconds * 1000)


def row(design, today, now, aim):
    print("| %s | %s | %s | %s |" % (design, today, now, aim))


def tables(*arguments):
    return [program, "--no-files"] + list(arguments)


THREE_PHASE = ["--modulation", "three-phase", "--sampling", "natural", "--report=json"]
DEAD_TIME = ["--dead-time", "0.2", "--load", "R=5,L=0.01"]
BRIDGE = ["50", "32766", "300", "220"]
FOUR = set(sorted(os.sched_getaffinity(0))[:4])
ONE = set(sorted(os.sched_getaffinity(0))[:1])


def spectrum_rows():
    on4, on1, ratio = paired((tables(*THREE_PHASE, *BRIDGE), scratch, FOUR), (tables(*THREE_PHASE, *BRIDGE), scratch, ONE))
    row("three-phase natural, N = 32766, H = 4N + 1, JSON", "604 ms on 4 cores (2 s CPU)",
        "%s on 4 cores, %s on one (4 / 1: %.2f)" % (ms(on4), ms(on1), ratio), "100 ms on one core")
    design = tables(*THREE_PHASE, *DEAD_TIME, *BRIDGE)
    on4, on1, ratio = paired((design, scratch, FOUR), (design, scratch, ONE), max(3, runs // 3))
    row("the same with --dead-time and --load", "2214 ms",
        "%s on 4 cores, %s on one (4 / 1: %.2f)" % (ms(on4), ms(on1), ratio), "300 ms on 4 cores, 1 s on one")
    design = tables(*THREE_PHASE, *DEAD_TIME, "--harmonics", "2001", *BRIDGE)
    on4, on1, ratio = paired((design, scratch, FOUR), (design, scratch, ONE), max(3, runs // 3))
    row("the same at H = 2001", "550 ms; 4 cores gain 1.07×",
        "%s on 4 cores, %s on one; 4 cores gain %.2f×" % (ms(on4), ms(on1), 1 / ratio), "100 ms")


def header_row():
    """--header beside the same run without it, in a tmpfs folder and on this disk."""
    found = []
    for where in ("/dev/shm", root):
        if not os.path.isdir(where) or not os.access(where, os.W_OK):
            continue
        folder = tempfile.mkdtemp(prefix="tesmora-speed-header-", dir=where)
        with_header = [program, "--header", "h.h", "50", "32767", "300", "220"]
        plain = [program, "50", "32767", "300", "220"]
        a, b, ratio = paired((with_header, folder), (plain, folder), runs * 5)
        kind = subprocess.run(["stat", "-f", "-c", "%T", folder], capture_output=True, text=True).stdout.strip()
        found.append("%.2f× %s (%s against %s; +%.2f ms)" % (ratio, kind, ms(a), ms(b), (a - b) * 1000))
        shutil.rmtree(folder)
    row("`--header` at N = 32767 against the plain run", "1.63× tmpfs, 1.93–2.02× ext4", "; ".join(found),
        "1.3× tmpfs; on a disk the fsync alone more")


def family_row():
    family = tables("--report=json", "--usin-steps", "0:999:1", "1", "32767", "1000", "220")
    peaks, times = [], []
    for _ in range(3):
        wall, peak = run(family)
        peaks.append(peak)
        times.append(wall)
    row("1000 tables at N = 32767, `--report=json`, default band, %d cores" % cores, "1.57 GB peak",
        "%.0f MB peak, %.1f s (medians of 3)" % (statistics.median(peaks), statistics.median(times)), "300 MB")


def two_writes_program(folder):
    """A static C program that only writes the classic run's two files, their bytes in it."""
    made = tempfile.mkdtemp(prefix="tesmora-speed-made-", dir=scratch)
    run([program], made)
    source = ["#include <fcntl.h>", "#include <unistd.h>"]
    names = sorted(os.listdir(made))
    for k, name in enumerate(names):
        data = open(os.path.join(made, name), "rb").read()
        source.append("static const char name%d[] = {%s, 0};" % (k, ",".join(str(b) for b in name.encode())))
        source.append("static const char data%d[] = {%s};" % (k, ",".join(str(b) for b in data)))
    source.append("int main(void) {")
    for k in range(len(names)):
        source.append("  { int fd = open(name%d, O_WRONLY | O_CREAT | O_TRUNC, 0644);" % k)
        source.append("    if (fd < 0 || write(fd, data%d, sizeof data%d) != (long)sizeof data%d) return 1;" % (k, k, k))
        source.append("    close(fd); }")
    source.append("  return 0;\n}")
    c = os.path.join(folder, "two_writes.c")
    with open(c, "w") as f:
        f.write("\n".join(source) + "\n")
    binary = os.path.join(folder, "two_writes")
    if subprocess.run(["cc", "-O2", "-static", "-o", binary, c]).returncode != 0:
        return None
    return binary


def startup_row():
    folder = tempfile.mkdtemp(prefix="tesmora-speed-start-", dir=scratch)
    writes = two_writes_program(folder)
    classic = tempfile.mkdtemp(prefix="tesmora-speed-classic-", dir=scratch)
    now = []
    if writes:
        a, b, ratio = paired(([program], classic), ([writes], folder), runs * 5)
        now.append("the classic run %.2f× the static two-write program (%s against %s)" % (ratio, ms(a), ms(b)))
    if shutil.which("strace"):
        traced = subprocess.run(["strace", "-f", "-c", "-o", os.path.join(folder, "calls"), program, "--version"],
                                capture_output=True)
        calls = open(os.path.join(folder, "calls")).read() if traced.returncode == 0 else ""
        count = [line.split()[3] for line in calls.splitlines() if line.endswith(" rt_sigaction")]
        now.append("%s `rt_sigaction` for `--version`" % (count[0] if count else "no"))
    row("start-up", "104 `rt_sigaction` even for `--version`; the classic run 1.41–1.69× a static two-write program",
        "; ".join(now) or "(no C compiler, no strace)", "1.1×")


def baseline_rows():
    copies = tempfile.mkdtemp(prefix="tesmora-speed-copies-", dir=scratch)
    source = tempfile.mkdtemp(prefix="tesmora-speed-source-", dir=scratch)
    run([program, "50", "32767", "300", "220"], source)
    cp = ["cp"] + [os.path.join(source, name) for name in sorted(os.listdir(source))] + [copies]
    classic = tempfile.mkdtemp(prefix="tesmora-speed-classic-", dir=scratch)
    a, b, ratio = paired(([program, "50", "32767", "300", "220"], classic), (cp, copies), runs * 3)
    row("the classic run at N = 32767 against `cp` of its files", "0.78–0.92×",
        "%.2f× (%s against %s)" % (ratio, ms(a), ms(b)), "")
    report = [program, "--report", "--harmonics", "2001", "1", "32767", "300", "220"]
    a, b, ratio = paired((report, classic), ([program, "1", "32767", "300", "220"], classic), runs * 3)
    row("the report at H = 2001 (N = 32767) against the plain run", "2.0–2.4×",
        "%.2f× (%s against %s)" % (ratio, ms(a), ms(b)), "")


def page_rows():
    if "--page" not in sys.argv:
        row("the page's whole band; a tiny design typed while it runs", "7.6–10.6 s; 11.2 s median",
            "not run: benchmarks/page_perftest.py (or --page)", "1.5 s; stopped at once")
        return
    subprocess.run([sys.executable, os.path.join(root, "benchmarks", "page_perftest.py")])


def main():
    print("tesmora-tables: %s, %d cores, medians of %d runs (more for short ones)\n" % (program, cores, runs))
    print("| design | at the start | now | aim |")
    print("|---|---|---|---|")
    baseline_rows()
    spectrum_rows()
    page_rows()
    header_row()
    family_row()
    startup_row()
    shutil.rmtree(scratch, ignore_errors=True)


main()
