#!/usr/bin/env python3
"""Two builds side by side on the same scripted UCI sessions: what the GUI reads and what Vornak
writes to the engine (Zelvik, at fixed depths) must match byte for byte, once the clock readings
(log stamps, info time and nps) are taken out. For a change meant to keep behaviour.
Usage: transcripts.py RUN_DIR_A RUN_DIR_B [OUT_DIR]"""
import os, re, shutil, subprocess, sys, tempfile, time

# Each session: the commands, a wait for `bestmove` after every go that is not ponder/infinite.
# The engine does not ponder on its own ("Ponder" false): when its pondering output arrives
# is the clock's business.
SESSIONS = {
    "game": ["uci", "setoption name Ponder value false", "isready", "ucinewgame", "position startpos", "go depth 6",
             "position startpos moves e2e4 e7e5", "go depth 6",
             "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6", "go depth 7",
             "position startpos moves e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6", "go depth 7 searchmoves e1g1 d2d3",
             "quit"],
    "setup": ["uci", "setoption name Ponder value false", "isready",
              "position fen r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", "go depth 5",
              "position fen 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 b - - 0 1", "go depth 8",
              "position fen 4k3/8/8/8/8/8/8/4K2R w K - 0 1 moves e1g1", "go depth 6",
              "position fen 7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", "go depth 3",
              "quit"],
    "ponder": ["uci", "setoption name Ponder value false", "isready",
               "position startpos moves d2d4 d7d5 c2c4", "go depth 6",
               "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3", "go ponder depth 5",
               "ponderhit", "position startpos moves d2d4 d7d5 c2c4 e7e6 b1c3 g8f6", "go depth 6",
               "quit"],
}

CLOCK = re.compile(r" (time|nps) \d+")
STAMP = re.compile(r"^\d+\.\d+: ")
# An xboard thinking line: depth, score, time in centiseconds, nodes, variation.
THINKING_TIME = re.compile(r"^(S> -?\d+ -?\d+ )\d+ ")


def run(run_dir, name, commands, out_dir):
    work = tempfile.mkdtemp(prefix="transcript-")
    shutil.copytree(run_dir, work, dirs_exist_ok=True)
    # No book: its choice is random, the search's is not.
    for f in ("log.txt", "logspec.txt", "Vornak.log", "book.txt", "tbook.txt"):
        if os.path.exists(os.path.join(work, f)):
            os.remove(os.path.join(work, f))
    with open(os.path.join(work, "Vornak.eng"), "a") as f:
        f.write("Logfile=true\n")
    p = subprocess.Popen(["./Vornak"], cwd=work, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True, bufsize=1)
    gui = []

    def read_until(word, limit=60):
        end = time.time() + limit
        while time.time() < end:
            line = p.stdout.readline()
            if not line:
                return
            gui.append(CLOCK.sub("", line.rstrip("\n")))
            if line.startswith(word):
                return

    for c in commands:
        p.stdin.write(c + "\n")
        p.stdin.flush()
        words = c.split()
        if c == "uci":
            read_until("uciok")
        elif c == "isready":
            read_until("readyok")
        elif words[0] == "go" and "ponder" not in words and "infinite" not in words:
            read_until("bestmove")
        elif c == "ponderhit":
            read_until("bestmove")
    p.wait(timeout=30)
    gui += [CLOCK.sub("", l.rstrip("\n")) for l in p.stdout.read().splitlines()]
    log = []
    path = os.path.join(work, "Vornak.log")
    if os.path.exists(path):
        for l in open(path, errors="replace").read().splitlines():
            log.append(THINKING_TIME.sub(r"\1t ", CLOCK.sub("", STAMP.sub("", l))))
    # The log's first lines name the program and its folder, which differ between the runs.
    log = [l for l in log if not l.startswith("** ") and work not in l]
    # The GUI's reader and the engine's write the log each in their own order; how their lines
    # interleave is the threads' timing. Each channel (its prefix: C> from the GUI, C< to it,
    # S< to the engine, S> from it, ...) is kept in its order, one after the other.
    channels = {}
    for l in log:
        channels.setdefault(l[:2], []).append(l)
    log = [l for key in sorted(channels) for l in channels[key]]
    shutil.rmtree(work, ignore_errors=True)
    text = "\n".join(["# GUI"] + gui + ["# log"] + log) + "\n"
    with open(os.path.join(out_dir, name + ".txt"), "w") as f:
        f.write(text)
    return text


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    a, b = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    out = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="transcripts-")
    differ = 0
    for name, commands in SESSIONS.items():
        for side, d in (("a", a), ("b", b)):
            os.makedirs(os.path.join(out, side), exist_ok=True)
        ta = run(a, name, commands, os.path.join(out, "a"))
        tb = run(b, name, commands, os.path.join(out, "b"))
        same = ta == tb
        differ += not same
        print(f"{name}: {'same' if same else 'DIFFERENT'} ({len(ta.splitlines())} lines)")
    print(f"transcripts in {out}/a and {out}/b")
    return 1 if differ else 0


if __name__ == "__main__":
    sys.exit(main())
