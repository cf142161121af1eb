// The engine session: the engine named by the options started, greeted and
// brought to a known state, its lines read on a thread of their own, and the
// engine asked to leave. The main thread waits on the session: the server slot
// of its wait set holds the engine-start event until an engine runs, then the
// engine reader's thread; the client slot holds the GUI reader's thread.
#pragma once
#include <string>

#include "adapter/runtime/line_reader.h"
#include "adapter/runtime/os_thread.h"

namespace adapter {

extern LineReader engineReader;

constexpr int SERVER_SLOT = 0;
constexpr int CLIENT_SLOT = 1;
extern WaitSet waitSet;

// Puts the engine-start event into the server slot.
void awaitEngineStart();
// The server slot still holds the engine-start event.
bool awaitingEngineStart();
// Sets the engine-start event if the main loop still waits on it; false when
// it no longer does.
bool signalEngineStart();
// Empties the server slot, so the next wait fails.
void emptyServerSlot();

bool startEngine();
void quitEngine();
// Whether the engine was told to quit: an engine that ends before that has died.
bool engineToldToQuit();

// The command line StartEngine runs (Program, plus the hash switch when it
// goes on the command line).
std::string engineCommandLine();

}  // namespace adapter
