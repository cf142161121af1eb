#!/usr/bin/python3
"""pychess_test.py RUN_DIR WORK_DIR: Debian's PyChess, headless, drives the run folder's programs
through its own classes: its engine discoverer, its UCI and CECP engine players, its game model and
clock, its hint analyser. Run by pychess_test.sh, which gives it a display and a scratch folder.

Vornak (UCI, Zelvik behind it) is discovered with its options, plays two games against fairymax
with pondering on, then serves as hint analyser; Zelvik (CECP) is discovered, plays one game and
serves as hint analyser. Prints "FAIL: ..." and exits 1 on an illegal move, a loss on time, a
game or analysis step that stalls, an engine that cannot be started, an error dialog, a real move
given for a mated position, or an engine process left running once PyChess has ended it.
"""
import asyncio
import gettext
import os
import shutil
import sys
import time
import warnings

run_dir, work = (os.path.abspath(a) for a in sys.argv[1:3])
# PyChess keeps its settings, engine list and logs in these: the test's own, empty folders.
for variable, folder in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                         ("XDG_CACHE_HOME", "cache")):
    os.environ[variable] = os.path.join(work, folder)
gettext.install("pychess", names=("ngettext",))
# PyChess disconnects some signal handlers twice when it ends an engine; GLib warns each time.
warnings.filterwarnings("ignore", message=".*has no handler with id")
sys.stdout.reconfigure(line_buffering=True)

import gi  # noqa: E402

gi.require_version("Gtk", "3.0")
from gi.repository import GLib, Gtk  # noqa: E402
import psutil  # noqa: E402

from pychess.System import conf  # noqa: E402
from pychess.System.SubProcess import SubProcess  # noqa: E402
from pychess.Utils import wait_signal  # noqa: E402
from pychess.Utils.Board import Board  # noqa: E402
from pychess.Utils.GameModel import GameModel  # noqa: E402
from pychess.Utils.TimeModel import TimeModel  # noqa: E402
from pychess.Utils.Move import parseAny, toSAN  # noqa: E402
from pychess.Utils.logic import validate  # noqa: E402
from pychess.Utils.repr import reprReason_long, reprResult_long  # noqa: E402
from pychess.Utils.const import (  # noqa: E402
    HINT, LOCAL, WHITE, BLACK, WHITEWON, UNKNOWN_REASON, WON_MATE, WON_RESIGN, WON_NOMATERIAL,
    DRAW_50MOVES, DRAW_AGREE, DRAW_INSUFFICIENT, DRAW_REPETITION, DRAW_STALEMATE,
    DRAW_EQUALMATERIAL)
from pychess.Players import CECPEngine, UCIEngine, engineNest  # noqa: E402
from pychess.Players.Player import Player, GameEnded  # noqa: E402
from pychess.Variants.normal import NormalBoard  # noqa: E402

FAIRYMAX = "/usr/games/fairymax"
VORNAK_OPTIONS = {"Ponder", "Noise", "Priority", "RunIdle", "Logfile", "Help"}
GAME_SECONDS, GAME_GAIN = 5, 0.1  # each side's clock: 5 s and 0.1 s a move
START_LIMIT = 10                  # seconds PyChess waits for an engine's handshake (its own is 60)
MOVE_LIMIT = 15                   # no move for this long: the game stalls
GAME_LIMIT = 100                  # seconds a game may take
STEP_LIMIT = 10                   # seconds an analysis step may take
GONE_LIMIT = 5                    # seconds an ended engine's processes may take to go
FOOLS_MATE = ["f2f3", "e7e5", "g2g4", "d8h4"]
MIDDLE_GAME = "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4"
MATED = "7k/6Q1/6K1/8/8/8/8/8 b - - 0 1"  # Black to move, checkmated
RULE_ENDINGS = {WON_MATE, WON_RESIGN, WON_NOMATERIAL, DRAW_50MOVES, DRAW_AGREE, DRAW_INSUFFICIENT,
                DRAW_REPETITION, DRAW_STALEMATE, DRAW_EQUALMATERIAL}

failures = []


def fail(message):
    print("FAIL: " + message)
    failures.append(message)


class Stalled(Exception):
    pass


async def until(condition, limit, what):
    """Waits for condition() to hold; raises Stalled after limit seconds."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise Stalled("%s: nothing within %d s" % (what, limit))
        await asyncio.sleep(0.05)


# --- PyChess, as its GUI runs it, with the test watching ---------------------------------------

# Debian's PyChess 1.0.3: Task.cancel() of newer Pythons hands a message on to the future it
# awaits, which PyChess's signal future does not take, so ending an engine raised before the
# engine was killed. Take the argument and drop it.
_signal_cancel = wait_signal.cancel
wait_signal.cancel = lambda self, msg=None: _signal_cancel(self)

# The line an engine reader was last handed: the one it failed on, if it stopped.
_signal_delivered = wait_signal._signal_callback


def signal_delivered(self, *values):
    if len(values) == 2 and isinstance(values[0], SubProcess):
        values[0].last_read = values[1]
    _signal_delivered(self, *values)
wait_signal._signal_callback = signal_delivered

# An engine that never finishes its handshake is dropped after this, not after a minute.
CECPEngine.TIME_OUT_SECOND = UCIEngine.TIME_OUT_SECOND = START_LIMIT

# The CECP reader shows an engine's "tellusererror" as a message dialog: each one fails.
class WatchedDialog(Gtk.MessageDialog):
    def set_markup(self, text):
        fail("error dialog: " + " ".join(text.split()))
        super().set_markup(text)


Gtk.MessageDialog = WatchedDialog


class Transcript:
    """Every line between PyChess and one engine process, both ways."""
    processes = []

    def __init__(self, process):
        self.process, self.lines, self.pending = process, [], ""
        self.name = "%s[%d]" % (process.defname[0], process.pid)
        self.pids = {process.pid}
        process.connect("line", lambda _, line: self.lines.append(("<", line)))
        write = process.write

        def written(text):
            # print(..., file=engine) writes the line and its end apart
            self.pending += text
            while "\n" in self.pending:
                line, self.pending = self.pending.split("\n", 1)
                self.lines.append((">", line))
            write(text)
        process.write = written
        terminate = process.terminate

        def terminated():
            # PyChess ends an engine with SIGTERM: note what runs under it (Vornak's Zelvik) first
            try:
                children = psutil.Process(process.pid).children(recursive=True)
                self.pids.update(child.pid for child in children)
            except psutil.NoSuchProcess:
                pass
            terminate()
        process.terminate = terminated
        Transcript.processes.append(self)

    def sent(self, start=0):
        return [(i, t) for i, (d, t) in enumerate(self.lines) if d == ">" and i >= start]

    def received(self, start=0):
        return [(i, t) for i, (d, t) in enumerate(self.lines) if d == "<" and i >= start]

    def excerpt(self, first, last):
        """Prints the lines from first to last, a run of search lines as their count."""
        searching = 0
        for k, (direction, text) in enumerate(self.lines[max(first, 0):last + 1] + [("", "")]):
            if direction == "<" and text.startswith("info depth") and k < last - first:
                searching += 1
                continue
            if searching:
                print("    %s <- (%d lines of search output)" % (self.name, searching))
                searching = 0
            if direction:
                print("    %s %s %s" % (self.name, "->" if direction == ">" else "<-", text))

    def alive(self):
        """The process and the children seen under it that still run."""
        running = []
        for pid in sorted(self.pids):
            try:
                if psutil.Process(pid).status() != psutil.STATUS_ZOMBIE:
                    running.append(pid)
            except psutil.NoSuchProcess:
                pass
        return running


_start = SubProcess.start


async def start_watched(self):
    await _start(self)
    self.transcript = Transcript(self)
SubProcess.start = start_watched


async def expect_gone(engine, what):
    transcript = engine.engine.transcript
    try:
        await until(lambda: not transcript.alive(), GONE_LIMIT, "")
    except Stalled:
        fail("%s: processes still running %d s after PyChess ended %s: %s" % (
            what, GONE_LIMIT, transcript.name, transcript.alive()))


def reader_failure(engine):
    """Why PyChess's reader of an engine's output stopped, if it did."""
    task = engine.parse_line_task
    if task.done() and not task.cancelled() and task.exception() is not None:
        return "%r on the line %r" % (task.exception(), getattr(engine.engine, "last_read", None))
    return None


# --- Discovery -------------------------------------------------------------------------------

discoverer = engineNest.discoverer
started_engines = []
_init_engine = discoverer.initEngine


async def init_engine_noted(engine, color, low_priority):
    started = await _init_engine(engine, color, low_priority)
    started_engines.append(started)
    return started
discoverer.initEngine = init_engine_noted


async def discover(programs):
    """Adds the programs as a user does in the engines dialog and lets PyChess discover them."""
    # Only the programs under test: not every engine PyChess finds on the machine.
    discoverer.engines = []
    engineNest.ENGINES_LIST = []
    for name, path, protocol in programs:
        discoverer.addEngine(name, path, protocol, None, None)
    done = asyncio.Event()
    failed = []
    discoverer.connect("engine_failed", lambda _, name, engine: failed.append(name))
    discoverer.connect("all_engines_discovered", lambda _: done.set())
    discoverer.discover()
    await until(done.is_set, START_LIMIT + 10, "engine discovery")
    for name in failed:
        why = [reader_failure(e) for e in started_engines if e.name == name]
        fail("PyChess could not start %s within %d s%s" % (
            name, START_LIMIT, "".join("; its reader stopped: " + w for w in why if w)))
    for engine in started_engines:
        await expect_gone(engine, "discovery")
    return {name: discoverer.getEngineByName(name) for name, _, _ in programs
            if name not in failed}


def check_options(vornak):
    shown = {option["name"] for option in vornak.get("options", [])}
    announced = set()
    for transcript in Transcript.processes:
        if transcript.name.startswith("Vornak"):
            announced |= {t[len("option name "):].split(" type ")[0]
                          for _, t in transcript.received() if t.startswith("option name ")}
    print("Vornak announced the options %s; PyChess lists %s" % (sorted(announced), sorted(shown)))
    if shown != VORNAK_OPTIONS or announced != VORNAK_OPTIONS:
        fail("Vornak's options in PyChess: %s, announced %s, expected %s" % (
            sorted(shown), sorted(announced), sorted(VORNAK_OPTIONS)))


# --- Games -----------------------------------------------------------------------------------

def game_text(model):
    moves = [toSAN(board, move) for board, move in zip(model.boards[:-1], model.moves)]
    return " ".join(("%d. " % (i // 2 + 1) if i % 2 == 0 else "") + san
                    for i, san in enumerate(moves))


def ending(model):
    """The result and its reason as PyChess words them."""
    white, black = model.players
    names = {"white": white, "black": black, "mover": model.players[model.boards[-1].color],
             "winner": white if model.status == WHITEWON else black,
             "loser": black if model.status == WHITEWON else white}
    return "%s: %s" % (reprResult_long.get(model.status, "?") % names,
                       reprReason_long.get(model.reason, "?") % names)


async def play(label, white, black):
    """One game under PyChess's clock; the engines are PyChess's players at full strength (with
    pondering where the engine has a Ponder option)."""
    players = []
    for color, engine in ((WHITE, white), (BLACK, black)):
        players.append(await discoverer.initPlayerEngine(
            engine, color, 20, NormalBoard, GAME_SECONDS, GAME_GAIN))
    model = GameModel(TimeModel(GAME_SECONDS, GAME_GAIN))
    model.setPlayers(players)
    ended, last_move = asyncio.Event(), [time.monotonic()]
    model.connect("game_ended", lambda *_: ended.set())
    model.connect("game_changed", lambda *_: last_move.__setitem__(0, time.monotonic()))
    began = time.monotonic()
    model.start()
    await until(lambda: ended.is_set() or time.monotonic() - last_move[0] > MOVE_LIMIT
                or time.monotonic() - began > GAME_LIMIT, GAME_LIMIT + 1, label)
    if not ended.is_set():
        fail("%s stalled: no result after %.0f s and %d moves, the last %.0f s before" % (
            label, time.monotonic() - began, len(model.moves), time.monotonic() - last_move[0]))
        model.kill(UNKNOWN_REASON)
    print("%s: %s vs %s, %.0f s: %s {%s}" % (label, white["name"], black["name"],
                                            time.monotonic() - began, game_text(model),
                                            ending(model)))
    if ended.is_set() and model.reason not in RULE_ENDINGS:
        fail("%s ended outside the rules: %s" % (label, ending(model)))
    for player in players:
        if player.invalid_move:
            fail("%s: %s played %r, which PyChess refused" % (label, player, player.invalid_move))
        why = reader_failure(player)
        if why:
            fail("%s: PyChess's reader of %s stopped: %s" % (label, player, why))
    model.terminate()
    for player in players:
        await expect_gone(player, label)
    return players


# --- The hint analyser -----------------------------------------------------------------------

class Hand(Player):
    """The user at the board: plays the moves the test gives it."""
    __type__ = LOCAL

    def __init__(self, name):
        Player.__init__(self)
        self.name, self.moves = name, asyncio.Queue()

    async def makeMove(self, board1, move, board2):
        move = await self.moves.get()
        if move is None:
            raise GameEnded
        return move

    def end(self, status, reason):
        self.moves.put_nowait(None)

    def kill(self, reason):
        self.end(None, reason)

    def pause(self):
        pass

    def resume(self):
        pass

    def offer(self, offer):
        self.emit("decline", offer)


async def analyse(engine, uci):
    """PyChess's hint analyser follows the moves made on its game model up to a mate and is
    paused there; resumed, it is given positions (as PyChess's game analysis does), the last one
    a mate, and is paused again; then it is removed. A UCI analyser must answer "stop" in a
    mated position with a null move."""
    name = engine["name"]
    conf.set("analyzer_check", True)
    conf.set("ana_combobox", engine["md5"])
    conf.set("infinite_analysis", True)
    model = GameModel()
    model.setPlayers([Hand("White"), Hand("Black")])
    model.start()
    await asyncio.wait_for(model.start_analyzer(HINT), START_LIMIT)
    analyzer = model.spectators.get(HINT)
    if analyzer is None:
        fail("PyChess did not start %s as hint analyser" % name)
        return
    transcript = analyzer.engine.transcript
    analyses = []
    analyzer.connect("analyze", lambda _, lines: analyses.extend(line for line in lines if line))

    async def analysed(board, since, what):
        """Waits for an analysis line of the board whose first move PyChess finds legal."""
        def legal(line):
            ply, pv = line[:2]
            try:
                return ply == board.ply and pv and validate(board, parseAny(board, pv[0]))
            except Exception:
                return False
        await until(lambda: any(legal(line) for line in analyses[since:]), STEP_LIMIT,
                    "%s analysing %s" % (name, what))

    def searching(marker):
        """Where the engine was last told a position holding the marker and where it was then
        set going, once it was."""
        told = [i for i, t in transcript.sent()
                if t.split()[0] in ("position", "setboard") and marker in t]
        going = [i for i, t in transcript.sent(told[-1] if told else len(transcript.lines))
                 if t.split()[0] in ("go", "analyze")]
        return (told[-1], going[0]) if going else None

    async def pause_in_mate(marker, what):
        await until(lambda: searching(marker) is not None, STEP_LIMIT,
                    "%s set to %s" % (name, what))
        at, go = searching(marker)
        model.pause_analyzer(HINT)
        if not uci:
            print("%s, paused in the mated position (%s), PyChess sent:" % (name, what))
            transcript.excerpt(at, len(transcript.lines) - 1)
            return

        # Every go has one bestmove, in order: PyChess may send the next position before the
        # last search's bestmove has come.
        searches = len([i for i, t in transcript.sent() if t.split()[0] == "go" and i <= go])

        def answer():
            answers = [(i, t) for i, t in transcript.received() if t.split()[0] == "bestmove"]
            return answers[searches - 1] if len(answers) >= searches else None
        await until(lambda: answer() is not None, STEP_LIMIT, "%s's bestmove in %s" % (name, what))
        index, line = answer()
        print("%s, paused in the mated position (%s):" % (name, what))
        transcript.excerpt(at, index)
        if any(t.split()[0] == "bestmove" for i, t in transcript.received(at) if i < index):
            print("    (the first bestmove ends the search before, which PyChess did not wait for)")
        move = (line.split() + [""])[1]
        if move not in ("0000", "(none)"):
            stopped = any(t == "stop" for i, t in transcript.sent(go) if i < index)
            fail("%s answered %r in a mated position (%s)%s" % (
                name, line, what, "" if stopped else ", without waiting for stop"))

    await analysed(model.boards[0], 0, "the start position")
    for played, move in enumerate(FOOLS_MATE, 1):
        since = len(analyses)
        model.curplayer.moves.put_nowait(parseAny(model.boards[-1], move))
        await until(lambda: len(model.moves) == played, STEP_LIMIT, "the move " + move)
        if played < len(FOOLS_MATE):
            await analysed(model.boards[-1], since, "the game after " + move)
    if model.reason != WON_MATE:
        fail("PyChess did not end the analysis game by mate")
    await pause_in_mate("d8h4" if uci else model.boards[-1].asFen(), "1. f3 e5 2. g4 Qh4#")

    model.resume_analyzer(HINT)
    since, board = len(analyses), Board(MIDDLE_GAME)
    analyzer.setBoard(board)
    await analysed(board, since, MIDDLE_GAME)
    analyzer.setBoard(Board(MATED))
    await pause_in_mate(MATED, MATED)

    model.remove_analyzer(HINT)
    why = reader_failure(analyzer)
    if why:
        fail("PyChess's reader of %s stopped: %s" % (name, why))
    model.terminate()
    await expect_gone(analyzer, name + " as analyser")


# --- The whole test --------------------------------------------------------------------------

async def step(what, coroutine):
    try:
        return await coroutine
    except Stalled as stalled:
        fail(str(stalled))
    except asyncio.TimeoutError:
        fail(what + ": timed out")


async def main():
    conf.set("book_depth_max", 0)  # the engines play every move, none from PyChess's book
    conf.set("autoCallFlag", True)
    for program in ("vornak", "zelvik"):
        shutil.copytree(run_dir, os.path.join(work, program))
    vornak_path = os.path.join(work, "vornak", "Vornak")
    zelvik_path = os.path.join(work, "zelvik", "Zelvik")

    print("== discovery: Vornak (UCI), Zelvik (CECP), fairymax (CECP)")
    engines = await step("discovery", discover([("Vornak", vornak_path, "uci"),
                                                ("Zelvik", zelvik_path, "xboard"),
                                                ("fairymax", FAIRYMAX, "xboard")])) or {}
    vornak, zelvik, fairymax = (engines.get(n) for n in ("Vornak", "Zelvik", "fairymax"))
    if fairymax is None:
        fail("fairymax was not discovered")
        return
    if vornak:
        check_options(vornak)
        print("== Vornak against fairymax, %d+%g s, pondering on" % (GAME_SECONDS, GAME_GAIN))
        played = []
        for label, white, black in (("game 1", vornak, fairymax), ("game 2", fairymax, vornak)):
            players = await step(label, play(label, white, black))
            played += [p for p in players or [] if isinstance(p, UCIEngine.UCIEngine)]
        sent = [t for p in played for _, t in p.engine.transcript.sent()]
        if "setoption name Ponder value true" not in sent or \
                not any(t.startswith("go ponder") for t in sent):
            fail("PyChess did not ponder with Vornak")
        print("== Vornak as hint analyser")
        await step("Vornak analysis", analyse(vornak, uci=True))
    if zelvik:
        print("== Zelvik against fairymax, %d+%g s" % (GAME_SECONDS, GAME_GAIN))
        await step("game 3", play("game 3", zelvik, fairymax))
        print("== Zelvik as hint analyser")
        await step("Zelvik analysis", analyse(zelvik, uci=False))


def pump_glib(context, loop):
    """PyChess's clock and dialogs run on GLib's main context beside asyncio, as in its GUI."""
    while context.pending():
        context.iteration(False)
    loop.call_later(0.01, pump_glib, context, loop)


if __name__ == "__main__":
    loop = asyncio.SelectorEventLoop()
    asyncio.set_event_loop(loop)
    pump_glib(GLib.MainContext.default(), loop)
    began = time.monotonic()
    try:
        loop.run_until_complete(main())
    finally:  # what a failed step left running
        for transcript in Transcript.processes:
            for pid in transcript.alive():
                psutil.Process(pid).kill()
    print("%d failure(s), %.0f s" % (len(failures), time.monotonic() - began))
    sys.exit(1 if failures else 0)
