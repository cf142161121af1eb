#include "adapter/uci/apply_option.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "adapter/runtime/data_files.h"
#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/os_shell.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/engine_output.h"
#include "adapter/translate/search_request.h"
#include "adapter/translate/state.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/formula.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

bool IsOctal(char c) { return c >= '0' && c <= '7'; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Enumerated options are read by their first character in capitals: each
// character of `keys` selects the result at the same place.
int FirstCharChoice(const std::string& value, std::string_view keys, const int* results,
                    int fallback) {
  if (value.empty()) return fallback;
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  const size_t at = keys.find(c);
  return at == std::string_view::npos ? fallback : results[at];
}

void SetLogfile(bool on) {
  if (on) {
    OpenLogFile();
  } else {
    CloseLogFile();
  }
}

void EngineOptionStep(const std::string& name, const std::string& value) {
  const ExtraOption* e = FindExtraOption(name);
  if (e == nullptr) return;
  switch (e->kind) {
    case EXTRA_SPIN:
      if (!value.empty()) DeliverEngineCommand(FillPattern(e->command, TextToInt(value)));
      break;
    case EXTRA_CHECK:
      if (!value.empty()) {
        const bool on = value[0] == 't' || value[0] == 'T' || value[0] == '1';
        DeliverEngineCommand(FillPattern(e->command, on ? e->fieldB : e->fieldA));
      }
      break;
    case EXTRA_BUTTON:
      DeliverEngineCommand(e->command);
      break;
    case EXTRA_STRING:
      DeliverEngineCommand(FillPattern(e->command, value));
      break;
    case EXTRA_COMBO: {
      if (value.empty()) return;
      std::vector<std::string> values;
      size_t start = 0;
      while (start <= e->fieldA.size()) {
        size_t end = e->fieldA.find('|', start);
        if (end == std::string::npos) end = e->fieldA.size();
        values.push_back(e->fieldA.substr(start, end - start));
        start = end + 1;
      }
      std::string chosen = value;
      bool declared = false;
      for (const auto& v : values) declared = declared || v == value;
      if (!declared && std::isdigit(static_cast<unsigned char>(value[0]))) {
        const int position = TextToInt(value);
        if (position < 1 || position > static_cast<int>(values.size())) return;
        chosen = values[static_cast<size_t>(position - 1)];
      }
      if (e->command == "<readfile> %s") {
        ReadPreSetupFile(chosen);
      } else {
        DeliverEngineCommand(FillPattern(e->command, chosen));
      }
      break;
    }
    default:
      break;
  }
}

void ApplyAdapterOption(const std::string& key, const std::string& value, bool* matched) {
  *matched = true;
  if (key == "PROGRAM") {
    opt.Program.set(value);
  } else if (key == "INITSTRING") {
    opt.InitString.set(ProcessEscapes(value));
  } else if (key == "HASHCOMMAND") {
    std::string cmd = ProcessEscapes(value);
    if (!cmd.empty() && cmd.find("%i") == std::string::npos) cmd += " %i";
    opt.HashCommand.set(cmd);
  } else if (key == "INITTIME") {
    opt.InitTime = TextToInt(value);
  } else if (key == "DELAY") {
    opt.Delay = TextToInt(value);
  } else if (key == "MATESCORE") {
    opt.MateScore = TextToInt(value);
  } else if (key == "LEVELTYPE") {
    opt.LevelType = TextToInt(value);
  } else if (key == "HASH") {
    const int v = TextToInt(value);
    if (v != opt.Hash) {
      opt.Hash = v;
      SendHashCommand();
    }
  } else if (key == "NOISE") {
    const int v = TextToInt(value);
    if (v != opt.Noise) {
      opt.Noise = v;
      sendPostMode();
    }
  } else if (key == "SLOWDOWN") {
    const int v = TextToInt(value);
    if (v != opt.SlowDown) {
      opt.SlowDown = v;
      ResizeBusyPool();
    }
  } else if (key == "PROTOCOL") {
    opt.Protocol = TextToInt(value);
  } else if (key == "HASHFORMULA") {
    opt.HashFormula.set(ToUpper(value));
  } else if (key == "EDIT") {
    static const int r[] = {1, 1, 2, 2};
    opt.Edit = FirstCharChoice(value, "1E2C", r, EDIT_SETBOARD);
  } else if (key == "PRIORITY") {
    static const int r[] = {-1, -1, -15, -15};
    opt.Priority = FirstCharChoice(value, "1B2L", r, 0);
  } else if (key == "ANALYZE") {
    opt.Analyze = TextToBool(value);
  } else if (key == "USEUNDO") {
    opt.UseUndo = TextToBool(value);
  } else if (key == "RUNIDLE") {
    opt.RunIdle = TextToBool(value);
  } else if (key == "COMPUTER") {
    opt.Computer = TextToBool(value);
    if (EngineRunning() && opt.Computer) SendToEngine("computer");
  } else if (key == "SHOWTHINKINGMOVE") {
    AnalysisTicker.stop();
    opt.ShowThinkingMove = TextToBool(value);
    ts.statusRequests = 0;
    if (opt.ShowThinkingMove) AnalysisTicker.start(1000, 0);
  } else if (key == "TERMINATEHARD") {
    opt.TERMINATEHARD = TextToBool(value);
  } else if (key == "PONDER") {
    opt.Ponder = TextToBool(value);
    sendPonderMode();
  } else if (key == "HASHONCOMMANDLINE") {
    opt.HashOnCommandline = TextToBool(value);
  } else if (key == "LEVELEXTEND") {
    static const int r[] = {0, 0, 1, 1, 2, 2};
    opt.LevelExtend = FirstCharChoice(value, "0P1S2F", r, EXTEND_NONE);
  } else if (key == "WHITESCORE") {
    opt.WhiteScore = TextToBool(value);
  } else if (key == "SIMULATEHINT") {
    opt.SimulateHint = TextToBool(value);
  } else if (key == "OWNBOOK") {
    opt.OwnBook = TextToBool(value);
  } else if (key == "LOGFILE") {
    SetLogfile(TextToBool(value));
  } else {
    *matched = false;
  }
}

// The help page from the current folder, else the installed one. The handler
// runs detached, so a machine without a desktop shows only in the log.
void OpenHelp() {
  std::string path = FindDataFile("Vornak.html");
  if (path.empty()) path = "Vornak.html";
  LogLine("Opening the help file " + path, "--");
  if (!OpenDocument(path)) LogLine("Could not open the help file Vornak.html.", "--");
}

}  // namespace

SetOptionLine ParseSetOption(const std::string& line) {
  SetOptionLine r;
  const std::vector<std::string> w = SplitWords(line);
  if (w.size() < 3) return r;
  r.valid = true;
  size_t i = 2;
  std::string name;
  for (; i < w.size() && w[i] != "value"; ++i) name += (name.empty() ? "" : " ") + w[i];
  r.name = Trim(name);
  if (i < w.size()) {
    r.hasValue = true;
    std::string value;
    for (++i; i < w.size(); ++i) value += (value.empty() ? "" : " ") + w[i];
    r.value = Trim(value);
  }
  return r;
}

std::string ProcessEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    const char k = text[i + 1];
    char simple = 0;
    switch (k) {
      case 'n': simple = '\n'; break;
      case 'r': simple = '\r'; break;
      case 't': simple = '\t'; break;
      case 'v': simple = '\v'; break;
      case 'b': simple = '\b'; break;
      case 'f': simple = '\f'; break;
      case 'a': simple = '\a'; break;
      case '\\': simple = '\\'; break;
      case '\'': simple = '\''; break;
      case '"': simple = '"'; break;
      case '?': simple = '?'; break;
      default: break;
    }
    if (simple != 0) {
      out += simple;
      ++i;
    } else if (k == 'x' && i + 2 < text.size() && HexDigit(text[i + 2]) >= 0) {
      int v = 0;
      size_t j = i + 2;
      for (; j < text.size() && HexDigit(text[j]) >= 0; ++j) v = (v * 16 + HexDigit(text[j])) & 0xFF;
      out += static_cast<char>(v);
      i = j - 1;
    } else if (IsOctal(k)) {
      int v = 0;
      size_t j = i + 1;
      for (; j < text.size() && j < i + 4 && IsOctal(text[j]); ++j) v = v * 8 + (text[j] - '0');
      out += static_cast<char>(v & 0xFF);
      i = j - 1;
    } else {
      out += c;
    }
  }
  return out;
}

int HashValue() {
  const int hash = opt.Hash;
  const std::string formula = opt.HashFormula.get();
  if (formula.empty()) return hash;
  const double v = FormulaCalculator("HASH=" + std::to_string(hash) + ";" + formula);
  if (!std::isfinite(v) || v >= static_cast<double>(INT_MAX) || v <= static_cast<double>(INT_MIN)) {
    return hash;
  }
  return static_cast<int>(v);
}

void SendHashCommand() {
  if (!EngineRunning() || opt.HashOnCommandline || opt.HashCommand.unset()) return;
  SendToEngine(FillPattern(opt.HashCommand.get(), HashValue()));
}

void ResizeBusyPool() {
  busyPool.setPriority(opt.Priority);
  if (EngineRunning()) busyPool.resize(opt.SlowDown - 1);
}

void DeliverEngineCommand(const std::string& command) {
  if (EngineRunning()) {
    SendToEngine(command);
  } else {
    PendingEngineCommands.push_back(command);
  }
}

void ApplyOption(const std::string& line) {
  const SetOptionLine s = ParseSetOption(line);
  if (!s.valid) return;
  if (!s.hasValue) {
    if (ToUpper(s.name) == "HELP") {
      OpenHelp();
      return;
    }
    EngineOptionStep(s.name, "");
    return;
  }
  if (s.value.empty()) return;
  const std::string value = s.value == EMPTY_TEXT ? std::string() : s.value;
  bool matched = false;
  ApplyAdapterOption(ToUpper(s.name), value, &matched);
  if (!matched) EngineOptionStep(s.name, value);
}

}  // namespace adapter
