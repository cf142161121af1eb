// The labels of the trace ("log.txt"), one table for the whole engine. Many are the Czech
// shorthand of the engine's first versions; they are kept as they were written, so that old
// and new traces compare line by line and the tools that search them still find them. Each
// line says what its label marks.
#pragma once

namespace engine {

// Lines between the engine and its controller.
constexpr const char* TRACE_FROM_CONTROLLER = "xboard->:";  // a command line, as read
constexpr const char* TRACE_TO_CONTROLLER = "xboard<-:";    // the engine's move or a thinking line
constexpr const char* TRACE_PONDER_THINKING = "ponder<-:";  // a thinking line of a ponder search
constexpr const char* TRACE_LEAVING = "leaving";            // "quit" ends the xboard loop

// The engine's move.
constexpr const char* TRACE_GAME_PLY = "odehranoTahu:";           // "plies played": the number follows
constexpr const char* TRACE_BOOK_MOVE = "book move";
constexpr const char* TRACE_PLAYING_PONDER_MOVE = "makingPonderMove:";  // a ponder hit is played
constexpr const char* TRACE_PONDER_MOVE_PLAYED = "afterPonderMove:";    // the position follows
constexpr const char* TRACE_SEARCH_STARTS = "starting normal search";   // the position follows
constexpr const char* TRACE_SEARCH_ABORTED = "Vracim se";  // "going back": a poll stopped the search

// Pondering.
constexpr const char* TRACE_PONDERING_STARTS = "starting pondering:";
constexpr const char* TRACE_PONDER_GOT_MOVE = "return tah";  // "return move": a line stopped it as a move
constexpr const char* TRACE_OPPONENT_MOVE_PLAYED = "made opponent's move";  // the position follows
constexpr const char* TRACE_PONDER_MOVE_EXPECTED = "=";  // the expected move, past 3/4 of the budget
constexpr const char* TRACE_PONDER_DEEP_ENOUGH = "hloubka";  // "depth": as deep as the last own search
constexpr const char* TRACE_PONDER_HIT = "ponderHit";        // and its score held: played at once
constexpr const char* TRACE_AFTER_PONDERING = "poponder:";   // "after pondering": the pending input follows
constexpr const char* TRACE_PONDERING_ENDS = "leaving pondering";

// The pending input as a poller finds and leaves it; the input and its length follow. "Pred"
// is before the poller acted, "Po" after it; S is the engine's own search, A analysis, P
// pondering.
constexpr const char* TRACE_SEARCH_INPUT_BEFORE = "SbufferPred->:";
constexpr const char* TRACE_SEARCH_INPUT_READ = "search->:";
constexpr const char* TRACE_SEARCH_INPUT_AFTER = "SbufferPo->:";
constexpr const char* TRACE_ANALYSIS_INPUT_BEFORE = "AbufferPred->:";
constexpr const char* TRACE_ANALYSIS_INPUT_READ = "analyza->:";  // "analysis"
constexpr const char* TRACE_ANALYSIS_INPUT_AFTER = "AbufferPo->:";
constexpr const char* TRACE_PONDER_INPUT_BEFORE = "PbufferPred->:";
constexpr const char* TRACE_PONDER_INPUT_AFTER = "PbufferPo->:";
constexpr const char* TRACE_PONDER_LINE = "ponder->:";  // a line read while pondering follows
constexpr const char* TRACE_PONDER_MOVE_LINE = "copy:";  // that line, kept as the ponder search's move

// Game ends ("FD" a draw, "opakovani" repetition, "PAT" stalemate).
constexpr const char* TRACE_DRAW_FIFTY = "FD-fifty";
constexpr const char* TRACE_DRAW_REPETITION = "FD-opakovani";
constexpr const char* TRACE_DRAW_MATERIAL = "FD-material";
constexpr const char* TRACE_WHITE_MATES = "WM";
constexpr const char* TRACE_BLACK_MATES = "BM";
constexpr const char* TRACE_STALEMATE = "PAT";

}  // namespace engine
