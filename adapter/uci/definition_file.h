// The engine-definition file: [ENGINE] identity and visibility, [OPTIONS]
// values applied as if the GUI had set them, [EXTRAS] engine options; and the
// pre-setup files that a combo option can name.
#pragma once
#include <string>
#include <vector>

namespace adapter {

// False only when the file cannot be opened.
bool readDefinitionFile(const std::string& path);

// Lines as the file reader sees them: split at line feeds, carriage returns
// dropped anywhere, a last unterminated line kept when not empty, trimmed.
std::vector<std::string> readTextLines(const std::string& path, bool* opened);

// Declares an engine option from an [EXTRAS] line; false when it declares
// nothing.
bool declareExtraOption(const std::string& key, const std::string& value);

// Adds the comma-separated names to the visible list and turns filtering on.
void addVisibleNames(const std::string& value);

// Sends (or queues) the commands of "<name>.txt".
void readPreSetupFile(const std::string& name);

}  // namespace adapter
