/*
 * Defines waitFor, which polls the predicate every 20 ms until it holds or timeoutMs has passed.
 */
#pragma once
#include <chrono>

#include "support/poll_until.h"

namespace testing_support {

template <typename F>
bool waitFor(F pred, int timeoutMs) {
  return pollUntil(pred, std::chrono::milliseconds(timeoutMs), std::chrono::milliseconds(20));
}

}  // namespace testing_support
