#!/usr/bin/python3
"""The browser page's speed and memory in headless Chromium: the time from
opening the file to the first paint (and to the first design shown), the
time from a keystroke to the updated plot at the defaults, at N = 200 and
N = 32767, and for a three-phase bridge at N = 32766 with natural sampling,
--csv and --header (beside the native tesmora-tables making the same), a
tiny design typed while that bridge's whole band is computed, and
the resident memory of the page's processes. Prints medians; times vary with
the machine's load, so nothing here passes or fails.

Usage: benchmarks/page_perftest.py [PAGE.html] [RUNS] [TESMORA_TABLES]
       (default build-web/tesmora.html, 15 runs, build/bin/tesmora-tables)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from urllib.parse import quote

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
page = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build-web", "tesmora.html"))
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 15
native = os.path.abspath(sys.argv[3] if len(sys.argv) > 3 else os.path.join(root, "build", "bin", "tesmora-tables"))
profile = tempfile.mkdtemp(prefix="tesmora-page-bench-")

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--window-size=1280,1000", "--user-data-dir=" + profile):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def updates():
    return int(driver.execute_script("return document.body.dataset.updates || '0'"))


def open_page(fragment=""):
    driver.get("about:blank")
    driver.get("file://" + page + fragment)
    WebDriverWait(driver, 30).until(lambda d: updates() >= 1)


def median(values):
    return statistics.median(values)


def spread(values):
    return "median %7.1f ms   (min %.1f, max %.1f, %d runs)" % (
        median(values), min(values), max(values), len(values))


# Opening the file: the first paint, and the first design drawn.
paint, ready = [], []
for _ in range(runs):
    open_page()
    entries = driver.execute_script(
        "return Object.fromEntries(performance.getEntriesByType('paint').map(e => [e.name, e.startTime]))")
    paint.append(entries.get("first-contentful-paint", entries.get("first-paint")))
    ready.append(driver.execute_script("return window.tesmoraBench.shown"))
print("open the file -> first paint:         " + spread(paint) + "   aim 300 ms")
print("open the file -> first design shown:  " + spread(ready))

# A keystroke in the Usin field -> the plot of the new design on screen.
def keystrokes(fragment):
    open_page(fragment)
    field = driver.find_element(By.ID, "Text4")
    field.click()
    field.send_keys(Keys.END)
    delays = []
    for k in range(runs):
        before = updates()
        field.send_keys("1" if k % 2 == 0 else Keys.BACKSPACE)
        WebDriverWait(driver, 60).until(lambda d: updates() > before)
        time.sleep(0.05)
        timing = driver.execute_script("return window.tesmoraBench")
        delays.append(timing["shown"] - timing["requested"])
    return delays


print("keystroke -> new plot, defaults:      %s   aim 50 ms" % spread(keystrokes("")))
for pulses, aim in ((200, 50), (32767, 500)):
    print("keystroke -> new plot, N = %5d:     %s   aim %d ms" % (
        pulses, spread(keystrokes("#--report%%2050%%20%d%%20300%%20220" % pulses)), aim))

# The page's processes after the last design (N = 32767): the renderer
# and the worker's share in it, and the JavaScript heap.
driver.execute_cdp_cmd("Performance.enable", {})
metrics = {m["name"]: m["value"] for m in driver.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]}


def processes():
    """pid -> (parent pid, command line) of every process."""
    found = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                # Chromium rewrites its command line as one blank-separated text.
                found[int(pid)] = (parent, f.read().replace(b"\0", b" "))
        except OSError:
            continue
    return found


def memory(pid):
    """Resident bytes, and the private dirty ones: what the process made
    itself (heaps, WebAssembly memory, compiled code), without the files it
    maps, such as its fonts, that the system can drop and read again. This is
    about what Chromium's task manager calls the memory footprint."""
    fields = {}
    with open("/proc/%d/smaps_rollup" % pid) as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2 and parts[0].endswith(":") and parts[1].isdigit():
                fields[parts[0][:-1]] = int(parts[1]) * 1024
    return fields.get("Rss", 0), fields.get("Private_Dirty", 0) + fields.get("Swap", 0)


def renderer_memory():
    """The page's renderer: the largest renderer process of this run's
    profile (the others hold Chromium's own pages); workers run inside it."""
    table = processes()
    return max((memory(pid) for pid, (_, command) in table.items()
                if b"--type=renderer" in command and b"--top-chrome-webui" not in command
                and profile.encode() in command), default=(0, 0))


page_rss, page_private = renderer_memory()
# The same measure for an empty page in a fresh renderer, for comparison.
driver.get("about:blank")
driver.execute_script("window.open('about:blank', '_blank', 'noopener')")
time.sleep(1)
driver.switch_to.window(driver.window_handles[-1])
driver.get("data:text/html,<p>empty")
time.sleep(0.5)
blank = sorted(memory(pid) for pid, (_, command) in processes().items()
               if b"--type=renderer" in command and b"--top-chrome-webui" not in command
               and profile.encode() in command)
blank_rss, blank_private = min(blank, key=lambda m: m[1]) if blank else (0, 0)
print("memory after N = 32767: the page's renderer %.1f MB resident, %.1f MB private dirty"
      "   (an empty page's: %.1f MB, %.1f MB; JavaScript heap %.1f MB)   aim 100 MB" % (
          page_rss / 1e6, page_private / 1e6, blank_rss / 1e6, blank_private / 1e6,
          metrics.get("JSHeapUsedSize", 0) / 1e6))
# The bridge with its CSV and header, on the page and from the command line:
# first at orders up to 2001 (as the page's preview computes it), then with
# the default band of 4N + 1 orders, its whole design and its preview.
bridge = ["--report", "--harmonics", "2001", "--modulation", "three-phase", "--sampling", "natural",
          "--csv", "spwm.csv", "--header", "spwm.h", "50", "32766", "300", "220"]
page_delays = keystrokes("#" + quote(" ".join(bridge)))
print("keystroke -> new plot, three-phase natural N = 32766 --csv --header --harmonics 2001:\n"
      "                                      %s   aim 1000 ms" % spread(page_delays))
whole = [a for k, a in enumerate(bridge) if a != "--harmonics" and (k == 0 or bridge[k - 1] != "--harmonics")]
open_page("#" + quote(" ".join(whole)))
field = driver.find_element(By.ID, "Text4")
field.click()
field.send_keys(Keys.END)
previews, wholes = [], []
for k in range(min(runs, 3)):
    before = updates()
    field.send_keys("1" if k % 2 == 0 else Keys.BACKSPACE)
    WebDriverWait(driver, 300).until(lambda d: updates() > before)
    timing = driver.execute_script("return window.tesmoraBench")
    previews.append(timing["previewShown"] - timing["previewRequested"])
    wholes.append(timing["shown"] - timing["requested"])
print("the same at the default band (4N + 1 = 131065 orders):\n"
      "  keystroke -> preview plot (to order 2001): %s   aim 1000 ms\n"
      "  keystroke -> whole design:                 %s" % (spread(previews), spread(wholes)))
# A tiny design typed while the whole band runs: from its last keystroke to
# its plot, the long design being stopped on the way.
tiny = "--report 50 20 300 220"
tiny_delays = []
for _ in range(min(runs, 5)):
    driver.get("about:blank")
    driver.get("file://" + page + "#" + quote(" ".join(whole)))
    WebDriverWait(driver, 60).until(lambda d: d.execute_script(
        "return (window.tesmoraBench && window.tesmoraBench.previews) || null"))
    stopped = driver.execute_script("return window.tesmoraBench.stopped || 0")
    field = driver.find_element(By.ID, "command")
    field.click()
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(tiny)
    # The design shown is the last keystroke's.
    WebDriverWait(driver, 300).until(lambda d: d.execute_script(
        "return window.tesmoraBench.updates > 0 && document.getElementById('command').value === arguments[0] &&"
        " window.tesmoraBench.requested === window.tesmoraBench.lastRequest", tiny))
    timing = driver.execute_script("return window.tesmoraBench")
    tiny_delays.append(timing["shown"] - timing["requested"])
    if timing.get("stopped", 0) <= stopped:
        print("  (the whole band was not stopped in this run)")
print("tiny design typed during a whole band: last keystroke -> its plot:\n"
      "                                      %s   aim 100 ms" % spread(tiny_delays))
if os.access(native, os.X_OK):
    scratch = tempfile.mkdtemp(prefix="tesmora-page-bench-native-")

    def native_ms(arguments):
        times = []
        for _ in range(runs):
            start = time.perf_counter()
            subprocess.run([native, "--no-files"] + arguments, cwd=scratch, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True)
            times.append((time.perf_counter() - start) * 1000)
        return times

    native_times = native_ms(bridge)
    print("  tesmora-tables, --harmonics 2001: %s" % spread(native_times))
    print("  page / tesmora-tables: %.2f (medians; the page also draws the plot)" % (
        median(page_delays) / median(native_times)))
    print("  tesmora-tables, the default band: %s (on every core)" % spread(native_ms(whole)))
    # The CSV alone: the same design with and without --csv, in the page's
    # module (on the page's own thread) and in the native program.
    without = [a for k, a in enumerate(bridge) if a != "--csv" and (k == 0 or bridge[k - 1] != "--csv")]
    module_times = driver.execute_async_script("""
      const [withCsv, withoutCsv, runs, done] = arguments;
      TesmoraModule().then((m) => {
        const time = (args) => { const t = performance.now(); m.design(args); return performance.now() - t; };
        const a = [], b = [];
        for (let k = 0; k < runs; ++k) { a.push(time(withCsv)); b.push(time(withoutCsv)); }
        done([a, b]);
      });""", bridge, without, runs)
    page_csv = median(module_times[0]) - median(module_times[1])
    native_csv = median(native_times) - median(native_ms(without))
    print("  the CSV alone (with --csv minus without): page %.1f ms, tesmora-tables %.1f ms, ratio %.2f" % (
        page_csv, native_csv, page_csv / native_csv if native_csv > 0 else float("nan")))

driver.quit()
