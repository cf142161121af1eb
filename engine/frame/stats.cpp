#include "engine/frame/stats.h"

namespace engine {

SearchStats stats{};

}  // namespace engine
