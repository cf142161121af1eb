/*
 * Turns setoption lines into stored adapter option values or engine commands. applyOption parses a
 * line with parseSetOption and looks the name up among the adapter's own options. An own option
 * goes to setBuiltInOption, which stores the value in opt and then calls the option's effect. Any
 * other name goes to engineOptionStep, which fills the declared command pattern and hands it to
 * deliverEngineCommand. That sends at once while the engine runs and otherwise queues the command
 * for its start.
 */
#include "adapter/uci/apply_option.h"

#include <algorithm>
#include <cassert>
#include <cctype>
#include <climits>
#include <cmath>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/text.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/formula.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

bool isOctal(char c) { return c >= '0' && c <= '7'; }

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A combo's number for the GUI's text, read by its first character in
// capitals: a digit counts the choices from 0, a letter is the first of a
// choice's name; anything else keeps the default.
int choiceValue(const BuiltInOption& o, const std::string& value) {
  // Empty text keeps the default; "2" picks the value of the third choice, and a digit past the
  // last choice also keeps the default.
  if (value.empty()) return o.defaultNumber;
  const std::vector<std::string> names = splitAt(o.choices, '|');
  assert(names.size() == o.values.size());
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
  if (c >= '0' && c <= '9') {
    const size_t at = static_cast<size_t>(c - '0');
    return at < names.size() ? o.values[at] : o.defaultNumber;
  }
  // The first name whose initial matches wins, so a later choice sharing that letter cannot be
  // reached by letter.
  for (size_t i = 0; i < names.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(names[i][0])) == c) return o.values[i];
  }
  return o.defaultNumber;
}

// A declared spin's range is its first and second field; a range left out (or backwards)
// holds nothing back.
int clampToDeclared(int v, const ExtraOption& e) {
  // With a blank field, or with low above high (say 10 and 1), the value passes unchanged.
  if (trim(e.fieldA).empty() || trim(e.fieldB).empty()) return v;
  const int low = textToInt(e.fieldA);
  const int high = textToInt(e.fieldB);
  return low <= high ? std::clamp(v, low, high) : v;
}

// Keeps what the GUI sent for one of the adapter's own options, then lets it
// take effect.
void setBuiltInOption(const BuiltInOption& o, const std::string& value, OptionSource source) {
  bool changed = false;
  switch (o.type) {
    case OPTION_SPIN:
    case OPTION_COMBO: {
      int v = o.type == OPTION_SPIN ? textToInt(value) : choiceValue(o, value);
      // Only a GUI's spin is held to the announced range; a definition file's spin value is kept
      // as written.
      if (o.type == OPTION_SPIN && source == OptionSource::GUI) v = std::clamp(v, o.min, o.max);
      // exchange returns the old number, so changed is true only when the stored value really
      // differs.
      changed = (opt.*o.number).exchange(v) != v;
      break;
    }
    case OPTION_CHECK: {
      const bool on = textToBool(value);
      // A check with no flag member is stored through its write function, and its effect is told
      // nothing changed.
      if (o.flag == nullptr) {
        o.write(on);
      } else {
        changed = (opt.*o.flag).exchange(on) != on;
      }
      break;
    }
    case OPTION_STRING: {
      std::string kept = o.convert != nullptr ? o.convert(value) : value;
      changed = (opt.*o.text).get() != kept;
      (opt.*o.text).set(std::move(kept));
      break;
    }
    default:
      break;
  }
  // The effect runs even when nothing changed; it receives changed to decide what to redo.
  if (o.effect != nullptr) o.effect(changed);
}

void engineOptionStep(const std::string& name, const std::string& value, OptionSource source) {
  const ExtraOption* e = findExtraOption(name);
  if (e == nullptr) return;
  switch (e->kind) {
    case OPTION_SPIN:
      // A spin or check given no value sends nothing, while a button or string still sends its
      // command.
      if (!value.empty()) {
        int v = textToInt(value);
        if (source == OptionSource::GUI) v = clampToDeclared(v, *e);
        deliverEngineCommand(fillPattern(e->command, v));
      }
      break;
    case OPTION_CHECK:
      if (!value.empty()) {
        // Only a leading t, T or 1 is on; fieldB holds the text sent for on, fieldA the text sent
        // for off.
        const bool on = value[0] == 't' || value[0] == 'T' || value[0] == '1';
        deliverEngineCommand(fillPattern(e->command, on ? e->fieldB : e->fieldA));
      }
      break;
    case OPTION_BUTTON:
      deliverEngineCommand(e->command);
      break;
    case OPTION_STRING:
      deliverEngineCommand(fillPattern(e->command, value));
      break;
    case OPTION_COMBO: {
      if (value.empty()) return;
      const std::vector<std::string> values = splitAt(e->fieldA, '|');
      std::string chosen = value;
      bool declared = false;
      // A declared choice is taken as is; otherwise a leading digit is a 1-based position, "2"
      // giving the second choice, and an out-of-range position sends nothing. Other text passes
      // through unchanged.
      for (const auto& v : values) declared = declared || v == value;
      if (!declared && std::isdigit(static_cast<unsigned char>(value[0]))) {
        const int position = textToInt(value);
        if (position < 1 || position > static_cast<int>(values.size())) return;
        chosen = values[static_cast<size_t>(position - 1)];
      }
      // This exact pattern reads the pre-setup file "<choice>.txt" instead of sending a command.
      if (e->command == "<readfile> %s") {
        readPreSetupFile(chosen);
      } else {
        deliverEngineCommand(fillPattern(e->command, chosen));
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

SetOptionLine parseSetOption(const std::string& line) {
  SetOptionLine r;
  const std::vector<std::string> w = splitWords(line);
  // Fewer than three words leaves the line invalid. The name is every word from the third up to
  // "value", joined by single spaces.
  if (w.size() < 3) return r;
  r.valid = true;
  size_t i = 2;
  std::string name;
  for (; i < w.size() && w[i] != "value"; ++i) name += (name.empty() ? "" : " ") + w[i];
  r.name = trim(name);
  if (i < w.size()) {
    r.hasValue = true;
    std::string value;
    for (++i; i < w.size(); ++i) value += (value.empty() ? "" : " ") + w[i];
    r.value = trim(value);
  }
  return r;
}

std::string processEscapes(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A lone backslash at the end is kept as it is.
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
    } else if (k == 'x' && i + 2 < text.size() && hexDigit(text[i + 2]) >= 0) {
      int v = 0;
      size_t j = i + 2;
      // All following hex digits are read, keeping the low 8 bits: "\x141" runs 0x1, 0x14, then
      // 0x141 & 0xFF = 0x41.
      for (; j < text.size() && hexDigit(text[j]) >= 0; ++j) v = (v * 16 + hexDigit(text[j])) & 0xFF;
      out += static_cast<char>(v);
      i = j - 1;
    } else if (isOctal(k)) {
      int v = 0;
      size_t j = i + 1;
      // At most three octal digits are read: "\101" gives 65, and "\400" wraps to 0.
      for (; j < text.size() && j < i + 4 && isOctal(text[j]); ++j) v = v * 8 + (text[j] - '0');
      out += static_cast<char>(v & 0xFF);
      i = j - 1;
    } else {
      // An unknown escape keeps its backslash, and the next character is copied on the next pass.
      out += c;
    }
  }
  return out;
}

int hashValue() {
  const int hash = opt.Hash;
  const std::string formula = opt.HashFormula.get();
  if (formula.empty()) return hash;
  // The formula is evaluated with HASH assigned the current Hash value.
  const double v = formulaCalculator("HASH=" + std::to_string(hash) + ";" + formula);
  // A result that is not finite or does not fit in an int falls back to plain Hash.
  if (!std::isfinite(v) || v >= static_cast<double>(INT_MAX) || v <= static_cast<double>(INT_MIN)) {
    return hash;
  }
  return static_cast<int>(v);
}

void sendHashCommand() {
  if (!engineRunning() || opt.HashOnCommandline || opt.HashCommand.unset()) return;
  sendToEngine(fillPattern(opt.HashCommand.get(), hashValue()));
}

void resizeBusyPool() {
  busyPool.setPriority(opt.Priority);
  // A SlowDown of 1 asks for no busy threads; the priority is set even while no engine runs.
  if (engineRunning()) busyPool.resize(opt.SlowDown - 1);
}

void deliverEngineCommand(const std::string& command) {
  if (engineRunning()) {
    sendToEngine(command);
  } else {
    pendingEngineCommands.push_back(command);
  }
}

void applyOption(const std::string& line, OptionSource source) {
  const SetOptionLine s = parseSetOption(line);
  if (!s.valid) return;
  // A button of the adapter's is pressed without a value, its other options
  // are set with one; every other line is for a declared engine option.
  const BuiltInOption* own = findBuiltInOption(s.name);
  // With no value, only an own button is pressed; any other name reaches engineOptionStep with
  // empty text.
  if (!s.hasValue) {
    if (own != nullptr && own->type == OPTION_BUTTON) {
      own->effect(true);
    } else {
      engineOptionStep(s.name, "", source);
    }
    return;
  }
  // "value" with nothing after it is ignored; EMPTY_TEXT is how an empty value is written.
  if (s.value.empty()) return;
  const std::string value = s.value == EMPTY_TEXT ? std::string() : s.value;
  // An own button given a value is tried as a declared engine option instead.
  if (own != nullptr && own->type != OPTION_BUTTON) {
    setBuiltInOption(*own, value, source);
  } else {
    engineOptionStep(s.name, value, source);
  }
}

}  // namespace adapter
