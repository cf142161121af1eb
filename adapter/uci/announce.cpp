#include "adapter/uci/announce.h"

#include <cassert>

#include "adapter/runtime/log.h"
#include "adapter/runtime/text.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

// "option name <name> type <type>", then the default of all but a button, the
// range of a spin and the choices of a combo.
std::string optionLine(OptionType type, const std::string& name, const std::string& value,
                       const std::string& min, const std::string& max, const std::string& choices) {
  std::string line = "option name " + name + " type " + optionTypeName(type);
  if (type == OPTION_BUTTON) return line;
  line += " default " + value;
  if (type == OPTION_SPIN) line += " min " + min + " max " + max;
  if (type == OPTION_COMBO) {
    for (const std::string& c : splitAt(choices, '|')) line += " var " + c;
  }
  return line;
}

// The name of the choice that keeps this number; the default's for any other.
std::string choiceName(const BuiltInOption& o, int value) {
  const std::vector<std::string> names = splitAt(o.choices, '|');
  assert(names.size() == o.values.size());
  size_t shown = 0;
  for (size_t i = 0; i < names.size(); ++i) {
    if (o.values[i] == value) return names[i];
    if (o.values[i] == o.defaultNumber) shown = i;
  }
  return names[shown];
}

std::string currentValue(const BuiltInOption& o) {
  switch (o.type) {
    case OPTION_SPIN:
      return std::to_string((opt.*o.number).load());
    case OPTION_CHECK:
      return (o.flag != nullptr ? (opt.*o.flag).load() : o.read()) ? "true" : "false";
    case OPTION_COMBO:
      return choiceName(o, opt.*o.number);
    case OPTION_STRING:
      return (opt.*o.text).get();
    default:
      return {};
  }
}

}  // namespace

bool isVisible(const std::string& name) {
  if (!visibleList.filtering) return true;
  for (const auto& n : visibleList.names) {
    if (n == name) return true;
  }
  return false;
}

std::vector<std::string> optionLines() {
  std::vector<std::string> lines;
  if (isVisible("Extras")) {
    for (const ExtraOption& e : extraOptions) {
      if (e.kind == OPTION_NONE) continue;
      // fieldA is a spin's minimum and a combo's choices.
      lines.push_back(optionLine(e.kind, e.name, e.defaultValue, e.fieldA, e.fieldB, e.fieldA));
    }
  }
  for (const BuiltInOption& o : builtInOptions()) {
    if (!o.announced || !isVisible(o.name)) continue;
    lines.push_back(optionLine(o.type, o.name, currentValue(o), std::to_string(o.min),
                               std::to_string(o.max), o.choices));
  }
  return lines;
}

void announceOptions() {
  for (const std::string& line : optionLines()) sendToGui(line);
}

}  // namespace adapter
