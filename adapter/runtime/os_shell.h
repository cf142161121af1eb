// Opening a document with the desktop's default handler.
#pragma once
#include <string>

namespace adapter {

// Starts the handler detached and returns at once; false when no handler
// program is available.
bool openDocument(const std::string& path);

}  // namespace adapter
