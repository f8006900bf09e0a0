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
  const textOptions = ["harmonics", "dead-time", "plot", "header", "name", "per-line",
    "qualifier", "timer-clock", "prescaler", "min-pulse", "max-duty", "csv"];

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
    ["harmonics", "dead-time", "plot", "header", "name"].forEach(add);
    if (given("type")) a.push("--type", opt("type").value);
    add("per-line");
    if (given("radix")) a.push("--" + opt("radix").value);
    ["qualifier", "timer-clock", "prescaler"].forEach(add);
    if (opt("center-aligned").checked) a.push("--center-aligned");
    ["min-pulse", "max-duty"].forEach(add);
    if (given("target")) a.push("--target", opt("target").value);
    if (opt("dma-burst").checked) a.push("--dma-burst");
    ["modulation", "reference", "sampling", "alignment", "csv"].forEach(add);
    const values = fields.map((field) => field.value);
    if (values.some(Arguments.looksLikeOption)) a.push("--");
    return a.concat(values);
  }

  // The controls from what the command line's own parser made of a command.
  function setControls(s) {
    fields.forEach((field, k) => { field.value = s.values[k]; });
    const number = (value, none) => (value === none ? "" : String(value));
    opt("directory").value = s.directory;
    opt("no-files").checked = s.noFiles;
    opt("report").value = s.report;
    opt("harmonics").value = number(s.harmonics, 0);
    opt("dead-time").value = number(s.deadTime, 0);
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
    opt("sampling").value = named(s.sampling, "equal-area");
    // With a timer the counting decides it; it was not given then.
    opt("alignment").value = s.timerClock ? "" : named(s.alignment, "center");
    opt("csv").value = s.csv;
  }

  // --- the bench: computing ----------------------------------------------

  // Heavy designs go to a worker made from this page's own module script;
  // where a worker cannot be made, the page computes them itself.
  function makeWorker() {
    try {
      const source = $("tesmora-module").textContent + "\n" + $("bench-worker").textContent;
      const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
      const w = new Worker(url);
      w.onmessage = (event) => finished(event.data.result);
      // A worker that fails hands its design back to the page.
      w.onerror = () => {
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
  let busy = false;
  let pending = null;  // the latest request not yet sent: older ones are dropped
  let inFlight = null;
  let timer = 0;
  let last = null;
  const timing = { requested: 0, shown: 0, updates: 0 };
  window.tesmoraBench = timing;

  // at: when the keystroke (or whatever asked) happened, for the benchmark.
  function request(args, fromText, at) {
    pending = { args, fromText, at: at === undefined ? performance.now() : at };
    clearTimeout(timer);
    // Keystrokes that come close together make one design.
    timer = setTimeout(send, 8);
  }

  async function send() {
    if (busy || pending === null) return;
    inFlight = pending;
    pending = null;
    busy = true;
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
    show(result, inFlight);
    send();
  }

  function show(result, job) {
    const usage = $("usage");
    const ok = result.status === "ok";
    usage.hidden = ok;
    usage.textContent = ok ? "" : result.message;
    $("bench").classList.toggle("stale", !ok);
    if (ok) {
      last = result;
      if (job.fromText) setControls(result.settings);
      $("plot-image").innerHTML = result.svg;
      $("report-text").textContent = result.reportText;
      $("report-json").textContent = result.reportJson;
      $("header-text").textContent = result.header || "";
      $("header-details").hidden = !result.header;
      $("warnings").textContent = result.warnings.join("\n");
    }
    $("download-header").disabled = !(ok && result.header);
    $("download-csv").disabled = !(ok && result.csv);
    $("download-json").disabled = !ok;
    $("download-svg").disabled = !ok;
    requestAnimationFrame(() => {
      timing.requested = job.at;
      timing.shown = performance.now();
      timing.updates += 1;
      document.body.dataset.updates = String(timing.updates);
      document.body.dataset.status = result.status;
    });
  }

  function baseName(path, fallback) {
    const name = path.split("/").pop();
    return name === "" ? fallback : name;
  }
  $("download-header").addEventListener("click", () => {
    if (last && last.header) download(last.headerName, last.header, "text/x-c;charset=utf-8");
  });
  $("download-csv").addEventListener("click", () => {
    if (last && last.csv) download(last.csvName, last.csv, "text/csv;charset=utf-8");
  });
  $("download-json").addEventListener("click", () => {
    if (last) download("tesmora-report.json", last.reportJson, "application/json");
  });
  $("download-svg").addEventListener("click", () => {
    if (last) download(baseName(opt("plot").value, "tesmora.svg"), last.svg, "image/svg+xml");
  });

  // A change of any control: the command, the address and the design follow.
  function controlsChanged(event) {
    const args = argumentsFromControls();
    if (document.activeElement !== $("command")) $("command").value = Arguments.join(args);
    history.replaceState(null, "", Arguments.toFragment(args));
    request(args, false, event && event.timeStamp);
  }
  for (const field of fields) field.addEventListener("input", controlsChanged);
  for (const name of textOptions) opt(name).addEventListener("input", controlsChanged);
  for (const name of ["report", "type", "radix", "no-files", "center-aligned", "directory",
    "modulation", "reference", "sampling", "alignment", "target", "dma-burst"]) {
    opt(name).addEventListener("input", controlsChanged);
    opt(name).addEventListener("change", controlsChanged);
  }

  // A command typed or pasted: the controls follow once it parses.
  function fromText(text, setCommand, at) {
    let args;
    try {
      args = Arguments.split(text);
    } catch (error) {
      show({ status: "usage", message: "tesmora-tables: " + error.message + "\n" }, { at: performance.now() });
      return;
    }
    if (setCommand) $("command").value = Arguments.join(args);
    request(args, true, at);
    return args;
  }
  $("command").addEventListener("input", (event) => {
    const args = fromText($("command").value, false, event.timeStamp);
    if (args) history.replaceState(null, "", Arguments.toFragment(args));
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

  // --- languages ----------------------------------------------------------

  const language = $("language");
  language.addEventListener("click", () => {
    const english = language.getAttribute("aria-pressed") !== "true";
    for (const element of $("bench").querySelectorAll("[data-zh]")) {
      element.textContent = english ? element.dataset.en : element.dataset.zh;
    }
    for (const element of $("bench").querySelectorAll("[data-aria-zh]")) {
      element.setAttribute("aria-label", english ? element.dataset.ariaEn : element.dataset.ariaZh);
    }
    $("bench").lang = english ? "en" : "zh-CN";
    language.setAttribute("aria-pressed", String(english));
    language.textContent = english ? "中文" : "English";
    language.lang = english ? "zh-CN" : "en";
  });

  fromFragment();
  // As in the window: Text1 has the focus with all its text selected, so
  // typing replaces it.
  fields[0].focus();
  fields[0].select();
})();
