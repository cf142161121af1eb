#include "engine/search/tt.h"

#include <new>
#include <vector>

namespace engine {

TtEntry* ttTable = nullptr;
std::uint32_t ttMask = 0;

namespace {

std::uint64_t slotCount = 0;
// Slots last marked by ttMarkGameHistory; clearing them (when they still hold a game-history
// entry) equals a sweep of the whole table for the flag, without touching a million slots.
std::vector<std::uint32_t> markedSlots;

inline TtEntry& slotOf(std::uint32_t keyB) { return ttTable[keyB & ttMask]; }

bool isIrreversible(Move m) {
  if (!isOrdinary(m)) return true;
  return moveCaptured(m) != EMPTY || movePiece(m) == WP || movePiece(m) == BP;
}

}  // namespace

bool ttAllocate(std::uint64_t entries) {
  ttFree();
  ttTable = new (std::nothrow) TtEntry[entries + TT_SPARE_SLOTS]();
  if (!ttTable) return false;
  markedSlots.reserve(GAME_HISTORY_SIZE);
  slotCount = entries + TT_SPARE_SLOTS;
  ttMask = entries ? static_cast<std::uint32_t>(entries - 1) : 0;
  return true;
}

void ttFree() {
  delete[] ttTable;
  ttTable = nullptr;
  slotCount = 0;
  ttMask = 0;
  markedSlots.clear();
}

void ttClear() {
  // The depth byte is left as it is.
  for (std::uint64_t i = 0; i < slotCount; ++i) {
    ttTable[i].checkKey = 0;
    ttTable[i].score = 0;
    ttTable[i].flags = 0;
    ttTable[i].move = 0;
  }
}

int ttProbe(int depth, int& alpha, int& beta, Move* move) {
  const TtEntry& slot = slotOf(pos.keyB);
  if (slot.checkKey != pos.keyA) return TT_MISS;
  // A game position reached without an irreversible move on the way is a repetition.
  if ((slot.flags & TT_GAME_HISTORY) && pos.runStart[pos.ply] == 0) return TT_GAME_HISTORY;
  if (move) *move = slot.move;
  const int bound = slot.flags & TT_EXACT;
  if (slot.depth >= depth) {
    if (bound == TT_EXACT) {
      alpha = slot.score;
      return TT_EXACT;
    }
    if (bound == TT_UPPER && slot.score <= alpha) {
      alpha = slot.score;
      return TT_UPPER;
    }
    if (bound == TT_LOWER && slot.score >= beta) {
      beta = slot.score;
      return TT_LOWER;
    }
  }
  // A shallower search already failed low here: a null move would only waste time.
  if ((slot.flags & TT_UPPER) && slot.score < alpha && slot.depth >= depth - 4)
    return TT_NO_NULL | (slot.flags & TT_MATE_THREAT);
  return slot.flags & TT_MATE_THREAT;
}

void ttStore(int flags, int depth, int score, Move move) {
  TtEntry& slot = slotOf(pos.keyB);
  if (slot.flags & TT_GAME_HISTORY) return;
  slot.checkKey = pos.keyA;
  slot.score = score;
  slot.flags = static_cast<std::uint8_t>(flags);
  slot.depth = static_cast<std::uint8_t>(depth);
  slot.move = move;
}

Move ttStoredMove() {
  const TtEntry& slot = slotOf(pos.keyB);
  return slot.checkKey == pos.keyA ? slot.move : 0;
}

void ttMarkGameHistory() {
  const int g = pos.gamePly;
  if (g == 0) return;
  for (std::uint32_t index : markedSlots)
    if (ttTable[index].flags & TT_GAME_HISTORY) ttTable[index] = TtEntry{};
  markedSlots.clear();
  int start = 0;
  for (int i = 0; i < g; ++i)
    if (isIrreversible(pos.history[i].move)) start = i + 1;
  for (int i = start; i < g; ++i) {
    const GameEntry& e = pos.history[i];
    const std::uint32_t index = e.keyB & ttMask;
    ttTable[index] = TtEntry{e.keyA, 0, TT_GAME_HISTORY | TT_EXACT, TT_HISTORY_DEPTH, 0};
    markedSlots.push_back(index);
  }
}

}  // namespace engine
