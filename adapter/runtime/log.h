// The one place where the adapter's lines meet its pipes: every line to the
// GUI and to the engine is written here, under its lock, and recorded with a
// time stamp in "Vornak.log". Until logging is decided the record is kept in
// memory, so a transcript can begin with the run's first line.
#pragma once
#include <string>

#include "adapter/runtime/tick_timer.h"

namespace adapter {

inline constexpr const char* LOG_FILE_NAME = "Vornak.log";

// Started at entry; every log line is stamped with its elapsed time.
extern TickTimer uptime;

void logLine(const std::string& text, const std::string& prefix);
void sendToEngine(const std::string& text);
void sendToGui(const std::string& text);

// "%d.%03d: %s " from elapsed milliseconds and a prefix.
std::string logHeader(std::uint32_t elapsedMs, const std::string& prefix);

// Opens "Vornak.log" for appending and writes the buffered lines into it.
void openLogFile();
// Closes the log file; buffered lines are dropped.
void closeLogFile();
bool logFileOpen();
// Ends buffering for good and drops what was buffered (first "isready").
void dropLogBuffer();
bool logBuffering();

// The engine's input pipe; attached and detached under the engine-write lock.
void attachEngineInput(int fd);
void detachEngineInput();

// The GUI's output, fixed before any child exists.
void setGuiOutput(int fd);

// Back to the state at program start (for tests in one process).
void resetLog();

}  // namespace adapter
