#!/usr/bin/env python3
"""The map of the code, docs/architecture.md, against the tree: every path it
names exists, every source of a room is placed in it (named by its path, or
by the path of its header or source), every source is in a room (or in a
folder outside the program: tests, benchmarks, fuzzers, build templates),
and the rooms use only the rooms they may, as their #include lines show.

Usage: architecture_test.py SOURCE_DIR [all|paths|placed|rooms|selftest]
"""
import os
import pathlib
import re
import sys

# What each room may include besides itself. The classic table knows nothing
# above it; files/ (a file put in place whole, the temporary files a signal
# removes, the texts put into files) stands on its OutputFile and RunError; modulation, the report and the header stand on it and do not know
# each other, except that the report and the header may describe the
# modulation kinds; the front ends use all of those but not each other. What
# two front ends share sits below them: the window's form, the command
# line's arguments that tesmora-tables and the page both read, a bridge's
# design as texts, and design/, the one place that runs a design for both
# and puts its outputs through the sink each supplies.
LOWER = {"generation", "modulation", "report", "firmware"}

# The report is one room in sub-rooms, each a folder under report/: what
# each uses of the others, directly. A sub-room may use what those use in
# turn, and the report's own rooms below (generation, modulation); the rooms
# above that may use "report" may use every sub-room.
REPORT_ARROWS = {
    "spectrum": set(),
    "figures": {"spectrum"},
    "load": {"figures"},
    "table": {"load", "spectrum"},
    "legs": {"table"},
    "text": {"figures"},
    "plot": {"legs", "text"},
    "she": {"plot", "spectrum"},
}


def below(arrows, name):
    """Every sub-room that name reaches through the arrows."""
    reached, todo = set(), list(arrows[name])
    while todo:
        step = todo.pop()
        if step not in reached:
            reached.add(step)
            todo.extend(arrows[step])
    return reached


MAY_USE = {
    "generation": set(),
    "files": {"generation"},
    "modulation": {"generation"},
    **{f"report/{name}": {"generation", "modulation"} | {f"report/{b}" for b in below(REPORT_ARROWS, name)}
       for name in REPORT_ARROWS},
    "firmware": {"generation", "files", "modulation"},
    "arguments": LOWER | {"files"},
    "bridge": LOWER | {"files"},
    "design": LOWER | {"files", "arguments", "bridge"},
    "cli": LOWER | {"files", "arguments", "design"},
    "window/form": {"generation"},
    "window/qt": LOWER | {"window/form"},
    "window/win32": LOWER | {"window/form"},
    "web": LOWER | {"files", "arguments", "design"},
}

# Folders whose rooms are the folders inside them.
NESTED = {"window", "report"}

# Folders of sources that are not part of the program: they may use every
# room, and nothing in the program uses them.
OUTSIDE = {"tests", "benchmarks", "fuzz", "cmake", "resources"}

SOURCE_SUFFIXES = (".h", ".hpp", ".hh", ".c", ".cc", ".cpp", ".cxx", ".inl", ".rc", ".rc.in")
INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.MULTILINE)


def tree_files(source):
    """Every file of the source tree, relative, build directories left out."""
    files = []
    for top, dirs, names in os.walk(source):
        relative_top = pathlib.Path(top).relative_to(source)
        if relative_top == pathlib.Path("."):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        files.extend((relative_top / name).as_posix() for name in names)
    return files


def room_of(path):
    """The room a file belongs to, or None outside the rooms."""
    parts = path.split("/")
    if len(parts) >= 3 and parts[0] in NESTED:
        candidate = parts[0] + "/" + parts[1]
    else:
        candidate = parts[0]
    return candidate if candidate in MAY_USE and len(parts) > 1 else None


def may_use(room, target_room):
    """Whether room may include a file of target_room: its own, one it may
    use, or a sub-room of one it may use (a room that may use the report may
    use all of it)."""
    if target_room == room or target_room in MAY_USE[room]:
        return True
    return target_room is not None and target_room.split("/")[0] in MAY_USE[room]


def resolve(include, includer, files, by_name):
    """The tree's files that an #include may mean: the one beside the
    includer if there is one, else every file whose path ends so. Headers of
    the system and of other libraries match none."""
    beside = os.path.normpath(os.path.join(os.path.dirname(includer), include))
    if beside in files:
        return [beside]
    name = include.rsplit("/", 1)[-1]
    return [f for f in by_name.get(name, []) if f == include or f.endswith("/" + include)]


def unroomed_faults(files):
    """A source in no room and outside the folders outside the program: a new
    front end or library that would skip the rules."""
    faults = []
    folders = {}
    for f in files:
        if not f.endswith(SOURCE_SUFFIXES) or room_of(f) is not None or f.split("/")[0] in OUTSIDE:
            continue
        folder = f.rsplit("/", 1)[0] if "/" in f else "."
        folders.setdefault(folder, f)
    for folder, example in sorted(folders.items()):
        faults.append(f"{folder}/ holds sources ({example}) but is in no room: give it a room in "
                      "MAY_USE and in docs/architecture.md, or move them into one")
    return faults


def dependency_faults(source):
    files = tree_files(source)
    file_set = set(files)
    by_name = {}
    for f in files:
        by_name.setdefault(f.rsplit("/", 1)[-1], []).append(f)
    faults = unroomed_faults(files)
    checked = 0
    for f in sorted(files):
        room = room_of(f)
        if room is None or not f.endswith(SOURCE_SUFFIXES):
            continue
        text = (source / f).read_text(encoding="utf-8", errors="replace")
        for include in INCLUDE.findall(text):
            for target in resolve(include, f, file_set, by_name):
                checked += 1
                target_room = room_of(target)
                if may_use(room, target_room):
                    continue
                where = target_room or target.split("/")[0] + "/ (no room)"
                faults.append(f'{f} includes "{include}" ({target}): {room}/ may not use {where}')
    if checked == 0:
        faults.append("no #include between the tree's files was found: the scan is broken")
    return faults, checked


def path_faults(source):
    """Every path in backticks in the map, with a / in it, is in the tree."""
    text = (source / "docs" / "architecture.md").read_text(encoding="utf-8")
    faults = []
    named = 0
    for token in dict.fromkeys(re.findall(r"`([^`\s]+)`", text)):
        if "/" not in token:
            continue
        named += 1
        if not (source / token).exists():
            faults.append(f"docs/architecture.md names `{token}`, which is not in the tree")
    if named < 10:
        faults.append(f"docs/architecture.md names only {named} different paths")
    return faults, named


# The sources of a room that the map must place; a header and its source
# are one concept, placed by either's path.
PLACED_SUFFIXES = SOURCE_SUFFIXES + (".js",)


def concept(path):
    """A path without its suffix: web/page.js -> web/page."""
    for suffix in sorted(PLACED_SUFFIXES, key=len, reverse=True):
        if path.endswith(suffix):
            return path[:-len(suffix)]
    return path


def unplaced_faults(files, map_text):
    """Every source of a room that the map does not place."""
    named = {concept(token) for token in re.findall(r"`([^`\s]+)`", map_text)}
    faults = []
    for f in sorted(files):
        if room_of(f) is not None and f.endswith(PLACED_SUFFIXES) and concept(f) not in named:
            faults.append(f"{f} is in no place of docs/architecture.md: name it (or its header) where "
                          "it belongs, or under \"The files the runs lean on\"")
    return faults


def placed_faults(source):
    text = (source / "docs" / "architecture.md").read_text(encoding="utf-8")
    files = tree_files(source)
    return unplaced_faults(files, text), sum(1 for f in files if room_of(f) and f.endswith(PLACED_SUFFIXES))


def selftest():
    """The checks on small trees: each fault is found, a sound tree has none."""
    import tempfile
    cases = [
        # (files with their text, the faults expected, by a part of each)
        ({"generation/a.h": "", "cli/b.cpp": '#include "a.h"'}, []),
        ({"generation/a.h": "", "newfront/main.cpp": '#include "a.h"'}, ["newfront/ holds sources"]),
        ({"generation/a.h": "", "window/gtk/form.cpp": '#include "a.h"'}, ["window/gtk/ holds sources"]),
        ({"generation/a.h": "", "main.cpp": '#include "a.h"'}, ["./ holds sources"]),
        ({"generation/a.h": '#include "b.h"', "cli/b.h": ""}, ["generation/ may not use cli"]),
        ({"cli/a.h": "", "web/b.cpp": '#include "a.h"'}, ["web/ may not use cli"]),
        ({"generation/a.h": "", "tests/t.cpp": '#include "a.h"', "tests/x/y.cpp": '#include "a.h"'}, []),
        # The report's sub-rooms: down the arrows, through them, never up or across.
        ({"report/spectrum/a.h": "", "report/she/b.cpp": '#include "a.h"'}, []),
        ({"report/spectrum/a.h": "", "report/legs/b.cpp": '#include "a.h"'}, []),
        ({"report/plot/a.h": "", "report/spectrum/b.cpp": '#include "a.h"'},
         ["report/spectrum/ may not use report/plot"]),
        ({"report/load/a.h": "", "report/text/b.cpp": '#include "a.h"'}, ["report/text/ may not use report/load"]),
        ({"report/she/a.h": "", "cli/b.cpp": '#include "a.h"', "web/c.cpp": '#include "a.h"'}, []),
        ({"report/text/a.h": "", "firmware/b.cpp": '#include "a.h"'}, ["firmware/ may not use report/text"]),
        ({"files/a.h": "", "firmware/b.cpp": '#include "a.h"', "cli/c.cpp": '#include "a.h"'}, []),
        ({"files/a.h": "", "report/plot/b.cpp": '#include "a.h"'}, ["report/plot/ may not use files"]),
        ({"files/a.h": "", "generation/b.cpp": '#include "a.h"'}, ["generation/ may not use files"]),
        ({"generation/a.h": "", "report/b.cpp": '#include "a.h"'}, ["report/ holds sources"]),
        ({"generation/a.h": "", "report/new/b.cpp": '#include "a.h"'}, ["report/new/ holds sources"]),
    ]
    failed = 0
    for files, expected in cases:
        with tempfile.TemporaryDirectory() as top:
            root = pathlib.Path(top)
            # One include that keeps to the rooms, so the scan has something to see.
            for name, text in {"generation/z.h": "", "report/spectrum/z.cpp": '#include "z.h"', **files}.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text + "\n")
            found, _ = dependency_faults(root)
            missing = [e for e in expected if not any(e in f for f in found)]
            extra = [f for f in found if not any(e in f for e in expected)]
            if missing or extra:
                failed += 1
                print(f"selftest {sorted(files)}: missing {missing}, unexpected {extra}", file=sys.stderr)
    # The map's placing: a named header places its source, an unnamed file fails.
    placing = [
        ("`generation/a.h`", ["generation/a.h", "generation/a.cpp"], []),
        ("`generation/a.cpp`", ["generation/a.h", "generation/a.cpp", "web/b.js"], ["web/b.js is in no place"]),
        ("", ["tests/t.cpp", "generation/a-posix.cpp"], ["generation/a-posix.cpp is in no place"]),
    ]
    for text, files, expected in placing:
        found = unplaced_faults(files, text)
        if [f.split(" of ")[0] for f in found] != expected:
            failed += 1
            print(f"selftest of the placing {files} under {text!r}: {found}", file=sys.stderr)
    if not failed:
        print(f"{len(cases) + len(placing)} small trees checked")
    return 1 if failed else 0


def main():
    if len(sys.argv) > 2 and sys.argv[2] == "selftest":
        return selftest()
    source = pathlib.Path(sys.argv[1]).resolve()
    faults = []
    paths = dependency = 0
    if len(sys.argv) < 3 or sys.argv[2] in ("all", "paths"):
        found, paths = path_faults(source)
        faults += found
    placed = 0
    if len(sys.argv) < 3 or sys.argv[2] in ("all", "placed"):
        found, placed = placed_faults(source)
        faults += found
    if len(sys.argv) < 3 or sys.argv[2] in ("all", "rooms"):
        found, dependency = dependency_faults(source)
        faults += found
    for fault in faults:
        print(fault, file=sys.stderr)
    if not faults:
        print(f"{paths} paths of the map found; {placed} sources of the rooms placed; "
              f"{dependency} includes between files keep to the rooms")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
