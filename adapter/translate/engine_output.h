// Lines from the engine, turned into what the GUI understands.
#pragma once
#include <string>

namespace adapter {

// The engine reader's callback; always asks for the next line.
bool translateEngineLine(const std::string& line, void* context);

// Answers for the engine when it cannot be made to move.
void emitOwnBestmove();

// "post" or "nopost" by the Noise option; only while an engine runs.
void sendPostMode();

}  // namespace adapter
