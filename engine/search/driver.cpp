/*
 * Hooks that do nothing and never ask the search to stop.
 */
#include "engine/search/driver.h"

namespace engine {

SearchDriver searchDriver{
    [] {},
    [] { return false; },
    [](bool) {},
};

}  // namespace engine
