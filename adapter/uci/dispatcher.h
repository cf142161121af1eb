// Every line from the GUI, one at a time on the GUI reader's thread.
#pragma once
#include <string>

namespace adapter {

// False makes the GUI reader end (engine start failed).
bool uciDispatcher(const std::string& line, void* context);

}  // namespace adapter
