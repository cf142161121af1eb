// Standard input, read through one buffer of our own. The command loops' blocking line reads
// and the search's non-blocking polls both append to the same pending text, so a line the
// poll has read is never stuck where the command loop cannot see it, and nothing sits in a
// stream buffer that the waiting-bytes query cannot see. The buffer grows as needed: a
// controller that floods the engine during a long search loses no line.
#pragma once

#include <string>
#include <string_view>

namespace engine {

constexpr int INPUT_RESERVE = 4096;

// Input read but not yet executed.
extern std::string pendingInput;

void inputReset();

// Appends every byte already waiting on standard input; never blocks. Returns the count.
int readWaitingInput();

// Whether a read has met the end of standard input. Pending text may still hold lines.
bool inputHasEnded();

// Whether the pending text holds a whole line.
bool hasInputLine();

// The first pending line without its line end (or all the pending text if it has none).
std::string_view firstInputLine();
// Removes the first pending line and its line end.
void dropInputLine();

// Blocks until the pending text holds a whole line or the input ends. False when the input
// has ended with nothing pending (a last line without its newline still counts).
bool waitForInputLine();

// Takes the next line out of the pending input, reading (blocking) until one is whole or the
// input ends; the last line need not end in a newline. The line loses its line end, and
// characters beyond maxLength are dropped. False at end of input with nothing pending.
bool readInputLine(std::string& line, int maxLength);

}  // namespace engine
