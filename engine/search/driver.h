// What the search asks of the program that runs it. The search sees no clock, input or
// output of its own: it calls out through these hooks, which the frame fills in at start-up
// (connectSearch). Until then they do nothing, and a search runs to its depth in silence.
#pragma once

namespace engine {

struct SearchDriver {
  // By prepareSearch: the move's time starts now.
  void (*startClock)();
  // Every POLL_MASK + 1 nodes: reads the input and the clock. True when the search must stop.
  bool (*poll)();
  // A new best root move, or (iterationDone) the line of the iteration just finished.
  void (*thinking)(bool iterationDone);
};
extern SearchDriver searchDriver;

}  // namespace engine
