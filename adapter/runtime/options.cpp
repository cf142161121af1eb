#include "adapter/runtime/options.h"

namespace adapter {

Options opt;

}  // namespace adapter
