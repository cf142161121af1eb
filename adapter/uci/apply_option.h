// "setoption" lines, from the GUI or from the definition file: adapter
// options are stored (and applied where the engine must see the change),
// declared engine options become engine commands.
#pragma once
#include <string>

namespace adapter {

// Where a setoption line comes from. The GUI's spin values are held to the range announced
// to it; a definition file may set any value, as its author knows the engine.
enum class OptionSource { DEFINITION_FILE, GUI };

void applyOption(const std::string& line, OptionSource source = OptionSource::DEFINITION_FILE);

struct SetOptionLine {
  bool valid = false;     // a name was given
  bool hasValue = false;  // a "value" word was given
  std::string name;
  std::string value;
};
SetOptionLine parseSetOption(const std::string& line);

// Backslash escapes of InitString and HashCommand; no length limit.
std::string processEscapes(const std::string& text);

// Hash, or the hash formula's result on it, truncated toward zero.
int hashValue();
// Sends the hash command when an engine runs and it is not on the command line.
void sendHashCommand();
// Busy threads: SlowDown - 1 of them while an engine runs.
void resizeBusyPool();
// To the engine when it runs, else queued for its start.
void deliverEngineCommand(const std::string& command);

}  // namespace adapter
