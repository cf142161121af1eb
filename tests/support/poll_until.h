// Waiting for something another process or thread does, when there is nothing to block on:
// check, pause a little, check again, until it holds or the time is up. Every such wait in
// the tests goes through here, so each caller says only what it waits for, how long and how
// often it looks.
#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// What a pause does: sleeps by default; a caller may instead spend it on work of its own
// (reading a child's output) that takes about that long.
using Pause = std::function<void(std::chrono::milliseconds)>;

// True as soon as `done` holds; false when it still does not once `limit` has passed. `done`
// is checked first, and again after each pause of `step` (shorter when less time is left).
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit,
               std::chrono::milliseconds step = std::chrono::milliseconds(10), const Pause& pause = nullptr);

}  // namespace testing_support
