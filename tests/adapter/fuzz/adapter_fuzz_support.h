// Shared by the adapter's fuzz targets over the GUI side (options, definition and pre-setup
// files, the UCI dispatcher). adapter_fuzz_support.cpp supplies the adapter's clock and shell
// functions itself: the fuzzing thread runs on a virtual millisecond clock that its sleeps
// advance, so bounded waits for an engine that is not there pass at once and the same input
// always takes the same path; and no help page is ever opened.
#pragma once

namespace fuzz {

// The adapter as at program start with no engine running, its replies to the GUI dropped.
// Also stops the analysis ticker, which an option may have started.
void resetAdapter();

// After every GUI line: the ticker stopped, and no program to start, so that "isready"
// cannot start a process.
void afterGuiLine();

}  // namespace fuzz
