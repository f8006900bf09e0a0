#!/usr/bin/python3
"""One smoke run of the page in Debian's firefox-esr, headless, driven over
Firefox's own WebDriver BiDi: the page opened from file:// with a design in
its fragment computes the report tesmora-tables prints, in English too, and
draws its plot; a command typed with the program's name sets the design.

Usage: firefox_smoke_test.py PAGE.html TESMORA_TABLES
"""

import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

import websocket

page, native = (os.path.abspath(p) for p in sys.argv[1:3])
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message, file=sys.stderr)
    return condition


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


profile = tempfile.mkdtemp(prefix="tesmora-firefox-")
port = free_port()
# No network: a proxy that goes nowhere, and nothing fetched on start.
with open(os.path.join(profile, "user.js"), "w") as f:
    f.write('user_pref("network.proxy.type", 1);\nuser_pref("network.proxy.http", "127.0.0.1");\n'
            'user_pref("network.proxy.http_port", 9);\nuser_pref("network.proxy.share_proxy_settings", true);\n'
            'user_pref("browser.shell.checkDefaultBrowser", false);\n'
            'user_pref("datareporting.policy.dataSubmissionEnabled", false);\n')
firefox = subprocess.Popen(["firefox-esr", "--headless", "--no-remote", "--profile", profile,
                            "--remote-debugging-port", str(port), "about:blank"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
ws = None
try:
    deadline = time.time() + 60
    while True:
        try:
            # Firefox turns away a handshake that names an origin.
            ws = websocket.create_connection("ws://127.0.0.1:%d/session" % port, timeout=60, suppress_origin=True)
            break
        except OSError:
            if time.time() > deadline:
                raise
            time.sleep(0.3)
    ids = [0]

    def command(method, params):
        ids[0] += 1
        ws.send(json.dumps({"id": ids[0], "method": method, "params": params}))
        while True:
            message = json.loads(ws.recv())
            if message.get("id") == ids[0]:
                if message.get("type") == "error":
                    raise RuntimeError("%s: %s" % (method, message.get("message")))
                return message["result"]

    command("session.new", {"capabilities": {}})
    context = command("browsingContext.getTree", {})["contexts"][0]["context"]

    def evaluate(expression):
        result = command("script.evaluate", {"expression": expression, "target": {"context": context},
                                             "awaitPromise": True})
        if result.get("type") == "exception":
            raise RuntimeError("%s: %s" % (expression[:60], result["exceptionDetails"].get("text")))
        return result["result"].get("value")

    def wait_for(expression, timeout=30):
        deadline = time.time() + timeout
        while time.time() < deadline:
            if evaluate(expression):
                return True
            time.sleep(0.1)
        return False

    def native_report(args):
        work = tempfile.mkdtemp(dir=profile)
        return subprocess.run([native, "--no-files"] + args, cwd=work, capture_output=True).stdout.decode()

    numbers = re.compile(r"-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?")
    for args in (["--report", "--load", "R=10,L=0.01", "50", "200", "300", "220"],
                 ["--report", "--lang", "en", "--modulation", "three-phase", "50", "24", "300", "220"]):
        # A fragment alone would not load the page again.
        command("browsingContext.navigate", {"context": context, "wait": "complete", "url": "about:blank"})
        command("browsingContext.navigate", {"context": context, "wait": "complete",
                                             "url": "file://" + page + "#" + "%20".join(a.replace(",", "%2C")
                                                                                     .replace("=", "%3D")
                                                                                     for a in args)})
        check(wait_for("document.body.dataset.status === 'ok'"), "%s: the design is computed" % args)
        shown = evaluate("document.getElementById('report-text').textContent")
        expected = native_report(args)
        # The figures' last digits may differ: the browser's sine is not the C library's.
        check(numbers.split(shown) == numbers.split(expected), "%s: the report is the program's" % args)
        check(evaluate("!!document.querySelector('#plot-image svg')"), "%s: the plot is drawn" % args)

    # A command typed with the program's name in front, by real key events.
    # (A synthetic paste carries no text in Firefox; Chromium's test pastes.)
    evaluate("(() => { const f = document.getElementById('command'); f.focus(); f.select(); })()")
    typed = "tesmora-tables --report --harmonics 21 50 20 300 220"
    keys = []
    for c in typed:
        keys += [{"type": "keyDown", "value": c}, {"type": "keyUp", "value": c}]
    command("input.performActions", {"context": context,
                                     "actions": [{"type": "key", "id": "keyboard", "actions": keys}]})
    check(wait_for("document.getElementById('opt-harmonics').value === '21'"),
          "a typed command sets the controls: %r" % evaluate("document.getElementById('command').value"))
    check(wait_for("document.getElementById('report-json').textContent.includes('\"pulses\": 20')"),
          "the typed design is computed")
    fetched = evaluate("JSON.stringify(performance.getEntriesByType('resource').map(e => e.name)"
                       ".filter(n => !n.startsWith('data:') && !n.startsWith('blob:')))")
    check(fetched == "[]", "the page fetched %s" % fetched)
finally:
    if ws is not None:
        try:
            ws.close()
        except OSError:
            pass
    firefox.terminate()
    try:
        firefox.wait(20)
    except subprocess.TimeoutExpired:
        firefox.kill()
    shutil.rmtree(profile, ignore_errors=True)

if failures:
    print("firefox_smoke_test: %d failures" % len(failures), file=sys.stderr)
    sys.exit(1)
print("firefox_smoke_test: the page computes, draws and reads a typed command in Firefox ESR")
