// Byte streams (pipes, files, terminals) as the adapter's readers and writers
// use them, with the end-of-input codes the rest of the program reports.
#pragma once
#include <cstddef>
#include <string_view>

namespace adapter {

constexpr int END_BROKEN_PIPE = 109;  // the writer of a pipe closed it
constexpr int END_OF_FILE = 38;       // a file or terminal reached its end

struct ReadResult {
  int bytes = 0;    // bytes read; 0 when nothing arrived in time
  int endCode = 0;  // END_BROKEN_PIPE or END_OF_FILE once the input has ended
};

// Waits at most timeoutMs for input, then reads what is there.
ReadResult readSome(int fd, char* buffer, std::size_t size, int timeoutMs);

// Writes everything or fails (a closed reader, a bad descriptor).
bool writeAll(int fd, std::string_view data);

void closeStream(int fd);

// Writing to a pipe whose reader is gone must fail, not end the program.
void ignoreBrokenPipeSignal();

constexpr int STDIN_STREAM = 0;
constexpr int STDOUT_STREAM = 1;

}  // namespace adapter
