// The adapter's entry point and its process-wide objects: the two line
// readers, the analysis ticker, the busy-thread pool, the engine-start event
// and the main thread's wait set.
#pragma once
#include "adapter/runtime/line_reader.h"
#include "adapter/runtime/periodic_caller.h"

namespace adapter {

extern LineReader GuiReader;
extern LineReader EngineReader;
extern PeriodicCaller AnalysisTicker;
// Ends a search at the GUI's move time; started by the first go that has one.
extern PeriodicCaller MoveTimeWatch;
extern BusyThreadPool busyPool;

// Sets the engine-start event if the main loop still waits on it; false when
// it no longer does.
bool SignalEngineStart();
// Empties the slot that watches the engine, so the next wait fails.
void EmptyServerSlot();

// Start-up, wait loop and shutdown; returns the exit status.
int RunAdapter(int argc, char** argv);

}  // namespace adapter
