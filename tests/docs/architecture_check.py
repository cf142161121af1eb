#!/usr/bin/env python3
"""ARCHITECTURE.md stays true: every file it names exists, every name in its "where things live"
tables stands in the file the row puts it in, and every other name it quotes stands somewhere in
the tree. Prints what does not hold and fails on it.
Usage: architecture_check.py [REPO]"""
import os, re, sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
SOURCE_DIRS = ["engine", "adapter", "tests", "bench", "cmake", "packaging", "man", "tools", ".ci"]
# A file: a path with an extension, not a pattern (`<unit>_test.cpp`, `os_*`) nor a system
# header (`<windows.h>`).
PATH = re.compile(r'(?<![\w/.<*"-])((?:[\w.-]+/)*[A-Za-z][\w.-]*\.(?:cpp|h|py|sh|txt|cmake|html|eng|md|ini|in))(?![\w>])')
TICKED = re.compile(r"`([^`]+)`")
WORD = re.compile(r"[A-Za-z_][A-Za-z0-9_]*")


def tree_files():
    out = []
    for top in SOURCE_DIRS + ["."]:
        base = os.path.join(ROOT, top)
        if top == ".":
            out += [os.path.join(ROOT, f) for f in os.listdir(ROOT) if os.path.isfile(os.path.join(ROOT, f))]
            continue
        for dirpath, dirnames, files in os.walk(base):
            dirnames[:] = [d for d in dirnames if d not in ("seeds", "corpus") and not d.startswith("build")]
            out += [os.path.join(dirpath, f) for f in files]
    return out


FILES = tree_files()
TEXTS = {}


def text_of(path):
    if path not in TEXTS:
        try:
            TEXTS[path] = open(path, errors="replace").read()
        except OSError:
            TEXTS[path] = ""
    return TEXTS[path]


ALL_TEXT = "\n".join(text_of(f) for f in FILES if not f.endswith("ARCHITECTURE.md"))
ALL_WORDS = set(WORD.findall(ALL_TEXT))


CMAKE_TEXT = "\n".join(text_of(f) for f in FILES if f.endswith(("CMakeLists.txt", ".cmake")))


def find_file(name, bases):
    # Written by the build from a CMake variable.
    if os.path.basename(name) in CMAKE_TEXT and name.endswith(".h"):
        return os.path.join(ROOT, name)
    for b in bases:
        p = os.path.normpath(os.path.join(ROOT, b, name))
        if os.path.exists(p):
            return p
    # A bare file name: anywhere in the tree.
    if "/" not in name:
        hits = [f for f in FILES if os.path.basename(f) == name]
        if hits:
            return hits[0]
    return None


def names_in(ticked):
    """The identifiers a quoted piece of code names: `Position pos` both, `rel<S>` rel, `a::b` b."""
    if " " in ticked.strip() and not re.match(r"^[\w:<>*&, ]+$", ticked):
        return []  # a command line or an expression, not a name
    if re.search(r"[<*]|_$", ticked) and not re.match(r"^[a-z]\w*[a-z0-9]<\w+>$", ticked):
        return []  # a pattern of names, not one
    if PATH.fullmatch(ticked) or os.path.exists(os.path.join(ROOT, ticked)):
        return []  # a file, checked as one
    return [w for w in WORD.findall(ticked.replace("::", " ")) if len(w) > 1]


def main():
    doc = open(os.path.join(ROOT, "ARCHITECTURE.md")).read()
    problems = []
    program_base = ""
    for n, line in enumerate(doc.splitlines(), 1):
        m = re.match(r"### \w+ \(paths under `(\w+)/`\)", line)
        if m:
            program_base = m.group(1)
        elif line.startswith("## "):
            program_base = ""
        # Files named anywhere.
        for p in PATH.findall(line):
            if p.startswith(("http", "www.")) or "<" in p or "*" in p:
                continue
            bases = [".", program_base] if program_base else [".", "engine", "adapter", "tests"]
            if not find_file(p, bases):
                problems.append(f"{n}: no file {p}")
        if program_base and line.startswith("| ") and not line.startswith("| Concept") and "---" not in line:
            cells = [c.strip() for c in line.strip("|").split("|")]
            where = cells[-1]
            # "`name` in file": the name stands in that file.
            for m in re.finditer(r"`([^`]+)` in " + PATH.pattern, where):
                f = find_file(m.group(2), [program_base])
                for name in names_in(m.group(1)):
                    if f and not re.search(r"\b" + re.escape(name) + r"\b", text_of(f)):
                        problems.append(f"{n}: `{name}` is not in {os.path.relpath(f, ROOT)}")
            where = re.sub(r"`[^`]+` in " + PATH.pattern, "", where)
            # Walk the cell: a path sets the files the names after it stand in.
            current, folder = [], ""
            for tok in re.finditer(r"`[^`]+`|" + PATH.pattern, where):
                t = tok.group(0)
                if not t.startswith("`"):
                    rel = t if "/" in t else os.path.join(folder, t)
                    f = find_file(rel, [program_base]) or find_file(t, [program_base])
                    if f is not None and "/" in t:
                        folder = os.path.dirname(t)
                    if f is None:
                        continue
                    # A path right after a path (a, b: names) adds to the list.
                    before = where[: tok.start()].rstrip()
                    if current and before.endswith(","):
                        current.append(f)
                    else:
                        current = [f]
                    continue
                for name in names_in(t[1:-1]):
                    if current:
                        pool = []
                        for f in current:
                            stem = os.path.splitext(f)[0]
                            pool += [f, stem + ".h", stem + ".cpp"]
                        if not any(re.search(r"\b" + re.escape(name) + r"\b", text_of(p)) for p in pool):
                            problems.append(f"{n}: `{name}` is not in {', '.join(os.path.relpath(c, ROOT) for c in current)}")
                    elif name not in ALL_WORDS:
                        problems.append(f"{n}: `{name}` stands nowhere in the tree")
        else:
            for t in TICKED.findall(line):
                if PATH.fullmatch(t) or "/" in t or t.startswith(("-", "make ", ".")):
                    continue
                for name in names_in(t):
                    if name not in ALL_WORDS:
                        problems.append(f"{n}: `{name}` stands nowhere in the tree")
    for p in problems:
        print("ARCHITECTURE.md:" + p)
    print(f"architecture: {len(problems)} names or files not where it says" if problems else "architecture: every name and file where it says")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
