#include "adapter/uci/announce.h"

#include "adapter/runtime/log.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

std::string Check(const char* name, bool value) {
  return std::string("option name ") + name + " type check default " + (value ? "true" : "false");
}

std::string Spin(const char* name, int value, const char* range) {
  return std::string("option name ") + name + " type spin default " + std::to_string(value) + " " + range;
}

std::string Text(const char* name, const std::string& value) {
  return std::string("option name ") + name + " type string default " + value;
}

std::string ExtraLine(const ExtraOption& e) {
  switch (e.kind) {
    case EXTRA_SPIN:
      return "option name " + e.name + " type spin default " + e.defaultValue + " min " + e.fieldA +
             " max " + e.fieldB;
    case EXTRA_CHECK:
      return "option name " + e.name + " type check default " + e.defaultValue;
    case EXTRA_BUTTON:
      return "option name " + e.name + " type button";
    case EXTRA_STRING:
      return "option name " + e.name + " type string default " + e.defaultValue;
    case EXTRA_COMBO: {
      std::string line = "option name " + e.name + " type combo default " + e.defaultValue;
      size_t start = 0;
      while (start <= e.fieldA.size()) {
        size_t end = e.fieldA.find('|', start);
        if (end == std::string::npos) end = e.fieldA.size();
        line += " var " + e.fieldA.substr(start, end - start);
        start = end + 1;
      }
      return line;
    }
    default:
      return {};
  }
}

}  // namespace

bool IsVisible(const std::string& name) {
  if (!visibleList.filtering) return true;
  for (const auto& n : visibleList.names) {
    if (n == name) return true;
  }
  return false;
}

std::vector<std::string> OptionLines() {
  std::vector<std::string> lines;
  if (IsVisible("Extras")) {
    for (const ExtraOption& e : extraOptions) {
      std::string line = ExtraLine(e);
      if (!line.empty()) lines.push_back(std::move(line));
    }
  }
  static const char* const EDIT_NAMES[] = {"setboard", "edit", "cb-edit"};
  static const char* const EXTEND_NAMES[] = {"Progressive", "Strict", "Failsafe", "None"};
  const int edit = opt.Edit;
  const int extend = opt.LevelExtend;
  const int prio = opt.Priority;
  const std::pair<const char*, std::string> all[] = {
      {"Program", Text("Program", opt.Program.get())},
      {"InitString", Text("InitString", opt.InitString.get())},
      {"Hash", Spin("Hash", opt.Hash, "min 0 max 256")},
      {"HashCommand", Text("HashCommand", opt.HashCommand.get())},
      {"HashFormula", Text("HashFormula", opt.HashFormula.get())},
      {"HashOnCommandline", Check("HashOnCommandline", opt.HashOnCommandline)},
      {"InitTime", Spin("InitTime", opt.InitTime, "min 0 max 30")},
      {"Delay", Spin("Delay", opt.Delay, "min 0 max 1000")},
      {"MateScore", Spin("MateScore", opt.MateScore, "min 0 max 100000")},
      {"LevelType", Spin("LevelType", opt.LevelType, "min 1 max 2")},
      {"SlowDown", Spin("SlowDown", opt.SlowDown, "min 1 max 100")},
      {"Edit", std::string("option name Edit type combo default ") +
                   EDIT_NAMES[edit == 1 || edit == 2 ? edit : 0] +
                   " var setboard var edit var cb-edit"},
      {"Ponder", Check("Ponder", opt.Ponder)},
      {"OwnBook", Check("OwnBook", opt.OwnBook)},
      {"ShowThinkingMove", Check("ShowThinkingMove", opt.ShowThinkingMove)},
      {"Analyze", Check("Analyze", opt.Analyze)},
      {"UseUndo", Check("UseUndo", opt.UseUndo)},
      {"WhiteScore", Check("WhiteScore", opt.WhiteScore)},
      {"Logfile", Check("Logfile", LogFileOpen())},
      {"Priority", std::string("option name Priority type combo default ") +
                       (prio == -15 ? "Low" : prio == -1 ? "BelowNormal" : "Normal") +
                       " var Normal var BelowNormal var Low"},
      {"RunIdle", Check("RunIdle", opt.RunIdle)},
      {"Computer", Check("Computer", opt.Computer)},
      {"SimulateHint", Check("SimulateHint", opt.SimulateHint)},
      {"LevelExtend", std::string("option name LevelExtend type combo default ") +
                          EXTEND_NAMES[extend >= 0 && extend <= 2 ? extend : 3] +
                          " var Progressive var Strict var Failsafe var None"},
      {"Protocol", Spin("Protocol", opt.Protocol, "min 1 max 2")},
      {"Noise", Spin("Noise", opt.Noise, "min -1 max 99")},
      {"Help", "option name Help type button"},
  };
  for (const auto& [name, line] : all) {
    if (IsVisible(name)) lines.push_back(line);
  }
  return lines;
}

void AnnounceOptions() {
  for (const std::string& line : OptionLines()) SendToGui(line);
}

}  // namespace adapter
