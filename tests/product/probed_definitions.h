// Definition files written by "Vornak --probe" for Debian's xboard engines, so that every test
// of a shipped file can run on the probed one too. Each is probed once per build of Vornak and
// shared by the tests (and test processes) that need it.
#pragma once
#include <string>

namespace product {

// The command line that starts the engine, as its shipped file's Program gives it.
std::string probeCommand(const std::string& engine);

// The probed file's path, probing first when there is none newer than the run folder's Vornak;
// empty (with a test failure) when the probe failed.
std::string probedDefinition(const std::string& engine);

}  // namespace product
