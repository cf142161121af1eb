// The alpha-beta node search and the per-ply state it shares with the root, the quiescence
// search and the move picker: in-check states, check-path counts, recapture records and the
// triangular principal-variation table. A search that must stop unwinds every frame at once
// by throwing SearchAborted from the poll point; only the iteration wrapper catches it.
#pragma once

#include <array>

#include "engine/base/build_mode.h"
#include "engine/board/movegen.h"
#include "engine/board/position.h"

namespace engine {

constexpr int INFINITE_SCORE = 30000;
constexpr int MATE_SCORE = 29000;       // a side mated at ply p scores p - MATE_SCORE
constexpr int NULL_MOVE_LIMIT = 27000;
constexpr int LAST_PLY = MAX_PLY - 1;   // a node here returns the static evaluation
constexpr int EXTENSION_PLY = 30;       // no extensions once ply + depth reaches it
constexpr int ONE_PLY = 16;             // extensions count in sixteenths of a ply
// Input and clock are looked at every 4096 nodes, a millisecond or two: a blitz move may
// have no more than ten. A look costs a clock read and a peek at the pipe. In fuzz builds
// commands meet a running search sooner.
constexpr int POLL_MASK = FUZZ_BUILD ? 0xFF : 0xFFF;

enum SearchFlags { NULL_OK = 1, ZERO_WINDOW = 2, AFTER_NULL = 4, REDUCED = 8 };
enum CheckState { NOT_IN_CHECK = 0, IN_CHECK = 1, CHECK_UNKNOWN = 2 };

struct SearchAborted {};

struct PlyState {
  int inCheck;        // CheckState
  int checkPath;      // positions in check on the path from the root, this one included
  int capturedValue;  // of the move that led here, for the recapture extension
  int target;         // its to-square
};

struct SearchTree {
  std::array<PlyState, MAX_PLY + 1> ply;
  std::array<std::array<Move, MAX_PLY>, MAX_PLY + 1> pv;  // pv[p][0..] is the line from ply p
  std::array<int, MAX_PLY + 1> pvLength;
  bool followPv;    // still walking the previous iteration's principal variation
  bool pawnPushes;  // the advanced-pawn-push extension is on for this search
  int stopFlag;     // the running search was abandoned
};
extern SearchTree tree;

// The previous iteration's move at ply p, 0 beyond its end.
inline Move previousPvMove(int p) { return p < tree.pvLength[0] ? tree.pv[0][p] : 0; }

// The line at ply p becomes m followed by the line of ply p + 1.
inline void updatePv(int p, Move m) {
  tree.pv[p][0] = m;
  const int childLength = tree.pvLength[p + 1];
  for (int i = 0; i < childLength; ++i) tree.pv[p][i + 1] = tree.pv[p + 1][i];
  tree.pvLength[p] = childLength + 1;
}

// The in-check state of the current ply, computed once and cached.
inline bool inCheckHere() {
  PlyState& s = tree.ply[pos.ply];
  if (s.inCheck == CHECK_UNKNOWN) s.inCheck = inCheck() ? IN_CHECK : NOT_IN_CHECK;
  return s.inCheck == IN_CHECK;
}

// The material-and-placement sum from the side to move's view.
inline int sideSum() { return pos.side == WHITE ? pos.material : -pos.material; }

// Whether futility pruning and the lazy stand pat can trust the material on the board.
bool enoughMaterial();

// Whether a null move may be tried at the current node (tableAllows: the probe did not say a
// shallower search already failed low here).
bool nullMoveAllowed(int depth, int beta, int flags, bool tableAllows);

// Asks the driver to look at the clock and the input every POLL_MASK + 1 nodes; throws
// SearchAborted when the search has to stop.
void pollPoint();
// A new search counts its nodes from 0: its first poll is a block away.
void restartPolling();

// Searches the current position (its move already made, the ply advanced). depth in plies,
// acc the extension accumulator in sixteenths.
int searchNode(int depth, int alpha, int beta, int flags, int acc);

// Extensions for move m at the current ply (not yet made). Returns the child's accumulator;
// may raise newDepth (or borrow a ply for a lone reply); extended tells whether anything was
// granted.
int extendMove(Move m, int accIn, bool singleReply, bool twoReplies, bool mateThreat, int& newDepth,
               bool& extended);

// Clears the principal-variation table.
void clearPv();

// After the engine's own game move: the root's line loses that move and the expected reply,
// so the next search starts by following what is left of it.
void advanceRootPv();

}  // namespace engine
