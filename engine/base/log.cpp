#include "engine/base/log.h"

#include <cstdio>
#include <string>

#include "engine/base/settings.h"
#include "engine/board/position.h"

namespace engine {

namespace {

void append(const char* path, std::string_view text) {
  if (std::FILE* file = std::fopen(path, "a")) {
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
  }
}

constexpr char FEN_LETTERS[PIECE_CODES + 1] = "PNBRQK?kqrbnp";

}  // namespace

void logTruncate() {
  if (std::FILE* file = std::fopen(LOG_FILE, "w")) std::fclose(file);
}

void logLine(std::string_view text) {
  if (!settings.log) return;
  std::string line(text);
  line += '\n';
  append(LOG_FILE, line);
}

void logLine(std::string_view label, long long number) {
  logLine(label);
  logLine(std::to_string(number));
}

void logPosition() {
  std::string line;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = pos.board[makeSquare(file, rank)];
      if (code == EMPTY) {
        ++empty;
        continue;
      }
      if (empty) line += static_cast<char>('0' + empty);
      empty = 0;
      line += FEN_LETTERS[code];
    }
    if (empty) line += static_cast<char>('0' + empty);
    if (rank) line += '/';
  }
  line += pos.side == WHITE ? " w " : " b ";
  const int rights = pos.castleRights;
  const bool any = (rights & ALL_RIGHTS_GONE) != ALL_RIGHTS_GONE;
  if (!(rights & WHITE_KINGSIDE)) line += 'K';
  if (!(rights & WHITE_QUEENSIDE)) line += 'Q';
  if (!(rights & BLACK_KINGSIDE)) line += 'k';
  if (!(rights & BLACK_QUEENSIDE)) line += 'q';
  line += any ? " " : " - ";
  if (pos.epSquare == NO_SQUARE) {
    line += '-';
  } else {
    // The en-passant square holds the pawn; the target is the square it passed over.
    const int target = pos.board[pos.epSquare] == WP ? pos.epSquare - 16 : pos.epSquare + 16;
    line += static_cast<char>('a' + fileOf(target));
    line += static_cast<char>('1' + rankOf(target));
  }
  line += '\n';
  append(LOG_FILE, line);
}

void logCommand(std::string_view line) {
  std::string text(line);
  text += '\n';
  append(COMMAND_LOG_FILE, text);
}

}  // namespace engine
