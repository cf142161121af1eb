/*
 * Reads the engine-definition file and files each key=value line by the bracketed section it falls
 * under. [ENGINE] lines set the name, author or visible names. [OPTIONS] lines are applied through
 * applyOption with the definition file as source. [EXTRAS] lines become declared engine options
 * through declareExtraOption. readTextLines is shared with readPreSetupFile, which sends each
 * non-comment line of a named text file to the engine or its queue.
 */
#include "adapter/uci/definition_file.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "adapter/runtime/engine_process.h"
#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/os_files.h"
#include "adapter/runtime/text.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/options.h"

namespace adapter {

namespace {

enum Section { SECTION_NONE, SECTION_ENGINE, SECTION_OPTIONS, SECTION_EXTRAS };

// Fields at "|"; runs of "|" count as one and ends are ignored, so no field
// is ever empty. Fields are not trimmed.
std::vector<std::string> splitFields(const std::string& value) {
  std::vector<std::string> fields;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && value[i] == '|') ++i;
    const size_t start = i;
    while (i < value.size() && value[i] != '|') ++i;
    if (i > start) fields.push_back(value.substr(start, i - start));
  }
  return fields;
}

std::string withConversion(const std::string& command, const char* conversion) {
  // The conversion is appended only when absent: a spin command "hash" becomes "hash %i", while
  // "hash %i" is kept.
  return command.find(conversion) == std::string::npos ? command + " " + conversion : command;
}

}  // namespace

std::vector<std::string> readTextLines(const std::string& path, bool* opened) {
  std::vector<std::string> lines;
  std::error_code ec;
  // A directory counts as not opened; ec keeps the check from throwing.
  if (std::filesystem::is_directory(path, ec)) {
    *opened = false;
    return lines;
  }
  FILE* f = openPrivateFile(path, "rb");
  *opened = f != nullptr;
  if (f == nullptr) return lines;
  std::string cur;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    if (c == '\n') {
      // Every line is trimmed, and blank lines stay as empty strings for callers to skip.
      lines.push_back(trim(cur));
      cur.clear();
    } else if (c != '\r') {
      cur += static_cast<char>(c);
    }
  }
  if (!cur.empty()) lines.push_back(trim(cur));
  std::fclose(f);
  return lines;
}

void addVisibleNames(const std::string& value) {
  visibleList.filtering = true;
  for (const std::string& piece : splitAt(value, ',')) {
    const std::string name = trim(piece);
    // Pieces left empty by ",," are skipped; names add to any earlier ones, and filtering is never
    // turned back off here.
    if (!name.empty()) visibleList.names.push_back(name);
  }
}

bool declareExtraOption(const std::string& key, const std::string& value) {
  // A nameless option could be neither shown nor set.
  if (key.empty()) return false;
  const std::vector<std::string> f = splitFields(value);
  // A declaration needs at least a command and a type.
  if (f.size() < 2) return false;
  ExtraOption e;
  e.name = key;
  e.command = f[0];
  e.kind = optionTypeNamed(f[1]);
  switch (e.kind) {
    case OPTION_SPIN:
    case OPTION_CHECK:
      // A spin or check reads command|type|default|fieldA|fieldB, with a spin's minimum and
      // maximum or a check's off and on texts.
      if (f.size() < 5) return false;
      e.defaultValue = f[2];
      e.fieldA = f[3];
      e.fieldB = f[4];
      e.command = withConversion(e.command, e.kind == OPTION_SPIN ? "%i" : "%s");
      break;
    case OPTION_BUTTON:
      break;
    case OPTION_COMBO:
      if (f.size() > 2) e.defaultValue = f[2];
      // Combo choices from the fourth field on are joined by "|": "cmd|combo|A|A|B" gives default
      // "A" and choices "A|B".
      for (size_t i = 3; i < f.size(); ++i) e.fieldA += (i > 3 ? "|" : "") + f[i];
      e.command = withConversion(e.command, "%s");
      break;
    case OPTION_STRING:
      // A string with no default gets EMPTY_TEXT.
      e.defaultValue = f.size() > 2 ? f[2] : EMPTY_TEXT;
      e.command = withConversion(e.command, "%s");
      break;
    default:
      return false;
  }
  extraOptions.push_back(std::move(e));
  return true;
}

bool readDefinitionFile(const std::string& path) {
  bool opened = false;
  const std::vector<std::string> lines = readTextLines(path, &opened);
  if (!opened) return false;
  Section section = SECTION_NONE;
  for (const std::string& line : lines) {
    // A line starting with ";" is a comment; section headers must be the whole line, in any case.
    if (line.empty() || line[0] == ';') continue;
    if (equalsNoCase(line, "[ENGINE]")) {
      section = SECTION_ENGINE;
      continue;
    }
    if (equalsNoCase(line, "[OPTIONS]")) {
      section = SECTION_OPTIONS;
      continue;
    }
    if (equalsNoCase(line, "[EXTRAS]")) {
      section = SECTION_EXTRAS;
      continue;
    }
    const size_t eq = line.find('=');
    // Lines before any header or without "=" are skipped; key and value split at the first "=".
    if (section == SECTION_NONE || eq == std::string::npos) continue;
    const std::string key = trim(line.substr(0, eq));
    const std::string value = trim(line.substr(eq + 1));
    switch (section) {
      case SECTION_ENGINE:
        if (equalsNoCase(key, "Name")) {
          opt.Name.set(value);
        } else if (equalsNoCase(key, "Author")) {
          opt.Author.set(value);
        } else if (equalsNoCase(key, "Visible")) {
          addVisibleNames(value);
        }
        break;
      case SECTION_OPTIONS:
        // Here "Visible" is matched with case, unlike in [ENGINE].
        if (key == "Visible") {
          addVisibleNames(value);
        } else {
          // The default source is the definition file, so spin values are not clamped.
          applyOption("setoption name " + key + " value " + value);
        }
        break;
      case SECTION_EXTRAS:
        declareExtraOption(key, value);
        break;
      case SECTION_NONE:
        break;
    }
  }
  return true;
}

void readPreSetupFile(const std::string& name) {
  const std::string file = name + ".txt";
  bool opened = false;
  const std::vector<std::string> lines = readTextLines(file, &opened);
  // A file that cannot be read is only logged; its empty line list sends nothing.
  logLine((opened ? "Read pre setup from " : "Failed to read pre setup from ") + file, "--");
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    deliverEngineCommand(line);
  }
}

}  // namespace adapter
