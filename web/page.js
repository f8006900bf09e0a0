// The classic form and the design bench, both over the same C++ module.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const fields = ["Text1", "Text2", "Text3", "Text4"].map($);
  const modulePromise = TesmoraModule();
  modulePromise.catch(() => {
    $("form-error").textContent = "此浏览器无法运行 WebAssembly：请换用新版浏览器。";
  });

  // --- the classic form ---------------------------------------------------

  // The button's picture has red where the face shows through.
  function clearRed(img) {
    const draw = () => {
      try {
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth;
        canvas.height = img.naturalHeight;
        const g = canvas.getContext("2d");
        g.drawImage(img, 0, 0);
        const image = g.getImageData(0, 0, canvas.width, canvas.height);
        const p = image.data;
        for (let k = 0; k < p.length; k += 4) {
          if (p[k] === 255 && p[k + 1] === 0 && p[k + 2] === 0) p[k + 3] = 0;
        }
        g.putImageData(image, 0, 0);
        img.src = canvas.toDataURL();
      } catch (error) {
        // The picture stays as it is.
      }
    };
    if (img.complete) draw();
    else img.addEventListener("load", draw, { once: true });
  }
  clearRed($("Command1Picture"));

  function download(name, data, type) {
    const url = URL.createObjectURL(new Blob([data], { type }));
    const a = document.createElement("a");
    a.href = url;
    a.download = name;
    a.hidden = true;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // What the button and Esc do: both files, or the error and no file at all.
  async function generate() {
    const module = await modulePromise;
    const result = module.tableFiles(...fields.map((field) => field.value));
    const error = $("form-error");
    if (result.error) {
      error.textContent = result.error;
      return;
    }
    error.textContent = "";
    for (const file of result.files) download(file.name, file.bytes, "application/octet-stream");
  }
  $("Command1").addEventListener("click", generate);
  $("MainForm").addEventListener("keydown", (event) => {
    if (event.key === "Escape") {
      event.preventDefault();
      generate();
    }
  });

  // --- the bench: controls and arguments ---------------------------------

  const opt = (name) => $("opt-" + name);
  const textOptions = ["harmonics", "dead-time", "load-r", "load-l", "load-c", "plot", "usin-steps",
    "usin-list", "header", "name", "per-line", "qualifier", "timer-clock", "prescaler", "min-pulse",
    "max-duty", "clamp-angle", "rated-current", "csv", "other"];
  // The options the controls stand for; any other is kept in "other" as typed.
  const controlled = new Set(["directory", "no-files", "harmonics", "dead-time", "dead-time-model",
    "compensate-dead-time", "load",
    "limits", "rated-current", "plot",
    "usin-steps", "usin-list", "header", "name", "type", "per-line", "hex", "dec", "qualifier",
    "timer-clock", "prescaler", "center-aligned", "min-pulse", "max-duty", "modulation", "reference",
    "clamp-angle", "sampling", "alignment", "csv", "lang", "target", "dma-burst"]);
  let english = false;

  // The words of "other", or none while it does not parse.
  function otherWords() {
    try {
      return Arguments.split(opt("other").value);
    } catch (error) {
      return [];
    }
  }

  // The arguments of the command the page shows, in the order --help lists them.
  function argumentsFromControls() {
    const a = [];
    const given = (name) => opt(name).value !== "";
    const add = (name) => { if (given(name)) a.push("--" + name, opt(name).value); };
    if (given("directory")) a.push("-C", opt("directory").value);
    if (opt("no-files").checked) a.push("--no-files");
    const report = opt("report").value;
    if (report === "text") a.push("--report");
    if (report === "json") a.push("--report=json");
    if (english && options.some((o) => o.name === "lang")) a.push("--lang", "en");
    ["harmonics", "dead-time", "dead-time-model"].forEach(add);
    if (opt("compensate-dead-time").checked) a.push("--compensate-dead-time");
    const load = [["R", "load-r"], ["L", "load-l"], ["C", "load-c"]]
      .filter(([, name]) => given(name)).map(([key, name]) => key + "=" + opt(name).value);
    if (load.length) a.push("--load", load.join(","));
    ["limits", "rated-current"].forEach(add);
    ["usin-steps", "usin-list", "plot", "header", "name"].forEach(add);
    if (given("type")) a.push("--type", opt("type").value);
    add("per-line");
    if (given("radix")) a.push("--" + opt("radix").value);
    ["qualifier", "timer-clock", "prescaler"].forEach(add);
    if (opt("center-aligned").checked) a.push("--center-aligned");
    ["min-pulse", "max-duty"].forEach(add);
    if (given("target")) a.push("--target", opt("target").value);
    if (opt("dma-burst").checked) a.push("--dma-burst");
    ["modulation", "reference", "clamp-angle", "sampling", "alignment", "csv"].forEach(add);
    a.push(...otherWords());
    const values = fields.map((field) => field.value);
    if (values.some(Arguments.looksLikeOption)) a.push("--");
    return a.concat(values);
  }

  // A command cut into its options, each with the words it was written in,
  // and its four values; options is the parser's own list of them.
  function commandParts(args) {
    const groups = [];
    const values = [];
    for (let k = 0; k < args.length; ++k) {
      const a = args[k];
      if (a === "--") {
        values.push(...args.slice(k + 1));
        break;
      }
      if (!Arguments.looksLikeOption(a)) {
        values.push(a);
        continue;
      }
      let option;
      let inline;
      let name;
      if (a.startsWith("--")) {
        const equals = a.indexOf("=");
        name = a.slice(2, equals < 0 ? undefined : equals);
        option = options.find((o) => o.name === name);
        inline = equals >= 0;
      } else {
        option = options.find((o) => o.short === a[1]);
        name = option ? option.name : "";  // -h
        inline = a.length > 2;
      }
      const words = [a];
      if (option && option.value && !inline && k + 1 < args.length) words.push(args[++k]);
      groups.push({ name, known: Boolean(option), words });
    }
    return { groups, values };
  }

  function joinParts(groups, values) {
    const a = groups.flatMap((group) => group.words);
    if (values.some(Arguments.looksLikeOption)) a.push("--");
    return a.concat(values);
  }

  // An option the page keeps in "other", as it was written.
  const isOther = (group) => group.name !== "" && !["report", "help", "version"].includes(group.name) &&
    (!group.known || !controlled.has(group.name));

  // The options of a command that no control stands for, with their values.
  function otherArguments(args) {
    return commandParts(args).groups.filter(isOther).flatMap((group) => group.words);
  }

  // The options a control stands for.
  function standsFor(control) {
    if (control === opt("other")) return isOther;
    const id = control.id.replace(/^opt-/, "");
    const names = id.startsWith("load-") ? ["load"] : id === "radix" ? ["hex", "dec"] :
      id === "language" ? ["lang"] : [id];
    return (group) => names.includes(group.name);
  }

  // The load's R, L and C in a typed --load, one of them set from its control.
  function loadWith(group, control) {
    const value = !group ? "" : group.words.length > 1 ? group.words[1] : group.words[0].replace(/^--load=/, "");
    const terms = value.split(",").filter((term) => term !== "");
    const key = control.id.slice(-1).toUpperCase();
    const kept = terms.filter((term) => term.split("=")[0].toUpperCase() !== key);
    if (control.value !== "") kept.push(key + "=" + control.value);
    const order = (term) => "RLC".indexOf(term[0].toUpperCase());
    kept.sort((x, y) => order(x) - order(y));
    return kept.length ? { name: "load", known: true, words: ["--load", kept.join(",")] } : null;
  }

  // A control changed while a typed command stands refused: the controls do
  // not hold that command, so only what this control stands for changes in
  // it, and the rest stays as it was typed.
  function typedWithControl(typedArgs, control) {
    const into = commandParts(typedArgs);
    const k = fields.indexOf(control);
    if (k >= 0) {
      if (into.values.length !== 4) into.values = fields.map((field) => field.value);
      else into.values[k] = control.value;
      return joinParts(into.groups, into.values);
    }
    const mine = standsFor(control);
    const at = into.groups.findIndex(mine);
    const kept = into.groups.filter((group) => !mine(group));
    const added = control.id.startsWith("opt-load-") ?
      [loadWith(into.groups.find(mine), control)].filter(Boolean) :
      commandParts(argumentsFromControls()).groups.filter(mine);
    kept.splice(at < 0 ? kept.length : at, 0, ...added);
    return joinParts(kept, into.values);
  }

  // The controls from what the command line's own parser made of a command.
  function setControls(s, args) {
    fields.forEach((field, k) => { field.value = s.values[k]; });
    const number = (value, none) => (value === none ? "" : String(value));
    opt("directory").value = s.directory;
    opt("no-files").checked = s.noFiles;
    opt("report").value = s.report;
    opt("harmonics").value = number(s.harmonics, 0);
    opt("dead-time").value = number(s.deadTime, 0);
    opt("dead-time-model").value = s.deadTimeModel === "first-order" ? "first-order" : "";
    opt("compensate-dead-time").checked = s.compensateDeadTime;
    opt("load-r").value = s.load ? String(s.load.ohms) : "";
    opt("load-l").value = s.load ? number(s.load.henry, 0) : "";
    opt("load-c").value = s.load ? number(s.load.farad, 0) : "";
    opt("limits").value = s.limits;
    opt("rated-current").value = number(s.ratedCurrent, 0);
    opt("usin-steps").value = s.family === "--usin-steps" ? s.familyValue : "";
    opt("usin-list").value = s.family === "--usin-list" ? s.familyValue : "";
    opt("plot").value = s.plot;
    opt("header").value = s.header;
    opt("name").value = s.name === "SPWMTABLE" ? "" : s.name;
    opt("type").value = s.type === "auto" ? "" : s.type;
    opt("per-line").value = number(s.perLine, 10);
    opt("radix").value = s.hex ? "" : "dec";
    opt("qualifier").value = s.qualifier === "static const" ? "" : s.qualifier;
    opt("timer-clock").value = number(s.timerClock, 0);
    opt("prescaler").value = number(s.prescaler, 1);
    opt("center-aligned").checked = s.centerAligned;
    opt("min-pulse").value = number(s.minPulse, 0);
    opt("max-duty").value = number(s.maxDuty, 0);
    const named = (value, none) => (value === none ? "" : value);
    opt("target").value = named(s.target, "generic");
    opt("dma-burst").checked = s.dmaBurst;
    opt("modulation").value = named(s.modulation, "unipolar-half");
    opt("reference").value = named(s.reference, "sine");
    opt("clamp-angle").value = number(s.clampAngle, 0);
    opt("sampling").value = named(s.sampling, "equal-area");
    // With a timer the counting decides it; it was not given then.
    opt("alignment").value = s.timerClock ? "" : named(s.alignment, "center");
    opt("csv").value = s.csv;
    opt("other").value = Arguments.join(otherArguments(args));
    if ((s.language === "en") !== english) setLanguage(s.language === "en");
  }

  // --- the bench: computing ----------------------------------------------

  // Heavy designs go to a worker made from this page's own module script;
  // where a worker cannot be made, the page computes them itself. A design
  // cannot be stopped inside the module, so a superseded one is stopped with
  // its worker, and a spare worker, its module already loaded, takes over.
  let workerUrl = null;
  function makeWorker() {
    try {
      if (workerUrl === null) {
        const source = $("tesmora-module").textContent + "\n" + $("bench-worker").textContent;
        workerUrl = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      }
      const w = new Worker(workerUrl);
      w.loaded = false;
      w.onmessage = (event) => {
        if (event.data.loaded) {
          w.loaded = true;
          if (w === spare && busy && pending !== null) send();
        } else if (w === worker) {
          finished(event.data.result);
        }
      };
      w.onerror = () => {
        if (w === spare) {
          spare = null;
          return;
        }
        if (w !== worker) return;
        // A worker that fails hands its design back to the page.
        worker = null;
        busy = false;
        if (pending === null) pending = inFlight;
        send();
      };
      return w;
    } catch (error) {
      return null;
    }
  }
  let worker = makeWorker();
  let spare = worker && makeWorker();
  let busy = false;
  let pending = null;  // the latest request not yet sent: older ones are dropped
  let inFlight = null;
  let timer = 0;
  let busyTimer = 0;
  let last = null;
  let stale = false;  // the results shown are of an earlier design than the command
  // The arguments of a typed command until its design is shown; a refused
  // one stays the design through later changes of the controls.
  let typed = null;
  const timing = { requested: 0, shown: 0, updates: 0, dropped: 0, stopped: 0 };
  window.tesmoraBench = timing;
  const say = (zh, en) => (english ? en : zh);

  // A design that takes longer than this shows that it is being computed.
  const BUSY_AFTER_MS = 200;
  function showBusy(on) {
    $("results").classList.toggle("busy", on);
    $("plot").setAttribute("aria-busy", String(on));
    $("report-text").setAttribute("aria-busy", String(on));
    $("status").textContent = on ? say("正在计算……", "Computing…") : "";
  }

  // at: when the keystroke (or whatever asked) happened, for the benchmark.
  function request(args, fromText, at) {
    digitHint(args);
    pending = { args, fromText, at: at === undefined ? performance.now() : at };
    timing.lastRequest = pending.at;
    clearTimeout(timer);
    // Keystrokes that come close together make one design.
    timer = setTimeout(send, 8);
  }

  // The default band of a long table, 4N + 1 orders, takes seconds on the
  // one core a page computes on: such a design is first made to order 2001
  // and shown as a preview, while the whole band follows.
  const PREVIEW_ORDER = 2001;
  function previewOf(job) {
    if (job.preview || job.previewed) return null;
    const args = job.args;
    if (args.some((a) => a === "--harmonics" || a.startsWith("--harmonics="))) return null;
    const values = args.slice(-4);
    const pulses = values.length === 4 && !values.some(Arguments.looksLikeOption) ? Number(values[1]) : 200;
    if (!(Math.abs(4 * pulses) + 1 > PREVIEW_ORDER)) return null;
    job.previewed = true;
    return { args: ["--harmonics", String(PREVIEW_ORDER), ...args], fromText: job.fromText, at: job.at,
      preview: true, whole: job };
  }

  // Stops the design being computed when a later one waits for it, unless
  // it is the preview of that very design; false when it cannot be stopped.
  // One that has just started is let finish, which costs less than loading
  // a new spare: it is stopped if it runs on.
  const STOP_AFTER_MS = 30;
  function stopRunning() {
    if (!worker || !spare || !spare.loaded) return false;
    if (inFlight.preview && pending === inFlight.whole) return false;
    const running = performance.now() - inFlight.sent;
    if (running < STOP_AFTER_MS) {
      clearTimeout(timer);
      timer = setTimeout(send, STOP_AFTER_MS - running);
      return false;
    }
    worker.terminate();
    worker = spare;
    spare = makeWorker();
    busy = false;
    timing.stopped += 1;
    return true;
  }

  async function send() {
    if (pending === null) return;
    if (busy && !stopRunning()) return;
    inFlight = pending;
    pending = null;
    const preview = previewOf(inFlight);
    if (preview) {
      pending = inFlight;
      inFlight = preview;
    }
    busy = true;
    clearTimeout(busyTimer);
    if (!inFlight.previewed) {
      busyTimer = setTimeout(() => showBusy(true), Math.max(0, BUSY_AFTER_MS - (performance.now() - inFlight.at)));
    }
    inFlight.sent = performance.now();
    if (worker) {
      worker.postMessage({ id: timing.updates, args: inFlight.args });
    } else {
      const module = await modulePromise;
      let result;
      try {
        result = module.design(inFlight.args);
      } catch (error) {
        result = { status: "crash", message: String(error) };
      }
      finished(result);
    }
  }

  function finished(result) {
    busy = false;
    if (inFlight.preview && pending === inFlight.whole) {
      // Not out of date: the whole band of the same design comes next.
      if (result.status === "ok") {
        show(result, inFlight);
        clearTimeout(busyTimer);
        showBusy(true);
        $("status").textContent = say("预览：谐波至 2001 次；正在计算完整的频带……",
          "Preview: harmonics to order 2001; computing the whole band…");
      }
      send();
      return;
    }
    if (pending !== null) {
      // A later keystroke is waiting: this result is already out of date.
      timing.dropped += 1;
      send();
      return;
    }
    clearTimeout(busyTimer);
    showBusy(false);
    show(result, inFlight);
  }

  // V₁, WTHD (or the current's THD) and the warnings, from the JSON report.
  function keyFigures(result) {
    let report;
    try {
      report = JSON.parse(result.reportJson);
    } catch (error) {
      return "";
    }
    const fixed = (x, digits) => (typeof x === "number" ? x.toFixed(digits) : "–");
    if (report.tables) {
      const range = (pick, digits) => {
        const values = report.tables.map(pick).filter((x) => typeof x === "number");
        return values.length ? fixed(Math.min(...values), digits) + " … " + fixed(Math.max(...values), digits) : "–";
      };
      return say(report.tables.length + " 张表", report.tables.length + " tables") +
        " · Usin " + range((t) => t.inputs.usin_v, 0) + " V · V₁ " + range((t) => t.fundamental.amplitude_v, 2) +
        " V · WTHD " + range((t) => (t.line_to_line || t).wthd_percent, 3) + " %";
    }
    const parts = ["V₁ = " + fixed(report.fundamental.amplitude_v, 2) + " V"];
    if (report.line_to_line) parts.push("V₁ (V_AB) = " + fixed(report.line_to_line.fundamental_v, 2) + " V");
    parts.push("WTHD = " + fixed((report.line_to_line || report).wthd_percent, 3) + " %");
    if (report.current) parts.push(say("电流 THD = ", "current THD = ") + fixed(report.current.thd_percent, 2) + " %");
    const warnings = result.reportWarnings || [];
    parts.push(warnings.length ? say("警告：", "warnings: ") + warnings.join(say("；", "; ")) : say("无警告", "no warnings"));
    return parts.join(" · ");
  }

  // The header's arrays, from the first declaration to the last "};".
  function tableLines(header) {
    const lines = header.split("\n");
    const first = lines.findIndex((line) => /\[[^\]]*\]\s*=\s*\{/.test(line));
    let end = -1;
    lines.forEach((line, k) => { if (/^\s*\};/.test(line)) end = k; });
    return first >= 0 && end >= first ? lines.slice(first, end + 1).join("\n") + "\n" : header;
  }

  // A browser lays out a long text slowly (seconds for the 65 000 harmonics
  // of N = 32767): the report shows its first lines, and the whole text is
  // a download.
  const SHOWN_REPORT = 300000;
  function shownReport(text) {
    if (text.length <= SHOWN_REPORT) return text;
    const cut = text.lastIndexOf("\n", SHOWN_REPORT) + 1;
    let lines = 0;
    for (let k = cut; k < text.length; ++k) if (text.charCodeAt(k) === 10) ++lines;
    return text.slice(0, cut) + say("……（其余 " + lines + " 行未显示：见下载的文本报告）\n",
      "… (" + lines + " more lines not shown: see the downloaded text report)\n");
  }

  function show(result, job) {
    const usage = $("usage");
    const ok = result.status === "ok";
    usage.hidden = ok;
    usage.textContent = ok ? "" : result.message;
    // What is still shown is the last good design's: it says so, and it is
    // not copied as if it were this one's.
    stale = !ok && last !== null;
    $("bench").classList.toggle("stale", !ok);
    $("stale-note").hidden = !stale;
    if (ok) {
      last = result;
      // The controls follow the whole design, not its preview, whose
      // --harmonics 2001 was never asked for.
      if (job.fromText && !job.preview) {
        setControls(result.settings, job.args);
        // The typed command is now what the controls hold.
        if (job.args === typed) typed = null;
      }
      $("plot-image").innerHTML = result.svg;
      plotHeadings();
      $("figures").textContent = keyFigures(result);
      $("report-text").textContent = shownReport(result.reportText);
      $("report-json").textContent = result.reportJson;
      $("header-text").textContent = result.header || "";
      $("header-details").hidden = !result.header;
      $("warnings").textContent = result.warnings.join("\n");
      const header = result.header || result.tableHeader || "";
      $("table-text").textContent = header ? tableLines(header) : (result.tableError || "");
    }
    const copyable = ok && (result.header || result.tableHeader);
    $("copy-table").disabled = !copyable;
    $("copy-header").disabled = !copyable;
    $("download-header").disabled = !(ok && result.header);
    $("download-csv").disabled = !(ok && result.csv);
    $("download-json").disabled = !ok;
    $("download-text").disabled = !ok;
    $("download-svg").disabled = !ok;
    requestAnimationFrame(() => {
      // A preview is counted apart: the design is whole once "updates" grows.
      if (job.preview) {
        timing.previewRequested = job.at;
        timing.previewShown = performance.now();
        timing.previews = (timing.previews || 0) + 1;
        return;
      }
      timing.requested = job.at;
      timing.shown = performance.now();
      timing.updates += 1;
      document.body.dataset.updates = String(timing.updates);
      document.body.dataset.status = result.status;
    });
  }

  // A phone shows the plot's title lines above it, where they wrap, as the
  // plot itself is wider than the screen and scrolls sideways; the plot's
  // own copies are hidden there (page.css).
  function plotHeadings() {
    const lines = [];
    for (const text of $("plot-image").querySelectorAll("svg text")) {
      if (Number(text.getAttribute("font-size")) >= 14) {
        text.classList.add("plot-heading");
        lines.push(text.textContent);
      }
    }
    $("plot-headings").replaceChildren(...lines.map((line) => {
      const p = document.createElement("p");
      p.textContent = line;
      return p;
    }));
  }

  // Digits other than 0-9 (a Chinese input method's full-width "５０") read
  // as no number at all: the bench says so. The classic form itself
  // converts its texts as the window does.
  const otherDigit = /(?![0-9])\p{Nd}/u;
  function digitHint(args) {
    const word = args.find((a) => otherDigit.test(a));
    const hint = $("digit-hint");
    hint.hidden = word === undefined;
    if (word === undefined) return;
    const plain = word.normalize("NFKC");
    const instead = otherDigit.test(plain) ? "" : say("：请输入“" + plain + "”", ": type \u201c" + plain + "\u201d");
    hint.textContent = say("“" + word + "”含 0–9 以外的数字，tesmora-tables 不读这样的数字" + instead + "。",
      "\u201c" + word + "\u201d has digits other than 0\u20139, which tesmora-tables does not read" + instead + ".");
  }

  function baseName(path, fallback) {
    const name = path.split("/").pop();
    return name === "" ? fallback : name;
  }
  $("download-header").addEventListener("click", () => {
    if (last && last.header) download(last.headerName, last.header, "text/x-c;charset=utf-8");
  });
  $("download-csv").addEventListener("click", () => {
    if (last && last.csv) download(last.csvName, last.csv, "text/csv;charset=utf-8");  // bytes
  });
  $("download-text").addEventListener("click", () => {
    if (last) download("tesmora-report.txt", last.reportText, "text/plain;charset=utf-8");
  });
  $("download-json").addEventListener("click", () => {
    if (last) download("tesmora-report.json", last.reportJson, "application/json");
  });
  $("download-svg").addEventListener("click", () => {
    if (last) download(baseName(opt("plot").value, "tesmora.svg"), last.svg, "image/svg+xml");
  });

  // --- the bench: copying ---------------------------------------------------

  // The clipboard API where the browser grants it, else a selected text area.
  async function copyText(text, what) {
    let done = false;
    try {
      await navigator.clipboard.writeText(text);
      done = true;
    } catch (error) {
      const area = document.createElement("textarea");
      area.value = text;
      area.setAttribute("readonly", "");
      area.style.position = "fixed";
      area.style.opacity = "0";
      document.body.appendChild(area);
      area.select();
      try {
        done = document.execCommand("copy");
      } catch (error2) {
        done = false;
      }
      area.remove();
    }
    window.tesmoraCopied = text;
    $("copied").textContent = done ? say("已复制：", "Copied: ") + what : say("无法复制", "Could not copy");
  }
  $("copy-table").addEventListener("click", () => {
    if (!stale) copyText($("table-text").textContent, say("表", "the table"));
  });
  $("copy-header").addEventListener("click", () => {
    if (last && !stale) copyText(last.header || last.tableHeader || "", say("头文件", "the header"));
  });
  $("copy-command").addEventListener("click", () => {
    copyText("tesmora-tables " + $("command").value, say("命令行", "the command line"));
  });
  $("copy-link").addEventListener("click", () => {
    copyText(location.href, say("设计链接", "the link"));
  });

  // A change of any control: the command, the address and the design follow.
  // While a typed command is refused it stays the design, with the change.
  function controlsChanged(event) {
    const control = event && event.target;
    if (!control) typed = null;
    const args = typed ? typedWithControl(typed, control) : argumentsFromControls();
    if (typed) typed = args;
    if (document.activeElement !== $("command")) $("command").value = Arguments.join(args);
    const fragment = Arguments.toFragment(args);
    history.replaceState(null, "", fragment);
    $("design-link").href = fragment;
    request(args, typed !== null, event && event.timeStamp);
  }
  for (const field of fields) field.addEventListener("input", controlsChanged);
  for (const name of textOptions) opt(name).addEventListener("input", controlsChanged);
  for (const name of ["report", "dead-time-model", "compensate-dead-time", "limits", "type", "radix", "no-files",
    "center-aligned", "directory", "modulation", "reference", "sampling", "alignment", "target", "dma-burst"]) {
    opt(name).addEventListener("input", controlsChanged);
    opt(name).addEventListener("change", controlsChanged);
  }

  // The parser's options, for telling the values of options from the four values.
  let options = [];
  const optionsReady = modulePromise.then((module) => {
    const list = module.options();
    options = [];
    for (let k = 0; k < list.length; ++k) options.push(list[k]);
  });

  // A command typed or pasted: the controls follow once it parses.
  async function fromText(text, setCommand, at) {
    let args;
    try {
      args = Arguments.command(text);
    } catch (error) {
      show({ status: "usage", message: "tesmora-tables: " + error.message + "\n" }, { at: performance.now() });
      return null;
    }
    if (setCommand) $("command").value = Arguments.join(args);
    const fragment = Arguments.toFragment(args);
    history.replaceState(null, "", fragment);
    $("design-link").href = fragment;
    await optionsReady;
    // Read into its options only with the parser's list of them.
    typed = args;
    request(args, true, at);
    return args;
  }
  $("command").addEventListener("input", (event) => {
    fromText($("command").value, false, event.timeStamp);
  });
  // A command pasted from a document or a shell: its line breaks (which a
  // one-line field would drop) and its program name are read as a shell
  // reads them, and the field shows the arguments alone.
  $("command").addEventListener("paste", (event) => {
    const text = event.clipboardData && event.clipboardData.getData("text/plain");
    if (!text) return;
    const field = $("command");
    const before = field.value.slice(0, field.selectionStart);
    const after = field.value.slice(field.selectionEnd);
    event.preventDefault();
    let args = null;
    try {
      args = Arguments.command(before + text + after);
    } catch (error) {
      args = null;
    }
    field.value = args ? Arguments.join(args) : before + text.replace(/\\?\r?\n/g, " ") + after;
    fromText(field.value, false, event.timeStamp);
  });

  function fromFragment() {
    let text = "";
    try {
      text = decodeURIComponent(location.hash.replace(/^#/, ""));
    } catch (error) {
      text = location.hash.replace(/^#/, "");
    }
    if (text === "") controlsChanged();
    else fromText(text, true, performance.now());
  }
  window.addEventListener("hashchange", fromFragment);

  // From the form and the options straight to the copy buttons; a link
  // would change the address, which holds the design.
  $("skip-to-copies").addEventListener("click", (event) => {
    event.preventDefault();
    const first = [...$("copies").querySelectorAll("button")].find((button) => !button.disabled);
    if (first) first.focus();
  });

  // --- languages ----------------------------------------------------------

  // The bench's own words; the report and the plot follow through --lang.
  const language = $("language");
  function setLanguage(toEnglish) {
    english = toEnglish;
    for (const element of $("bench").querySelectorAll("[data-zh]")) {
      element.textContent = english ? element.dataset.en : element.dataset.zh;
    }
    for (const element of $("bench").querySelectorAll("[data-aria-zh]")) {
      element.setAttribute("aria-label", english ? element.dataset.ariaEn : element.dataset.ariaZh);
    }
    $("bench").lang = english ? "en" : "zh-CN";
    $("report-text").lang = english ? "en" : "zh-CN";
    language.setAttribute("aria-pressed", String(english));
    language.textContent = english ? "中文" : "English";
    language.lang = english ? "zh-CN" : "en";
  }
  language.addEventListener("click", (event) => {
    setLanguage(!english);
    controlsChanged(event);
  });

  fromFragment();
  // As in the window: Text1 has the focus with all its text selected, so
  // typing replaces it.
  fields[0].focus();
  fields[0].select();
})();
