#!/usr/bin/env python3
"""Every command the guides, the front page and the firmware chapter show is
run, as a reader would paste it, in a fresh directory per page, in the order
of the page; and every excerpt the page shows of a file or of the output is
in what the commands made.

In a page:
- a ```sh block is run by sh -e (each line as typed, `build/bin/...` of the
  front page as `tesmora-tables` from this build), and must exit 0;
- <!-- exit: N --> before a block: it must end with status N instead
  (a guide showing a mistake);
- <!-- not run: reason --> before a block: it is not run (./test itself);
- <!-- needs: tool ... --> before a block: skipped where a tool is missing;
- <!-- excerpt: FILE --> before a block (FILE a path, or stdout or stderr
  of the last command run): the block's lines are in FILE in order, lines
  next to each other in the block next to each other in FILE; a line "…"
  stands for lines left out.

Usage: docs_examples_test.py TESMORA_TABLES SOURCE_DIR
"""
import os
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

PAGES = [
    "README.md",
    "docs/guide-first-table.md",
    "docs/guide-three-phase.md",
    "docs/guide-h-bridge.md",
    "docs/common-mistakes.md",
    "docs/firmware-headers.md",
]

BLOCK = re.compile(r"((?:<!--[^\n]*-->\n)*)```(\w*)\n(.*?)```", re.DOTALL)
MARK = re.compile(r"<!--\s*([\w ]+?):\s*(.*?)\s*-->")


def blocks(text):
    for match in BLOCK.finditer(text):
        marks = {}
        for key, value in MARK.findall(match.group(1)):
            marks[key.strip()] = value
        line = text.count("\n", 0, match.start(2)) + 1
        yield line, match.group(2), match.group(3), marks


def excerpt_fault(excerpt, whole):
    """Why the excerpt's lines are not in whole as it says, or None."""
    lines = whole.splitlines()
    at = 0
    glued = False  # the next line must follow the last one found
    for wanted in excerpt.splitlines():
        if wanted.strip() == "…":
            glued = False
            continue
        if glued:
            if at < len(lines) and lines[at] == wanted:
                at += 1
                continue
            return f"line {wanted!r} does not follow the one before it"
        try:
            at = lines.index(wanted, at) + 1
        except ValueError:
            return f"line {wanted!r} is not there (in order)"
        glued = True
    return None


def run_page(page, program, source):
    faults = []
    ran = 0
    text = (source / page).read_text(encoding="utf-8")
    with tempfile.TemporaryDirectory() as top:
        work = pathlib.Path(top) / "work"
        work.mkdir()
        bin_dir = pathlib.Path(top) / "bin"
        bin_dir.mkdir()
        (bin_dir / "tesmora-tables").symlink_to(program)
        # The front page runs the program from a build of its own.
        (work / "build" / "bin").mkdir(parents=True)
        (work / "build" / "bin" / "tesmora-tables").symlink_to(program)
        env = dict(os.environ, PATH=f"{bin_dir}:{os.environ.get('PATH', '/usr/bin:/bin')}",
                   LC_ALL="C.UTF-8")
        last = {"stdout": "", "stderr": ""}
        skipped = False
        for line, language, body, marks in blocks(text):
            where = f"{page}:{line}"
            if "excerpt" in marks:
                if skipped:
                    continue
                name = marks["excerpt"]
                if name in last:
                    whole = last[name]
                else:
                    path = work / name
                    if not path.exists():
                        faults.append(f"{where}: the excerpt's file {name} was not made")
                        continue
                    whole = path.read_text(encoding="utf-8", errors="replace")
                fault = excerpt_fault(body, whole)
                if fault:
                    faults.append(f"{where}: excerpt of {name}: {fault}")
                continue
            if language != "sh" or "not run" in marks:
                continue
            needs = marks.get("needs", "").split()
            missing = [tool for tool in needs if shutil.which(tool) is None]
            skipped = bool(missing)
            if skipped:
                print(f"{where}: skipped, needs {' '.join(missing)}")
                continue
            expected = int(marks.get("exit", "0"))
            result = subprocess.run(["sh", "-e", "-c", body], cwd=work, env=env, capture_output=True,
                                    text=True, timeout=600)
            ran += 1
            last = {"stdout": result.stdout, "stderr": result.stderr}
            if result.returncode != expected:
                faults.append(f"{where}: exit status {result.returncode}, not {expected}:\n{body}"
                              f"{result.stderr}")
    return faults, ran


def main():
    program = pathlib.Path(sys.argv[1]).resolve()
    source = pathlib.Path(sys.argv[2]).resolve()
    faults = []
    total = 0
    for page in PAGES:
        if not (source / page).exists():
            faults.append(f"{page} is missing")
            continue
        found, ran = run_page(page, program, source)
        faults += found
        total += ran
        if ran == 0:
            faults.append(f"{page}: no command was run")
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"{total} commands of {len(PAGES)} pages ran as shown")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
