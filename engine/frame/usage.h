// What the program says about itself: its name and version (the start-up banner, "--version")
// and the usage that "--help" prints.
#pragma once

#include <cstdio>

#include "engine/frame/version.h"

namespace engine {

constexpr const char* ENGINE_NAME_VERSION = ZELVIK_NAME_VERSION;

// Answers "--help" (what the program is, its arguments, where it reads and writes its files)
// or "--version" when one of the arguments is exactly that; false otherwise.
bool answerInformationOption(int argc, char** argv, std::FILE* out);

}  // namespace engine
