#!/usr/bin/python3
"""The page in a real browser: Debian's Chromium, headless, driven by
Selenium with real key events, the page opened from file:// with the
network cut off, and at the end once from a web host on this machine.

Usage: page_test.py PAGE.html TESMORA_TABLES GOLDEN_DIR [SCREENSHOT.png [AXE.js]]
(AXE.js: npm's axe-core, axe.min.js, for the contrast of the bench)
"""

import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

page, native, golden = (os.path.abspath(p) for p in sys.argv[1:4])
screenshot = sys.argv[4] if len(sys.argv) > 4 else None
axe_script = sys.argv[5] if len(sys.argv) > 5 else None
page_url = "file://" + page
hex_name = "SPWM脉宽数组表16进制.txt"
dec_name = "SPWM脉宽数组表10进制.txt"

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


# A number in the JSON text.
NUMBER = re.compile(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?")


def same_report(shown, expected):
    """The same JSON text, apart from the last digits of floating-point
    figures, within the bound docs/page.md gives: the module's sine and
    cosine are not the C library's."""
    if shown == expected:
        return True
    if NUMBER.split(shown) != NUMBER.split(expected):
        return False
    try:
        report = json.loads(expected)
        udc = abs((report["tables"][0] if "tables" in report else report)["inputs"]["udc_v"])
    except (ValueError, KeyError, IndexError, TypeError):
        return False
    for a, b in zip(NUMBER.findall(shown), NUMBER.findall(expected)):
        if a == b:
            continue
        if re.fullmatch(r"-?\d+", b) or abs(float(a) - float(b)) > 1e-12 * max(1.0, udc, abs(float(b))):
            return False
    return True


def run_native(args, cwd):
    return subprocess.run([native] + args, cwd=cwd, capture_output=True)


scratch = tempfile.mkdtemp(prefix="tesmora-page-")
options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--window-size=1280,1000", "--user-data-dir=" + os.path.join(scratch, "profile"),
             # Anything that tried the network would go nowhere.
             "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>"):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")
# The console's errors, read at the end.
options.set_capability("goog:loggingPrefs", {"browser": "SEVERE"})
options.add_experimental_option("prefs", {
    "download.prompt_for_download": False,
    "profile.default_content_setting_values.automatic_downloads": 1,
})
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
driver.execute_cdp_cmd("Network.enable", {})
driver.execute_cdp_cmd("Network.emulateNetworkConditions", {
    "offline": True, "latency": 0, "downloadThroughput": 0, "uploadThroughput": 0})

downloads = [0]


def new_download_folder():
    downloads[0] += 1
    folder = os.path.join(scratch, "downloads-%d" % downloads[0])
    os.mkdir(folder)
    driver.execute_cdp_cmd("Browser.setDownloadBehavior", {
        "behavior": "allow", "downloadPath": folder, "eventsEnabled": True})
    return folder


def wait_for_files(folder, names, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        present = sorted(os.listdir(folder))
        if present == sorted(names):
            time.sleep(0.3)  # anything more would show up now
            return sorted(os.listdir(folder))
        time.sleep(0.05)
    return sorted(os.listdir(folder))


def read(path):
    with open(path, "rb") as f:
        return f.read()


def open_page(fragment="", shown="(document.body && document.body.dataset.updates) || null"):
    """Loads the page as a new document and waits for its first design (or
    for what `shown` says). A get that changes only the fragment keeps the
    old document, whose update counter is already set: the wait would return
    before the new design is shown. about:blank in between makes every open
    a new load."""
    driver.get("about:blank")
    driver.get(page_url + fragment)
    WebDriverWait(driver, 60).until(lambda d: d.execute_script("return " + shown))


def active_id():
    return driver.execute_script("return document.activeElement && document.activeElement.id")


def replace_text(field_id, text):
    field = driver.find_element(By.ID, field_id)
    field.click()
    field.send_keys(Keys.END)
    for _ in range(len(field.get_attribute("value"))):
        field.send_keys(Keys.BACKSPACE)
    field.send_keys(text)
    return field


def updates():
    return int(driver.execute_script("return document.body.dataset.updates || '0'"))


def wait_update(before):
    WebDriverWait(driver, 60).until(lambda d: updates() > before)


# --- the form ---------------------------------------------------------------

open_page()
check([driver.find_element(By.ID, "Text%d" % k).get_attribute("value") for k in range(1, 5)]
      == ["50", "200", "300", "220"], "initial texts 50 200 300 220")
check(active_id() == "Text1", "Text1 has the focus at the start, not %s" % active_id())
selection = driver.execute_script(
    "const t = document.getElementById('Text1'); return [t.selectionStart, t.selectionEnd]")
check(selection == [0, 2], "Text1 opens with all its text selected: %s" % selection)
labels = {i: driver.find_element(By.ID, i).text for i in
          ("Label4", "Label1_0", "Label1_1", "Label2_0", "Label2_1", "Command1")}
check(labels == {"Label4": "输出频率 ：", "Label1_0": "0-180°分成 ：", "Label1_1": "（即脉冲个数）",
                 "Label2_0": "方波幅值Udc：", "Label2_1": "正弦波幅值Usin：", "Command1": "生成文件"},
      "Chinese labels: %s" % labels)
order = []
for _ in range(4):
    driver.switch_to.active_element.send_keys(Keys.TAB)
    order.append(active_id())
check(order == ["Text2", "Command1", "Text4", "Text3"], "tab order from Text1: %s" % order)
for field_id, label in (("Text1", "输出频率 ："), ("Text3", "方波幅值Udc：")):
    named = driver.execute_script(
        "return document.getElementById(arguments[0]).labels[0].textContent", field_id)
    check(named == label, "%s is labelled %s, not %s" % (field_id, label, named))

# Esc from wherever the focus is in the form, or a click: both files,
# byte for byte the golden ones.
cases = [
    # (texts typed into Text1..Text4, golden case, how it is started)
    (None, "50_200_300_220", ("esc", "Text1")),
    (("50", "20", "300", "220"), "50_20_300_220", ("esc", "Text3")),
    (("50", "3", "300", "220"), "50_3_300_220", ("click", None)),
    (("50", "200", "300", "-220"), "50_200_300_-220", ("esc", "Command1")),
    (("10", "39", "300", "220"), "10_39_300_220", ("esc", "Text4")),
    (("50", "", "300", "220"), "50_0_300_220", ("esc", "Text2")),
    (("50", "20", "-300", "220"), "50_20_-300_220", ("esc", "Text2")),
    (("50", "11", "300", "220"), "50_11_300_220", ("esc", "MainForm")),
]
for texts, case, (how, where) in cases:
    if texts is not None:
        for k, value in enumerate(texts, start=1):
            replace_text("Text%d" % k, value)
    folder = new_download_folder()
    if how == "click":
        driver.find_element(By.ID, "Command1").click()
    else:
        element = driver.find_element(By.ID, where)
        if where == "MainForm":
            # The grey of the form, away from every control.
            webdriver.ActionChains(driver).move_to_element_with_offset(element, 140, 130).click().perform()
        elif where != "Command1":
            element.click()
        else:
            driver.execute_script("arguments[0].focus()", element)
        driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    present = wait_for_files(folder, [hex_name, dec_name])
    if check(present == sorted([hex_name, dec_name]), "%s: downloaded %s" % (case, present)):
        check(read(os.path.join(folder, hex_name)) == read(os.path.join(golden, case + ".hex.txt")),
              "%s: hexadecimal file differs from the golden one" % case)
        check(read(os.path.join(folder, dec_name)) == read(os.path.join(golden, case + ".dec.txt")),
              "%s: decimal file differs from the golden one" % case)
    check(driver.find_element(By.ID, "form-error").text == "", "%s: no error shown" % case)

# A failed run shows the program's own words beside the form, and nothing
# is downloaded.
for texts, expected in ((("0", "200", "300", "220"), "除数为零"),
                        (("50", "40000", "300", "220"), "溢出")):
    for k, value in enumerate(texts, start=1):
        replace_text("Text%d" % k, value)
    folder = new_download_folder()
    driver.switch_to.active_element.send_keys(Keys.ESCAPE)
    WebDriverWait(driver, 60).until(lambda d: d.find_element(By.ID, "form-error").text != "")
    time.sleep(0.5)  # a download, had one started, would be there by now
    check(os.listdir(folder) == [], "%s: downloaded %s after an error" % (texts, os.listdir(folder)))
    work = tempfile.mkdtemp(dir=scratch)
    said = run_native(["--"] + list(texts), work).stderr.decode().strip()
    shown = driver.find_element(By.ID, "form-error").text
    check(shown.startswith(expected) and said == "tesmora-tables: " + shown,
          "%s: the page shows %r, the program says %r" % (texts, shown, said))

# --- the bench ----------------------------------------------------------------


def report_json():
    return driver.execute_script("return document.getElementById('report-json').textContent")


# A link's fragment sets the design; report-json is what --report=json prints.
designs = [
    ["--report=json", "50", "200", "300", "220"],
    ["--report", "--harmonics", "99", "--dead-time", "2.5", "60", "48", "300", "250"],
    ["--report=json", "--header", "spwm.h", "--timer-clock", "72e6", "--center-aligned",
     "--min-pulse", "1", "50", "32767", "300", "220"],
    ["--report", "--plot", "p.svg", "--", "50", "25", "300", "-220"],
    ["--report=json", "--header", "spwm.h", "--timer-clock", "72e6", "--center-aligned",
     "--target", "stm32", "--dead-time", "1", "50", "200", "300", "220"],
    ["--report=json", "--modulation", "three-phase", "--header", "spwm.h", "--timer-clock", "72e6",
     "--center-aligned", "--target", "stm32", "--dma-burst", "50", "21", "300", "170"],
    ["--report=json", "--modulation", "unipolar", "--csv", "spwm.csv", "--header", "spwm.h",
     "--timer-clock", "72e6", "50", "40", "300", "220"],
    ["--report=json", "--dead-time", "1", "--dead-time-model", "first-order", "--load", "R=10,L=0.01",
     "--limits", "ieee1547", "--rated-current", "20", "--modulation", "three-phase", "--reference", "gdpwm",
     "--clamp-angle", "15", "50", "24", "300", "220"],
    ["--report=json", "--modulation", "bipolar", "--dead-time", "2", "--compensate-dead-time", "--load",
     "R=10,L=0.0116", "--header", "spwm.h", "50", "99", "300", "220"],
]
fragment_js = "return Arguments.toFragment(arguments[0])"
for args in designs:
    fragment = driver.execute_script("return '#' + encodeURIComponent(arguments[0].join(' '))", args)
    open_page(fragment)
    work = tempfile.mkdtemp(dir=scratch)
    native_args = ["--no-files"] + [a if not a.startswith("--report") else "--report=json" for a in args]
    expected = run_native(native_args, work)
    shown = report_json()
    check(expected.returncode == 0 and same_report(shown, expected.stdout.decode()),
          "report-json for %s differs from the program's --report=json" % " ".join(args))
    values = [driver.find_element(By.ID, "Text%d" % k).get_attribute("value") for k in range(1, 5)]
    check(values == args[-4:], "the fragment sets the fields: %s" % values)
    for option, control in (("--harmonics", "opt-harmonics"), ("--header", "opt-header"),
                            ("--plot", "opt-plot"), ("--dead-time", "opt-dead-time"),
                            ("--dead-time-model", "opt-dead-time-model"), ("--limits", "opt-limits"),
                            ("--rated-current", "opt-rated-current"), ("--reference", "opt-reference"),
                            ("--clamp-angle", "opt-clamp-angle")):
        if option in args:
            value = driver.find_element(By.ID, control).get_attribute("value")
            check(value == args[args.index(option) + 1], "the fragment sets %s: %r" % (control, value))
    if "--center-aligned" in args:
        check(driver.find_element(By.ID, "opt-center-aligned").is_selected(), "the fragment ticks --center-aligned")
    if "--dma-burst" in args:
        check(driver.find_element(By.ID, "opt-dma-burst").is_selected(), "the fragment ticks --dma-burst")
    if "--compensate-dead-time" in args:
        check(driver.find_element(By.ID, "opt-compensate-dead-time").is_selected(),
              "the fragment ticks --compensate-dead-time")
    if "--target" in args:
        value = driver.find_element(By.ID, "opt-target").get_attribute("value")
        check(value == args[args.index("--target") + 1], "the fragment sets opt-target: %r" % value)
    if "--header" in args:
        folder = new_download_folder()
        driver.find_element(By.ID, "download-header").click()
        present = wait_for_files(folder, ["spwm.h"])
        if check(present == ["spwm.h"], "header download: %s" % present):
            check(read(os.path.join(folder, "spwm.h")) == read(os.path.join(work, "spwm.h")),
                  "the downloaded header differs from tesmora-tables --header")
    if "--csv" in args:
        folder = new_download_folder()
        driver.find_element(By.ID, "download-csv").click()
        present = wait_for_files(folder, ["spwm.csv"])
        if check(present == ["spwm.csv"], "CSV download: %s" % present):
            check(read(os.path.join(folder, "spwm.csv")) == read(os.path.join(work, "spwm.csv")),
                  "the downloaded CSV differs from tesmora-tables --csv")
    if "--plot" in args:
        folder = new_download_folder()
        driver.find_element(By.ID, "download-svg").click()
        present = wait_for_files(folder, ["p.svg"])
        if check(present == ["p.svg"], "plot download: %s" % present):
            check(read(os.path.join(folder, "p.svg")) == read(os.path.join(work, "p.svg")),
                  "the downloaded plot differs from tesmora-tables --plot")

# The example link of the manual.
open_page("#--timer-clock%2072e6%2050%20200%20300%20220")
usage = driver.find_element(By.ID, "usage")
said = run_native(["--timer-clock", "72e6", "50", "200", "300", "220"], scratch).stderr.decode()
check(usage.is_displayed() and usage.get_attribute("textContent") == said,
      "bad arguments show the program's usage message: %r" % usage.get_attribute("textContent")[:80])

open_page("#--bogus%2050")
said = run_native(["--bogus", "50"], scratch).stderr.decode()
check(driver.find_element(By.ID, "usage").get_attribute("textContent") == said,
      "an unknown option shows the program's usage message")

# Typing in the bench: the fragment, the command and report-json follow.
open_page("#--report%2050%20200%20300%20220")
before = updates()
field = driver.find_element(By.ID, "opt-harmonics")
field.click()
field.send_keys("21")
wait_update(before)
fragment = driver.execute_script("return location.hash")
check(fragment == "#--report%20--harmonics%2021%2050%20200%20300%20220",
      "the fragment follows the controls: %s" % fragment)
expected = run_native(["--no-files", "--report=json", "--harmonics", "21", "50", "200", "300", "220"],
                      scratch).stdout.decode()
WebDriverWait(driver, 10).until(lambda d: same_report(report_json(), expected))
check(driver.find_element(By.ID, "command").get_attribute("value") ==
      "--report --harmonics 21 50 200 300 220", "the command line follows the controls")
check(driver.find_element(By.CSS_SELECTOR, "#plot-image svg") is not None, "the plot is drawn inline")

# Typing into the form's fields changes the design too.
before = updates()
replace_text("Text2", "30")
wait_update(before)
WebDriverWait(driver, 10).until(lambda d: '"pulses": 30' in report_json())

# The load: a link's --load sets its controls, and a change of another
# control keeps it; an option the page has no control for stays as typed.
open_page("#" + driver.execute_script(
    "return encodeURIComponent(arguments[0])",
    "--report --load R=10,L=0.01 --bogus-kept 50 200 300 220"))
check(driver.find_element(By.ID, "usage").is_displayed(), "an unknown option still shows the usage message")
open_page("#--report%20--load%20R%3D10%2CL%3D0.01%2050%20200%20300%20220")
loads = [driver.find_element(By.ID, i).get_attribute("value") for i in ("opt-load-r", "opt-load-l", "opt-load-c")]
check(loads == ["10", "0.01", ""], "the fragment sets the load's controls: %s" % loads)
before = updates()
field = driver.find_element(By.ID, "opt-harmonics")
field.click()
field.send_keys("21")
wait_update(before)
command = driver.find_element(By.ID, "command").get_attribute("value")
check(command == "--report --harmonics 21 --load R=10,L=0.01 50 200 300 220",
      "another control keeps the load: %r" % command)
expected = run_native(["--no-files", "--report=json", "--harmonics", "21", "--load", "R=10,L=0.01",
                       "50", "200", "300", "220"], scratch).stdout.decode()
WebDriverWait(driver, 10).until(lambda d: same_report(report_json(), expected))
check("current" in driver.find_element(By.ID, "figures").text.lower() or "电流" in driver.find_element(By.ID, "figures").text,
      "the key figures give the current's THD with a load: %r" % driver.find_element(By.ID, "figures").text)
before = updates()
replace_text("opt-load-c", "1e-5")
wait_update(before)
check("--load R=10,L=0.01,C=1e-5 " in driver.find_element(By.ID, "command").get_attribute("value"),
      "the capacitor joins the load")


def paste(text):
    """A paste into the command field, as the clipboard would deliver it."""
    before = updates()
    driver.execute_script("""
      const field = document.getElementById('command');
      field.focus();
      field.select();
      const data = new DataTransfer();
      data.setData('text/plain', arguments[0]);
      field.dispatchEvent(new ClipboardEvent('paste', {clipboardData: data, bubbles: true, cancelable: true}));""",
                          text)
    wait_update(before)


# Commands pasted as the docs and the headers write them: the program's name
# or path in front, lines continued with a backslash, shell quotes; an option
# the page has no control for is kept as typed, through later changes too.
for text, args in (
        ("tesmora-tables --report 50 200 300 220", ["--report", "50", "200", "300", "220"]),
        ("./build/bin/tesmora-tables --report=json \\\n  --header spwm.h --timer-clock 72e6 \\\n"
         "  --qualifier 'static const' 50 40 300 220\n",
         ["--report=json", "--header", "spwm.h", "--timer-clock", "72e6", "--qualifier", "static const",
          "50", "40", "300", "220"]),
        ("tesmora-tables --report --modulation three-phase --csv \"a b.csv\" 50 24 300 220",
         ["--report", "--modulation", "three-phase", "--csv", "a b.csv", "50", "24", "300", "220"]),
):
    paste(text)
    check(driver.execute_script("return document.body.dataset.status") == "ok",
          "the pasted %r parses: %s" % (text, driver.find_element(By.ID, "usage").get_attribute("textContent")))
    expected = run_native(["--no-files"] + [a if not a.startswith("--report") else "--report=json" for a in args],
                          scratch)
    check(same_report(report_json(), expected.stdout.decode()), "the pasted %r gives the program's report" % text)
    shown = driver.find_element(By.ID, "command").get_attribute("value")
    check(driver.execute_script("return Arguments.split(arguments[0])", shown) == args,
          "the field shows the arguments alone: %r" % shown)

# Families: the family's plot, its reports and its header, as the program
# makes them.
family = ["--no-files", "--report=json", "--header", "fam.h", "--usin-steps", "100:220:60", "50", "20", "300", "220"]
open_page("#" + driver.execute_script("return encodeURIComponent(arguments[0])", " ".join(family)))
work = tempfile.mkdtemp(dir=scratch)
expected = run_native(family, work)
check(expected.returncode == 0 and same_report(report_json(), expected.stdout.decode()),
      "a family's report differs from the program's")
check(driver.find_element(By.ID, "opt-usin-steps").get_attribute("value") == "100:220:60",
      "the fragment sets --usin-steps")
check("3" in driver.find_element(By.ID, "figures").text, "the key figures count the family's tables")
folder = new_download_folder()
driver.find_element(By.ID, "download-header").click()
present = wait_for_files(folder, ["fam.h"])
if check(present == ["fam.h"], "family header download: %s" % present):
    check(read(os.path.join(folder, "fam.h")) == read(os.path.join(work, "fam.h")),
          "the family's header differs from tesmora-tables'")

# The table block: the values of the header (made for it when none is
# asked), and the copy buttons.
open_page("#--report%2050%2020%20300%20220")
table = driver.find_element(By.ID, "table-text").get_attribute("textContent")
check("0x001D, 0x0056, 0x008C" in table and "SPWMTABLE[SPWMTABLE_LENGTH]" in table,
      "the table block holds the header's values: %r" % table[:120])
for button, expected_text in (("copy-command", "tesmora-tables --report 50 20 300 220"),
                              ("copy-link", page_url + "#--report%2050%2020%20300%20220")):
    driver.find_element(By.ID, button).click()
    WebDriverWait(driver, 5).until(lambda d: d.execute_script("return window.tesmoraCopied") is not None)
    copied = driver.execute_script("return window.tesmoraCopied")
    check(copied == expected_text, "%s copies %r, not %r" % (button, expected_text, copied))
    driver.execute_script("window.tesmoraCopied = null")
driver.find_element(By.ID, "copy-table").click()
WebDriverWait(driver, 5).until(lambda d: d.execute_script("return window.tesmoraCopied") is not None)
check(driver.execute_script("return window.tesmoraCopied") == table, "copy-table copies the table block")

# A long design shows that it is being computed, on the plot and the report
# and in words for screen readers; only the last keystroke's result is shown.
open_page("#--report%20--harmonics%202001%20--modulation%20three-phase%20--sampling%20natural%20--csv%20a.csv"
          "%2050%2032766%20300%20220")
# What the plot and the status said while the design was computed.
driver.execute_script("""
  window.busySeen = [];
  new MutationObserver(() => window.busySeen.push([document.getElementById('plot').getAttribute('aria-busy'),
                                                   document.getElementById('status').textContent]))
    .observe(document.getElementById('results'), {attributes: true, subtree: true, childList: true, characterData: true});""")
before = updates()
field = driver.find_element(By.ID, "Text4")
field.click()
field.send_keys(Keys.END)
field.send_keys(Keys.BACKSPACE, "1", Keys.BACKSPACE, "5")
wait_update(before)
WebDriverWait(driver, 60).until(lambda d: '"usin_v": 225' in report_json())
seen = driver.execute_script("return window.busySeen")
check(["true", "正在计算……"] in seen, "a long design shows its busy state: %s" % seen[:5])
check(seen[-1] == ["false", ""], "the busy state ends: %s" % seen[-1:])
check(driver.execute_script("return window.tesmoraBench.updates") <= before + 2,
      "designs of superseded keystrokes are dropped, not shown")

# Every control of the bench has a name for a screen reader.
unnamed = driver.execute_script("""
  return [...document.querySelectorAll('#bench input, #bench select, #bench button')]
    .filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
    .map(e => e.id);""")
check(unnamed == [], "controls without a label: %s" % unnamed)

# A long table's default band (4N + 1 orders): a preview to order 2001
# first, then the whole design, which is the program's.
open_page("#--report%20--modulation%20bipolar%2050%204000%20300%20220")
expected = run_native(["--no-files", "--report=json", "--modulation", "bipolar", "50", "4000", "300", "220"],
                      scratch).stdout.decode()
check(same_report(report_json(), expected), "the whole band's report is the program's")
check(driver.execute_script("return window.tesmoraBench.previews") == 1, "one preview came first")
# Its text report is too long to lay out at once: the page shows its first
# lines and downloads the whole, which is the program's.
shown = driver.find_element(By.ID, "report-text").get_attribute("textContent")
check(re.search(r"其余 \d+ 行未显示", shown.splitlines()[-1]) is not None, "a long report says what it leaves out")
folder = new_download_folder()
driver.find_element(By.ID, "download-text").click()
present = wait_for_files(folder, ["tesmora-report.txt"])
if check(present == ["tesmora-report.txt"], "text report download: %s" % present):
    whole = read(os.path.join(folder, "tesmora-report.txt")).decode()
    said = run_native(["--no-files", "--report", "--modulation", "bipolar", "50", "4000", "300", "220"],
                      scratch).stdout.decode()
    check(NUMBER.split(whole) == NUMBER.split(said) and shown.startswith(whole[:1000]),
          "the downloaded text report is the program's")
check(driver.find_element(By.ID, "status").text == "" and
      driver.execute_script("return document.getElementById('plot').getAttribute('aria-busy')") == "false",
      "the preview's busy state ends with the whole design")

# A refused command stays the design: a later change of a control edits the
# command as typed instead of rebuilding it from the controls, which never
# held it.
open_page("#--report%2050%20200%20300%20220")
refused = "--report --load R=10,L=0.01 --limits ieee1547 50 200 300 220"
said = run_native(refused.split(), scratch).stderr.decode()
check("needs --rated-current" in said, "the native program refuses %r: %r" % (refused, said))
paste(refused)
check(driver.find_element(By.ID, "usage").get_attribute("textContent") == said,
      "the refused command shows the program's message")
for control, text, command in (
        ("opt-rated-current", "10", "--report --load R=10,L=0.01 --limits ieee1547 --rated-current 10 50 200 300 220"),
        ("opt-load-c", "1e-5", "--report --load R=10,L=0.01,C=1e-5 --limits ieee1547 --rated-current 10 50 200 300 220")):
    before = updates()
    replace_text(control, text)
    wait_update(before)
    shown = driver.find_element(By.ID, "command").get_attribute("value")
    check(shown == command, "after %s = %s the command is %r" % (control, text, shown))
check(driver.execute_script("return document.body.dataset.status") == "ok", "the edited typed command is accepted")
expected = run_native(["--no-files", "--report=json"] + command.split()[1:], scratch).stdout.decode()
check(same_report(report_json(), expected), "the typed command's design is the program's")
loads = [driver.find_element(By.ID, i).get_attribute("value") for i in ("opt-load-r", "opt-load-l", "opt-load-c")]
check(loads == ["10", "0.01", "1e-5"] and driver.find_element(By.ID, "opt-limits").get_attribute("value") == "ieee1547",
      "once accepted, the controls hold the typed design: %s" % loads)
# Once shown, the controls hold it, and a field of the form edits it as before.
before = updates()
replace_text("Text2", "24")
wait_update(before)
check(driver.find_element(By.ID, "command").get_attribute("value") ==
      "--report --load R=10,L=0.01,C=1e-5 --limits ieee1547 --rated-current 10 50 24 300 220",
      "after the typed design, the controls build the command")

# In the error state the last good design is marked out of date and is not
# copied as if it were the refused one's.
open_page("#--report%20--header%20a.h%2050%2020%20300%20220")
check(not driver.find_element(By.ID, "stale-note").is_displayed(), "a good design is not marked out of date")
check(driver.find_element(By.ID, "copy-header").is_enabled(), "a good design's header can be copied")
before = updates()
replace_text("Text3", "0")
wait_update(before)
check(driver.execute_script("return document.body.dataset.status") != "ok", "Udc 0 is refused")
check(driver.find_element(By.ID, "stale-note").is_displayed(), "the old results are marked out of date")
check(not driver.find_element(By.ID, "copy-header").is_enabled() and
      not driver.find_element(By.ID, "copy-table").is_enabled(), "the old design's copy buttons are disabled")
opacity = driver.execute_script("return getComputedStyle(document.getElementById('plot')).opacity")
check(float(opacity) < 1, "the old plot is greyed: opacity %s" % opacity)
driver.execute_script("window.tesmoraCopied = null; document.getElementById('copy-header').click()")
check(driver.execute_script("return window.tesmoraCopied") is None, "a click copies nothing in the error state")
before = updates()
replace_text("Text3", "300")
wait_update(before)
check(not driver.find_element(By.ID, "stale-note").is_displayed() and
      driver.find_element(By.ID, "copy-header").is_enabled(), "a good design again is current")

# A tiny design typed while a whole long band is computed stops that design:
# the tiny one is shown next, and the long one never.
# The preview is shown, and the whole band has been sent on.
open_page("#--report=json%20--modulation%20three-phase%20--sampling%20natural%20--csv%20a.csv%20--header%20a.h"
          "%2050%2032766%20300%20220", shown="(window.tesmoraBench && window.tesmoraBench.previews) || null")
check(updates() == 0, "the whole band is still being computed when the tiny design is typed")
check(driver.find_element(By.ID, "opt-harmonics").get_attribute("value") == "",
      "the preview's --harmonics 2001 does not go into the controls")
driver.execute_script("""
  window.shownPulses = [];
  new MutationObserver(() => window.shownPulses.push(document.body.dataset.status === 'ok' ?
      (document.getElementById('report-json').textContent.match(/"pulses": (\\d+)/) || [])[1] : 'refused'))
    .observe(document.body, {attributes: true, attributeFilter: ['data-updates']});""")
field = driver.find_element(By.ID, "command")
field.click()
field.send_keys(Keys.CONTROL, "a")
expected = run_native(["--no-files", "--report=json", "50", "20", "300", "220"], scratch).stdout.decode()
field.send_keys("--report=json 50 20 300 220")
WebDriverWait(driver, 60).until(lambda d: same_report(report_json(), expected))
shown_pulses = driver.execute_script("return window.shownPulses")
# (A refused part of the command leaves the old report in place: only a
# design that is shown counts.)
check("32766" not in shown_pulses, "the long design was never shown: %s" % shown_pulses)
check(driver.execute_script("return window.tesmoraBench.stopped") >= 1, "the long design was stopped")
before = updates()
replace_text("Text2", "21")
wait_update(before)
check('"pulses": 21' in report_json(), "the stopped worker's successor goes on computing designs")

# Digits other than 0-9, as a Chinese input method types them, get a hint on
# the bench; the classic form converts them as the window does.
open_page("#--report%2050%2020%20300%20220")
check(not driver.find_element(By.ID, "digit-hint").is_displayed(), "no hint for plain digits")
before = updates()
replace_text("Text1", "\uff15\uff10")
wait_update(before)
hint = driver.find_element(By.ID, "digit-hint")
check(hint.is_displayed() and "\uff15\uff10" in hint.text and "\u201c50\u201d" in hint.text,
      "full-width digits get a hint naming the plain ones: %r" % hint.text)
folder = new_download_folder()
driver.find_element(By.ID, "Command1").click()
WebDriverWait(driver, 60).until(lambda d: d.find_element(By.ID, "form-error").text != "")
# The program's last line is its error; before it, it warns that the text is read as 0.
said = run_native(["--", "\uff15\uff10", "20", "300", "220"],
                  tempfile.mkdtemp(dir=scratch)).stderr.decode().strip().split("\n")[-1]
check(said == "tesmora-tables: " + driver.find_element(By.ID, "form-error").text,
      "the form reads full-width digits as the program does: %r" % said)
before = updates()
replace_text("Text1", "\u0665\u0660")  # Arabic-Indic 50: no plain spelling is offered
wait_update(before)
check("\u0665\u0660" in hint.text and "\u201c50\u201d" not in hint.text, "other digits get a hint: %r" % hint.text)
before = updates()
replace_text("Text1", "50")
wait_update(before)
check(not hint.is_displayed(), "the hint goes with the digits")

# The two toggles are WCAG 2.2 targets of at least 24 px, and one Tab after
# the form's last field a skip link leads to the copy buttons.
open_page("#--report%20--header%20a.h%2050%2020%20300%20220")
heights = driver.execute_script(
    "return [...document.querySelectorAll('summary')].map(e => e.getBoundingClientRect().height)")
check(len(heights) == 2 and min(heights) >= 24, "the summary toggles are at least 24 px high: %s" % heights)
driver.find_element(By.ID, "Text3").click()
driver.switch_to.active_element.send_keys(Keys.TAB)
check(active_id() == "skip-to-copies", "a Tab after the form's last field reaches the skip link: %s" % active_id())
check(driver.find_element(By.ID, "skip-to-copies").is_displayed(), "the skip link shows while it has the focus")
hash_before = driver.execute_script("return location.hash")
driver.switch_to.active_element.send_keys(Keys.ENTER)
check(active_id() == "copy-table", "the skip link leads to the first copy button: %s" % active_id())
check(driver.execute_script("return location.hash") == hash_before, "the skip link leaves the design's address")

# The English figures line joins its warnings as English does.
open_page("#--report%20--lang%20en%20--dead-time%205%2050%20200%20300%20220")
figures = driver.find_element(By.ID, "figures").text
check("warnings: " in figures and "; " in figures and "\uff1b" not in figures,
      "the English figures join warnings with '; ': %r" % figures)

# English for the bench, its report and its plot, Chinese for the form.
open_page("#--report%2050%20200%20300%20220")
before = updates()
driver.find_element(By.ID, "language").send_keys(Keys.ENTER)
wait_update(before)
check(driver.find_element(By.ID, "bench-title").text == "Design bench", "the bench switches to English")
check(driver.find_element(By.ID, "Label4").text == "输出频率 ：", "the form stays Chinese")
check(driver.find_element(By.ID, "report-text").get_attribute("aria-label") == "Report",
      "the report's name for screen readers switches too")
check(driver.find_element(By.ID, "command").get_attribute("value") == "--report --lang en 50 200 300 220",
      "the command asks for English")
english = run_native(["--no-files", "--report", "--lang", "en", "50", "200", "300", "220"], scratch).stdout.decode()
shown = driver.find_element(By.ID, "report-text").get_attribute("textContent")
check(shown.startswith("SPWM pulse-width table report") and NUMBER.split(shown) == NUMBER.split(english),
      "the English report is the program's --lang en: %r" % shown[:60])
svg = driver.execute_script("return document.querySelector('#plot-image svg').outerHTML")
check(not re.search("[\u2e80-\uffff]", svg), "the plot is drawn in English")
check(not re.search("[\u2e80-\uffff]", driver.find_element(By.ID, "results").text),
      "no Chinese is left in the bench's results")
open_page("#--report%20--lang%20zh%2050%20200%20300%20220")
check(driver.find_element(By.ID, "bench-title").text == "设计台", "--lang zh in a link turns the bench Chinese")

# Nothing but the page itself was loaded.
fetched = driver.execute_script(
    "return performance.getEntriesByType('resource').map(e => e.name)"
    ".filter(n => !n.startsWith('data:') && !n.startsWith('blob:'))")
check(fetched == [], "the page fetched %s" % fetched)
errors = [entry for entry in driver.get_log("browser") if entry["level"] == "SEVERE"]
check(errors == [], "errors in the console: %s" % errors)

# The bench's contrast and the rest of WCAG 2 AA as axe-core checks it, in
# both languages, with a bridge's report and a load. The classic form is
# left out on purpose: it copies the window's colours (green on grey), as
# the window has them.
if axe_script:
    with open(axe_script, encoding="utf-8") as f:
        axe_source = f.read()
    for fragment in ("#--report%20--load%20R%3D10%2CL%3D0.01%20--header%20a.h%2050%20200%20300%20220",
                     "#--report%20--lang%20en%20--modulation%20three-phase%2050%2024%20300%20220"):
        open_page(fragment)
        driver.execute_script(axe_source)
        violations = driver.execute_async_script("""
          const done = arguments[arguments.length - 1];
          axe.run({include: [['#bench']], exclude: [['.classic']]},
                  {runOnly: {type: 'tag', values: ['wcag2a', 'wcag2aa']}})
            .then((r) => done(r.passes.some((p) => p.id === 'color-contrast') ? r.violations.map((v) => v.id + ': ' +
                   v.nodes.slice(0, 3).map((n) => n.target.join(' ')).join(', ')) : ['color-contrast was not checked']))
            .catch((e) => done(['axe failed: ' + e]));""")
        check(violations == [], "axe-core finds in the bench (%s): %s" % (fragment, violations))

if screenshot:
    # The first look at a laptop's screen: the plot and the key figures
    # above the fold, the plot starting in the top half.
    driver.set_window_size(1366, 768)
    inner = driver.execute_script("return [innerWidth, innerHeight]")
    driver.set_window_size(1366 + 1366 - inner[0], 768 + 768 - inner[1])
    open_page("#--report%20--header%20spwm_table.h%20--timer-clock%2072e6%2050%2048%20300%20220")
    # Measured once the layout of the new size has been painted.
    driver.execute_async_script(
        "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done()))")
    box = driver.execute_script("""
      const r = document.querySelector('#plot-image svg').getBoundingClientRect();
      const f = document.getElementById('figures').getBoundingClientRect();
      return [r.top, r.bottom, r.height, f.bottom, innerHeight];""")
    check(box[0] < box[4] / 2 and box[1] <= box[4] and box[2] > 300 and box[3] < box[0] + 5,
          "at 1366 x 768 the key figures and the whole plot are on the first screen: %s" % box)
    widths = driver.execute_script("""
      return [document.querySelector('#plot-image svg').getBoundingClientRect().width,
              document.getElementById('plot-image').clientWidth];""")
    check(abs(widths[0] - widths[1]) < 1, "at 1366 x 768 the plot takes its box's width: %s" % widths)
    driver.save_screenshot(screenshot)
    # A phone: one column, the plot at a legible width that scrolls sideways.
    driver.set_window_size(390, 844)
    inner = driver.execute_script("return innerWidth")
    driver.set_window_size(390 + 390 - inner, 844)
    open_page("#--report%2050%20200%20300%20220")
    widths = driver.execute_script("""
      return [document.querySelector('#plot-image svg').getBoundingClientRect().width,
              document.getElementById('plot').clientWidth, document.documentElement.scrollWidth, innerWidth];""")
    check(widths[0] >= 700 and widths[1] < widths[0] and widths[2] <= widths[3],
          "on a phone the plot keeps its size in a sideways scroll, the page does not: %s" % widths)
    check("左" not in driver.find_element(By.CLASS_NAME, "hint").text, "the hint names no side")
    # Its title lines wrap above it, inside the screen, and the plot's own
    # copies, which the sideways scroll would cut, are hidden.
    headings = driver.execute_script("""
      return [...document.querySelectorAll('#plot-headings p')].map(p => [p.textContent,
              p.getBoundingClientRect().left, p.getBoundingClientRect().right]);""")
    svg_headings = driver.execute_script("""
      return [...document.querySelectorAll('#plot-image svg text')].filter(t => getComputedStyle(t).display !== 'none'
              && Number(t.getAttribute('font-size')) >= 14).length;""")
    check(len(headings) >= 2 and any("SPWM" in h[0] for h in headings) and any("THD" in h[0] for h in headings)
          and all(h[1] >= 0 and h[2] <= widths[3] for h in headings) and svg_headings == 0,
          "on a phone the title and the THD line are whole on the screen: %s, %d in the plot" % (headings, svg_headings))
    driver.save_screenshot(screenshot.replace(".png", "-phone.png"))

driver.quit()

# From a static web host: the same page over HTTP asks the host for itself
# and nothing else.
requests = []


class Host(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=os.path.dirname(page), **kwargs)

    def log_message(self, format, *args):
        requests.append(self.requestline)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Host)
threading.Thread(target=server.serve_forever, daemon=True).start()
hosted = webdriver.ChromeOptions()
hosted.binary_location = "/usr/bin/chromium"
for flag in ("--headless=new", "--disable-gpu", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--no-first-run",
             "--user-data-dir=" + os.path.join(scratch, "profile-hosted")):
    hosted.add_argument(flag)
if os.geteuid() == 0:
    hosted.add_argument("--no-sandbox")
driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=hosted)
driver.get("http://127.0.0.1:%d/%s#--report=json%%2050%%2020%%20300%%20220" % (
    server.server_address[1], os.path.basename(page)))
WebDriverWait(driver, 60).until(lambda d: d.execute_script("return document.body.dataset.updates || null"))
expected = run_native(["--no-files", "--report=json", "50", "20", "300", "220"], scratch).stdout.decode()
check(same_report(report_json(), expected), "from a web host, report-json differs from the program's")
check(requests == ["GET /%s HTTP/1.1" % os.path.basename(page)], "the host was asked for %s" % requests)
driver.quit()
server.shutdown()
shutil.rmtree(scratch, ignore_errors=True)
if failures:
    print("page_test: %d failures" % len(failures), file=sys.stderr)
    sys.exit(1)
print("page_test: the form, the downloads, the errors and the bench behave in Chromium")
