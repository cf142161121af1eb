#include "engine/search/stats.h"

namespace engine {

SearchStats stats{};

}  // namespace engine
