// Console and clock services the engine needs from the operating system.
#pragma once

#include <cstdint>

namespace engine {

// High-resolution counter in ticks, and ticks per second.
std::int64_t performanceCounter();
std::int64_t performanceFrequency();

// Bytes waiting on standard input without blocking; 0 when none or unknown.
int bytesWaitingOnInput();

// Whether a read of standard input would return at once. With no bytes waiting, that means
// the input has ended: the controller closed its end or went away.
bool inputReadableNow();

// Reads up to capacity bytes of standard input, blocking until some arrive. Returns the count,
// 0 at end of input or on an error.
int readInputBytes(char* buffer, int capacity);

// An xboard interface interrupts an engine that has not asked it not to, and a controller
// may go away mid-line: neither may end the program.
void ignoreInterruptAndBrokenPipe();

// Writes straight to standard output's descriptor, past any stream buffer.
void writeOutput(const char* text, int length);

}  // namespace engine
