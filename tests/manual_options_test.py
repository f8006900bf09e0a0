#!/usr/bin/env python3
"""tesmora-tables --help, its manual page and the manual under docs/ name the
same long options, so an option added, renamed or dropped in one of them
cannot go unnoticed in the others.

Usage: manual_options_test.py TESMORA_TABLES SOURCE_DIR
"""
import pathlib
import re
import subprocess
import sys

# A long option: two dashes, then a letter (a lone "--" ends the options and
# is no option of its own).
OPTION = re.compile(r"(?<![\w-])--([a-z][a-z0-9]*(?:-[a-z0-9]+)*)")


def options_in(text):
    return {"--" + name for name in OPTION.findall(text)}


def help_options(program):
    result = subprocess.run([program, "--help"], capture_output=True, check=True)
    return options_in(result.stdout.decode("utf-8"))


def manual_page_options(path):
    # roff writes a dash as "\-" ("\(en" and "\(em" are no dashes at all);
    # font changes such as "\fP" may stand right before an option.
    text = path.read_text(encoding="utf-8").replace("\\-", "-")
    text = re.sub(r"\\f(?:\(..|\[[^]]*\]|.)", "", text)
    return options_in(text)


# Commands of other programs quoted in the docs (cmake --build, chromium
# --headless ...): their options are not ours. A command is recognised by its
# first word, after "$ ", "sudo" and VAR=value settings: a lower-case program
# name, or a path such as scripts/bench.sh. Anything else (prose, an option
# alone, SPWM_ARGS = ..., set(SPWM_ARGS ...)) is about tesmora-tables.
PROMPT = re.compile(r"^\s*(?:\$\s+)?(?:sudo\s+)?(?:[A-Za-z_][A-Za-z0-9_]*=\S*\s+)*")
PROGRAM = re.compile(r"^(?:[a-z][a-z0-9+._-]*|\S*/\S*)$")


def is_other_program(command):
    words = PROMPT.sub("", command, count=1).split()
    if not words:
        return False
    first = words[0].strip("\"'")
    if re.search(r"tesmora-tables(?:\.exe)?$", first, re.IGNORECASE):
        return False
    return bool(PROGRAM.match(first))


def markdown_options(text):
    """The long options that a chapter names for tesmora-tables, each with
    the line it is on."""
    found = {}

    def take(fragment, line):
        for option in options_in(fragment):
            found.setdefault(option, line)

    in_block = False
    command = ""  # a code block's command so far, across "\" continuations
    for number, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            in_block = not in_block
            command = ""
            continue
        if in_block:
            command = command + " " + line if command else line
            if command.rstrip().endswith("\\"):
                command = command.rstrip()[:-1]
                if is_other_program(command):
                    continue
                take(line, number)
                continue
            if not is_other_program(command):
                take(line, number)
            command = ""
            continue
        # Prose: inline code spans that quote another program are left out,
        # everything else counts.
        spans = re.split(r"(`+[^`]*`+)", line)
        for span in spans:
            if span.startswith("`"):
                if not is_other_program(span.strip("`")):
                    take(span, number)
            else:
                take(span, number)
    return found


def main():
    program, source = sys.argv[1], pathlib.Path(sys.argv[2])
    in_help = help_options(program)
    in_page = manual_page_options(source / "packaging" / "tesmora-tables.1")
    in_docs = {}
    for chapter in sorted((source / "docs").glob("*.md")):
        for option, line in markdown_options(chapter.read_text(encoding="utf-8")).items():
            in_docs.setdefault(option, f"{chapter.relative_to(source)}:{line}")

    faults = []
    for option in sorted(in_help - in_page):
        faults.append(f"{option}: in --help, not in packaging/tesmora-tables.1")
    for option in sorted(in_page - in_help):
        faults.append(f"{option}: in packaging/tesmora-tables.1, not in --help")
    for option in sorted(in_help - in_docs.keys()):
        faults.append(f"{option}: in --help, in no chapter under docs/")
    for option in sorted(in_docs.keys() - in_help):
        faults.append(f"{option}: in {in_docs[option]}, not in --help (another program's"
                      " option is quoted with its command, as in `cmake --build build`)")
    if len(in_help) < 10:  # a help text that lost its options must not pass
        faults.append(f"--help names only {sorted(in_help)}")
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"{len(in_help)} long options, named alike in --help, the manual page and docs/")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
