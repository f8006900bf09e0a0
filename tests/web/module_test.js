// The page's module under Node: its table files must be the golden files,
// and for random inputs the very bytes (or the very error) of the native
// tesmora-tables.
// Usage: node module_test.js MODULE.js TESMORA_TABLES GOLDEN_DIR [RUNS] [SEED]
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const { execFile } = require("child_process");

const [modulePath, nativePath, goldenDir] = process.argv.slice(2, 5).map((p) => path.resolve(p));
const runs = Number(process.argv[5] || 10000);
let seed = Number(process.argv[6] || 17);

// A small seeded generator, so a failing input can be run again.
function random() {
  seed = (seed * 1103515245 + 12345) % 2147483648;
  return seed / 2147483648;
}
const pick = (list) => list[Math.floor(random() * list.length)];
const between = (low, high) => low + Math.floor(random() * (high - low + 1));

// Texts as a user types them: mostly plain numbers, sometimes with a unit,
// a fraction, an exponent, a sign, or no number at all.
function text(low, high) {
  const n = between(low, high);
  switch (between(0, 19)) {
    case 0: return String(n) + "V";
    case 1: return String(n) + "." + between(0, 9);
    case 2: return n + ".5";
    case 3: return pick(["", "abc", " ", "-", "1e2", "2.5e1", "+7", "0x10", "-0"]);
    case 4: return String(-n);
    default: return String(n);
  }
}

// Most tables are small; some are as long as a table can be.
function divisions() {
  const r = random();
  if (r < 0.02) return String(between(10000, 32767));
  if (r < 0.3) return String(between(1, 38));
  return text(1, 2000);
}

function inputs() {
  return [text(1, 400), divisions(), text(1, 1000), text(0, 1000)];
}

function native(texts, dir) {
  return new Promise((resolve) => {
    execFile(nativePath, ["-C", dir, "--", ...texts], { encoding: "buffer" },
      (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stderr: stderr.toString() }));
  });
}

const hexName = "SPWM脉宽数组表16进制.txt";
const decName = "SPWM脉宽数组表10进制.txt";
let failures = 0;
function fail(message) {
  failures += 1;
  if (failures <= 20) console.error("FAIL: " + message);
}

function sameBytes(a, b) { return Buffer.compare(Buffer.from(a), Buffer.from(b)) === 0; }

async function main() {
  const module = await require(modulePath)();

  // The golden files, worked out independently of the program.
  let golden = 0;
  for (const file of fs.readdirSync(goldenDir).filter((f) => f.endsWith(".hex.txt")).sort()) {
    const name = file.slice(0, -".hex.txt".length);
    const texts = name.split("_");
    const result = module.tableFiles(...texts);
    if (result.error) { fail(`${name}: ${result.error}`); continue; }
    if (result.files.length !== 2 || result.files[0].name !== hexName || result.files[1].name !== decName) {
      fail(`${name}: files ${result.files.map((f) => f.name)}`);
      continue;
    }
    if (!sameBytes(result.files[0].bytes, fs.readFileSync(path.join(goldenDir, file)))) fail(`${name}: hexadecimal file`);
    if (!sameBytes(result.files[1].bytes, fs.readFileSync(path.join(goldenDir, name + ".dec.txt")))) fail(`${name}: decimal file`);
    golden += 1;
  }
  console.log(`module_test: ${golden} golden cases compared`);

  // Designs: the header, the text report and the command line's messages
  // are the native program's, byte for byte. The option values take the
  // module's own number parsing and printing (its standard library has no
  // floating-point charconv).
  const designs = [
    ["--header", "h.h", "--timer-clock", "72e6", "--min-pulse", "0.35", "--max-duty", "0.95", "50", "200", "300", "220"],
    ["--header", "h.h", "--dec", "--per-line", "8", "--name", "sine_table", "--type", "int16_t", "50", "200", "300", "-220"],
    ["--header", "h.h", "--timer-clock", "16e6", "--prescaler", "8", "--center-aligned", "60", "100", "311", "220"],
    ["--header", "h.h", "--timer-clock", "16e6", "--prescaler", "8", "--center-aligned", "--target", "avr",
      "--dead-time", "1", "60", "100", "311", "220"],
    ["--header", "h.h", "--timer-clock", "1.5e7", "--min-pulse", "0.00001", "--qualifier", "static const __code", "50", "20", "300", "220"],
    ["--header", "h.h", "--min-pulse", "2.5e-3", "--max-duty", ".5", "--", "-50", "20", "300", "220V"],
    ["--harmonics", "61", "--dead-time", "0.5", "50", "48", "300", "220"],
    ["--dead-time", "+2.25", "10", "39", "300", "220"],
    ["--header", "h.h", "--type", "uint8_t", "50", "3", "300", "220"],
    // 2^-24: its shortest text is not the nearest one of as many digits.
    ["--header", "h.h", "--min-pulse", "5.9604644775390625e-08", "--max-duty", "0.1", "50", "20", "300", "220"],
    ["--dead-time", "abc", "50", "200", "300", "220"],
    ["--dead-time", "1e-400", "50", "200", "300", "220"],
    ["--dead-time", "+-1", "50", "200", "300", "220"],
    ["--dead-time", "inf", "50", "200", "300", "220"],
    ["--max-duty", "nan", "--header", "h.h"],
    ["--timer-clock", "0x10", "--header", "h.h"],
    ["--timer-clock", " 5", "--header", "h.h"],
    ["--harmonics", "2", "50", "200", "300", "220"],
    ["--timer-clock", "72e6", "50", "200", "300", "220"],
    ["0", "200", "300", "220"],
    // The classic table with a modulation option: the report names it.
    ["--alignment", "edge", "50", "20", "300", "220"],
    ["--modulation", "unipolar-half", "--dead-time", "1", "50", "200", "300", "220"],
    // The bridges: header, CSV and report as tesmora-tables makes them.
    ["--modulation", "bipolar", "--header", "h.h", "--csv", "x.csv", "50", "40", "300", "220"],
    ["--modulation", "unipolar", "--header", "h.h", "--timer-clock", "72e6", "--csv", "x.csv", "50", "40", "300", "220"],
    ["--modulation", "three-phase", "--reference", "third-harmonic", "--sampling", "regular", "--csv", "x.csv",
     "50", "42", "300", "220"],
    ["--modulation", "bipolar", "--sampling", "natural", "--alignment", "edge", "--dead-time", "1", "60", "24", "311", "200"],
    ["--modulation", "three-phase", "50", "40", "300", "220"],
    ["--modulation", "unipolar", "--header", "h.h", "--type", "uint8_t", "50", "4", "300", "220"],
    // In English.
    ["--lang", "en", "--load", "R=10,L=0.01,C=1e-5", "--dead-time", "2", "--timer-clock", "72e6", "50", "20", "300", "320"],
    ["--lang", "en", "--modulation", "three-phase", "--load", "R=5,L=0.02", "50", "24", "300", "220"],
    // Families, whose reports and header the page now makes too.
    ["--no-files", "--usin-steps", "100:220:60", "--header", "h.h", "50", "20", "300", "220"],
    ["--no-files", "--lang", "en", "--modulation", "bipolar", "--usin-list", "100,200", "--header", "h.h",
     "50", "24", "300", "220"],
    // Selective harmonic elimination: every solution, the edge schedule, and no solution.
    ["--modulation", "she", "--angles", "3", "--header", "h.h", "--timer-clock", "72e6", "--prescaler", "72",
     "50", "3", "300", "240"],
    ["--lang", "en", "--modulation", "she", "--she-levels", "3", "--angles", "2", "--eliminate", "3", "50", "2", "300", "200"],
    ["--modulation", "she", "--angles", "3", "50", "3", "300", "380"],
    // A bridge the family cannot make: the same one line, --help pointer included.
    ["--no-files", "--modulation", "bipolar", "--usin-list", "100,200", "50", "0", "300", "220"],
  ];
  // The JSON report: the same text and the same integers, its floating-point
  // figures within the bound docs/page.md gives (the module's sine, cosine
  // and exponential are musl's, compiled in, the program's glibc's; each
  // rounds within an ulp, not always alike, and the sums over the edges
  // carry that into the last digits).
  const JSON_BOUND = 1e-12;
  const NUMBER = /-?\d+(?:\.\d+)?(?:[eE][-+]?\d+)?/g;
  const json = { lines: 0, differing: 0, worst: 0 };
  function compareJson(shown, mine, theirs) {
    if (mine.replace(NUMBER, "#") !== theirs.replace(NUMBER, "#")) return fail(`${shown}: the JSON's text differs`);
    const a = mine.match(NUMBER) || [];
    const b = theirs.match(NUMBER) || [];
    const report = JSON.parse(theirs);
    const udc = Math.abs((report.tables ? report.tables[0] : report).inputs.udc_v);
    for (let k = 0; k < b.length; ++k) {
      if (a[k] === b[k]) continue;
      const off = Math.abs(Number(a[k]) - Number(b[k])) / Math.max(1, udc, Math.abs(Number(b[k])));
      json.worst = Math.max(json.worst, off);
      if (/^-?\d+$/.test(b[k]) || !(off <= JSON_BOUND)) return fail(`${shown}: the JSON's ${b[k]} is ${a[k]} on the page`);
    }
    const lines = theirs.split("\n");
    const ours = mine.split("\n");
    json.lines += lines.length;
    json.differing += lines.filter((line, k) => line !== ours[k]).length;
    return true;
  }
  const designDir = fs.mkdtempSync(path.join(os.tmpdir(), "tesmora-design-"));
  for (const design of designs) {
    const args = ["--report", ...design];
    const shown = args.join(" ");
    const mine = module.design(args);
    const theirs = await new Promise((resolve) => {
      execFile(nativePath, ["--no-files", ...args], { cwd: designDir, encoding: "buffer" },
        (error, stdout, stderr) => resolve({ status: error ? error.code : 0, stdout: stdout.toString(), stderr: stderr.toString() }));
    });
    if (theirs.status === 0) {
      if (mine.status !== "ok") { fail(`${shown}: the page says ${mine.message}`); continue; }
      if (mine.reportText !== theirs.stdout) fail(`${shown}: the text report differs`);
      if (args.includes("--header") && mine.header !== fs.readFileSync(path.join(designDir, "h.h"), "utf8")) {
        fail(`${shown}: the header differs`);
      }
      if (args.includes("--csv") && Buffer.from(mine.csv).toString("utf8") !== fs.readFileSync(path.join(designDir, "x.csv"), "utf8")) {
        fail(`${shown}: the CSV differs`);
      }
      const jsonArgs = ["--report=json", ...design];
      const theirsJson = await new Promise((resolve) => execFile(nativePath, ["--no-files", ...jsonArgs],
        { cwd: designDir, maxBuffer: 1 << 28 }, (error, stdout) => resolve(error ? null : stdout)));
      const mineJson = module.design(jsonArgs);
      if (theirsJson === null || mineJson.status !== "ok") fail(`${shown}: no JSON report`);
      else compareJson(shown, mineJson.reportJson, theirsJson);
    } else if (mine.message !== theirs.stderr) {
      fail(`${shown}: the program says ${JSON.stringify(theirs.stderr.slice(0, 120))}, the page ${JSON.stringify(mine.message.slice(0, 120))}`);
    }
  }
  console.log(`module_test: ${designs.length} designs compared; their JSON: ${json.differing} of ${json.lines} lines ` +
    `differ in the last digits, by at most ${json.worst.toExponential(1)} of max(1, Udc, |figure|)`);

  // The largest CSV, about 850 000 numbers: each the shortest text that reads
  // back as its double (as JavaScript's own shortest digits say), and the
  // same numbers as the program's; natural sampling solves with the sine, so
  // the last bits may differ there.
  {
    const args = ["--report", "--modulation", "three-phase", "--sampling", "natural", "--csv", "x.csv",
      "--timer-clock", "72e6", "50", "32766", "300", "220"];
    const mine = module.design(args);
    const status = await new Promise((resolve) => execFile(nativePath, ["--no-files", ...args],
      { cwd: designDir, maxBuffer: 1 << 28 }, (error) => resolve(error ? error.code || error.signal : 0)));
    if (status !== 0) fail(`the large CSV: tesmora-tables ended with ${status}`);
    const theirs = fs.readFileSync(path.join(designDir, "x.csv"), "utf8").split("\r\n");
    const rows = Buffer.from(mine.csv).toString("utf8").split("\r\n");
    const digits = (text) => text.replace(/^-/, "").replace(/e.*$/, "").replace(".", "").replace(/^0+/, "").replace(/0+$/, "");
    let numbers = 0;
    let bad = 0;
    if (rows.length !== theirs.length || rows[0] !== theirs[0]) fail("the large CSV's rows or columns differ");
    for (let k = 1; k < rows.length && bad < 5; ++k) {
      const a = rows[k].split(",");
      const b = (theirs[k] || "").split(",");
      if (a.length !== b.length) { fail(`large CSV row ${k}: ${rows[k]} against ${theirs[k]}`); ++bad; continue; }
      for (let c = 0; c < a.length; ++c) {
        if (a[c] === "" && b[c] === "") continue;
        ++numbers;
        const x = Number(a[c]);
        const shortest = a[c] === b[c] || (digits(a[c]) === digits(String(x)) &&
          /^-?(\d+(\.\d+)?|\d(\.\d+)?e[-+]\d\d+)$/.test(a[c]) && !/\.\d*0(e|$)/.test(a[c]));
        const near = Math.abs(x - Number(b[c])) <= 1e-9 * Math.max(1, Math.abs(x));
        if (!shortest || !near) { fail(`large CSV row ${k}, column ${c}: ${a[c]} against ${b[c]}`); ++bad; }
      }
    }
    console.log(`module_test: the large CSV's ${numbers} numbers checked`);
  }
  fs.rmSync(designDir, { recursive: true, force: true });

  // Widths within a hair of a rounding tie, where the C library's cosine and
  // the WebAssembly one each decided some pulse their own way.
  const ties = [["1", "32767", "63", "19463"], ["1", "32767", "81", "19463"], ["1", "32767", "5", "5677"],
                ["1", "32767", "12", "18665"], ["1", "32767", "16", "16795"], ["1", "32767", "19", "27308"]];

  // Random inputs against the native build, a few processes at a time.
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tesmora-module-"));
  let next = 0;
  let succeeded = 0;
  let errors = 0;
  async function worker(slot) {
    const dir = path.join(work, String(slot));
    fs.mkdirSync(dir);
    while (next < runs + ties.length) {
      const k = next++;
      const texts = k < ties.length ? ties[k] : inputs();
      const shown = JSON.stringify(texts);
      const mine = module.tableFiles(...texts);
      const theirs = await native(texts, dir);
      if (theirs.status === 0) {
        if (mine.error) { fail(`${shown}: the page fails (${mine.error}), the program does not`); continue; }
        if (!sameBytes(mine.files[0].bytes, fs.readFileSync(path.join(dir, hexName))) ||
            !sameBytes(mine.files[1].bytes, fs.readFileSync(path.join(dir, decName)))) {
          fail(`${shown} (run ${k}): the files differ from the native program's`);
          continue;
        }
        succeeded += 1;
      } else {
        // The program warns first about values read otherwise than typed; its last line is the error.
        const lastLine = theirs.stderr.slice(theirs.stderr.lastIndexOf("\n", theirs.stderr.length - 2) + 1);
        if (lastLine !== "tesmora-tables: " + mine.error + "\n") {
          fail(`${shown}: the program says ${JSON.stringify(theirs.stderr)}, the page ${JSON.stringify(mine.error)}`);
          continue;
        }
        errors += 1;
      }
    }
  }
  await Promise.all([0, 1, 2, 3, 4, 5].map(worker));
  fs.rmSync(work, { recursive: true, force: true });
  console.log(`module_test: ${ties.length} near ties and ${runs} random inputs: ${succeeded} equal files, ${errors} equal errors`);
  if (failures > 0) {
    console.error(`module_test: ${failures} failures`);
    process.exit(1);
  }
}
main().catch((error) => { console.error(error); process.exit(1); });
