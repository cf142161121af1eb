#!/usr/bin/env python3
"""Builds Zelvik's opening book, "book.txt".

How the shipped book was made: `engine/tools/make_book.py > engine/data/book.txt`
with Debian's stockfish 15.1 (/usr/games/stockfish, one thread, 16 MB hash,
cleared before every search, so the output is repeatable). Starting from the
initial position, the most likely positions are expanded first: each gets a
fixed-depth multi-line analysis, and the moves within MARGIN centipawns of the
best one become its entries, weighted by how close they come to it. A child's
likelihood is its parent's times its share of the weights, so mainstream lines
are followed deepest; no position beyond MAX_PLY is expanded, and the run stops
at TARGET positions. Transpositions share one record.

En-passant fields are written after every double step, as Zelvik keeps them.

Record format (two lines): the position as FEN placement, side, castling and
en-passant fields; then the entries "e2e4/40 d2d4/38", a promotion written with
its letter in place of the "/" ("e7e8q40").
"""
import heapq
import subprocess
import sys

ENGINE = "/usr/games/stockfish"
DEPTH = 10
MULTIPV = 4
MARGIN = 35
MAX_PLY = 14
TARGET = 2500
START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"


class Engine:
    def __init__(self, path):
        self.p = subprocess.Popen([path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                  text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        for option in ("Threads value 1", "Hash value 16", f"MultiPV value {MULTIPV}"):
            self.send("setoption name " + option)
        self.send("isready")
        self.wait("readyok")

    def send(self, line):
        self.p.stdin.write(line + "\n")
        self.p.stdin.flush()

    def wait(self, prefix):
        lines = []
        while True:
            line = self.p.stdout.readline()
            if not line:
                raise RuntimeError("engine ended")
            line = line.strip()
            lines.append(line)
            if line.startswith(prefix):
                return lines

    def analyse(self, fen):
        """(move, score) for each principal variation at full depth, best first."""
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send(f"go depth {DEPTH}")
        best = {}
        for line in self.wait("bestmove"):
            words = line.split()
            if len(words) < 2 or words[0] != "info" or "pv" not in words or "multipv" not in words:
                continue
            if int(words[words.index("depth") + 1]) != DEPTH:
                continue
            rank = int(words[words.index("multipv") + 1])
            kind, value = words[words.index("score") + 1:words.index("score") + 3]
            score = int(value) if kind == "cp" else (30000 if int(value) > 0 else -30000)
            best[rank] = (words[words.index("pv") + 1], score)
        return [best[k] for k in sorted(best)]

    def fen_after(self, fen, move):
        self.send(f"position fen {fen} moves {move}")
        self.send("d")
        for line in self.wait("Checkers"):
            if line.startswith("Fen: "):
                return line[5:]
        raise RuntimeError("no FEN")


def key(fen):
    return " ".join(fen.split()[:4])


def piece_at(fen, square):
    """The FEN letter on a square such as "e2", or "" when it is empty."""
    rank = 8 - int(square[1])
    file = ord(square[0]) - ord("a")
    row = fen.split()[0].split("/")[rank]
    col = 0
    for c in row:
        if c.isdigit():
            col += int(c)
        elif col == file:
            return c
        else:
            col += 1
    return ""


def with_double_step(parent, move, child):
    """Zelvik keeps an en-passant square after every double step, whether or
    not a capture is possible, so the book writes the field the same way."""
    fields = child.split()
    if piece_at(parent, move[:2]).lower() == "p" and abs(int(move[1]) - int(move[3])) == 2:
        fields[3] = move[0] + ("3" if move[1] == "2" else "6")
    return " ".join(fields)


def entry(move, weight):
    return move[:4] + (move[4] if len(move) > 4 else "/") + str(weight)


def main():
    engine = Engine(ENGINE)
    records = {}
    order = []
    queue = [(-1.0, 0, 0, START)]
    pushed = 1
    while queue and len(order) < TARGET:
        likelihood, _, ply, fen = heapq.heappop(queue)
        if key(fen) in records:
            continue
        lines = engine.analyse(fen)
        if not lines:
            continue
        top = lines[0][1]
        chosen = [(m, MARGIN + 5 - (top - s)) for m, s in lines if top - s <= MARGIN]
        records[key(fen)] = " ".join(entry(m, w) for m, w in chosen)
        order.append(key(fen))
        total = sum(w for _, w in chosen)
        if ply + 1 >= MAX_PLY:
            continue
        for move, weight in chosen:
            child = with_double_step(fen, move, engine.fen_after(fen, move))
            if key(child) not in records:
                heapq.heappush(queue, (likelihood * weight / total, pushed, ply + 1, child))
                pushed += 1
        print(f"{len(order)} positions", file=sys.stderr, end="\r")
    engine.send("quit")
    for k in order:
        print(k)
        print(records[k])


if __name__ == "__main__":
    main()
