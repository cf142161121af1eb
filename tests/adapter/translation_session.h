// The translation through the real adapter: a scripted GUI on its standard
// input and output, the scripted xboard engine as its child.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"

namespace testing_support {

// An adapter with a started engine. `mark()` makes the engine receive the
// word "mark": everything the GUI sent before has then been handled.
struct Session {
  std::string dir, script, record;
  AdapterRun* run = nullptr;
  size_t seen = 0;
  long marks = 0;

  Session(const std::string& tag, const std::string& scriptText, const std::string& options = "") {
    dir = makeTempDir(tag);
    script = dir + "/engine.script";
    record = script + ".rec";
    // Every engine answers "?" with a move, as a thinking engine does.
    writeFile(script, scriptText + "on ?: move a2a3\n");
    writeFile(dir + "/Vornak.eng", "[OPTIONS]\nProgram=" + fakeEnginePath() + " " + script +
                                       "\nInitTime=0\nLogfile=true\n" + options +
                                       "[EXTRAS]\nMark=mark|button\n");
    run = new AdapterRun(dir, "");
    run->send("isready");
    EXPECT_FALSE(run->readUntil("readyok", 5000).empty());
    engineLines();
  }
  ~Session() {
    run->send("quit");
    delete run;
  }
  void send(const std::string& line) { run->send(line); }

  // Lines the engine received since the last call (up to the next mark).
  std::vector<std::string> engineLines() {
    mark();
    const auto all = receivedLines(record);
    std::vector<std::string> out;
    for (size_t i = seen; i < all.size(); ++i) {
      if (all[i] != "mark") out.push_back(all[i]);
    }
    seen = all.size();
    return out;
  }
  void mark() {
    run->send("setoption name Mark");
    ++marks;
    waitFor([&] {
      const auto all = receivedLines(record);
      return std::count(all.begin(), all.end(), "mark") >= marks;
    }, 5000);
  }
  // The next line to the GUI that starts with `prefix`, skipping others.
  std::string gui(const std::string& prefix, int timeoutMs = 10000) {
    std::string line;
    while (run->readLine(line, timeoutMs)) {
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return "<none>";
  }
  std::string log() const { return readFile(dir + "/Vornak.log"); }
  // Whether the GUI's lines up to the answer of an isready hold no bestmove.
  bool noBestmoveYet() {
    send("isready");
    const std::vector<std::string> lines = run->readUntil("readyok", 5000);
    return !lines.empty() && std::none_of(lines.begin(), lines.end(), [](const std::string& l) {
      return l.rfind("bestmove", 0) == 0;
    });
  }
};

inline constexpr const char* PLAIN = "on protover 2: feature done=1\n";

using Lines = std::vector<std::string>;

inline std::string bestOf(const std::string& line) { return line.substr(line.find(' ') + 1); }

}  // namespace testing_support
