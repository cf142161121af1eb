// Process priority classes and thread priorities in the adapter's own terms,
// mapped onto nice values. A class sets the nice of every thread of a
// process; a thread priority is an offset from its class:
//
//   class                 nice   read back from
//   REALTIME    (256)     -20    -20 .. -16
//   HIGH        (128)     -10    -15 .. -8
//   ABOVE_NORMAL (32768)   -5     -7 .. -3
//   NORMAL       (32)       0     -2 .. 4
//   BELOW_NORMAL (16384)   10      5 .. 14
//   IDLE         (64)      19     15 .. 19
//
//   thread priority   15  2  1  0  -1  -2  -15
//   offset            -3 -2 -1  0  +1  +2   +3
//
// Setting then reading gives the same value for the five middle thread
// priorities in every class, except where nice is clamped at -20 or 19. Raising priority needs privilege; failures are reported, not fatal.
#pragma once
#include <cstdint>

namespace adapter {

constexpr std::uint32_t NORMAL_PRIORITY_CLASS = 32;
constexpr std::uint32_t IDLE_PRIORITY_CLASS = 64;
constexpr std::uint32_t HIGH_PRIORITY_CLASS = 128;
constexpr std::uint32_t REALTIME_PRIORITY_CLASS = 256;
constexpr std::uint32_t BELOW_NORMAL_PRIORITY_CLASS = 16384;
constexpr std::uint32_t ABOVE_NORMAL_PRIORITY_CLASS = 32768;

constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
constexpr int THREAD_PRIORITY_NORMAL = 0;
constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
constexpr int THREAD_PRIORITY_IDLE = -15;

int niceForClass(std::uint32_t priorityClass);
std::uint32_t classForNice(int nice);
int offsetForThreadPriority(int priority);
int threadPriorityForOffset(int offset);

// pid 0 means this process; a thread is named by its kernel id (MainThreadOf
// gives a started child's main thread).
std::uint32_t processPriorityClassOf(int pid);
bool setProcessPriorityClassOf(int pid, std::uint32_t priorityClass);
int threadPriorityOf(int tid);
bool setThreadPriorityOf(int tid, int priority);

// Nice value of a thread, as the kernel reports it (for tests and logs).
int threadNice(int tid);

}  // namespace adapter
