// The priority the GUI gives the adapter is meant for the engine: the adapter
// runs itself at normal priority and hands its own on, at engine start and
// every time the main loop wakes.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace adapter {

extern std::atomic<std::uint32_t> savedPriorityClass;

// At start: remember the class and main-thread priority we were given (the
// latter becomes the Priority setting), then run ourselves at normal.
void recordStartPriorities();

// After engine start: idle class with RunIdle, else hand on what differs.
void applyEnginePriorityAfterStart();

// Every time-out of the main loop.
void priorityWatch();

// "normal\n", "idle\n", ... or the number and a line feed.
std::string priorityClassName(std::uint32_t priorityClass);
std::string threadPriorityName(int priority);

}  // namespace adapter
