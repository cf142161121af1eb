#include "adapter/translate/features.h"

#include <mutex>

#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/runtime/text.h"
#include "adapter/translate/state.h"

namespace adapter {

namespace {

constexpr const char* OPTION_KINDS[] = {"spin", "slider", "check",  "combo", "button",
                                       "save", "reset",  "string", "file",  "path"};

std::mutex announcedLock;
std::vector<FeaturePair> announced;

// A lone quote opens a value rather than closing it.
bool endsWithQuote(const std::string& s) { return s.size() >= 2 && s.back() == '"'; }

void apply(const FeaturePair& p) {
  const std::string& n = p.name;
  const std::string& v = p.value;
  const bool on = v == "1";
  const bool known = v == "1" || v == "0";
  if (n == "setboard" && known) {
    opt.Edit = on ? EDIT_SETBOARD : EDIT_EDIT;
  } else if (n == "san" && known) {
    ts.features.san = on;
  } else if (n == "colors" && known) {
    ts.features.colors = on;
  } else if (n == "time" && known) {
    ts.features.time = on;
  } else if (n == "ping" && known) {
    ts.features.ping = on;
  } else if (n == "usermove" && known) {
    ts.features.usermove = on;
  } else if (n == "analyze" && known) {
    opt.Analyze = on;
  } else if (n == "done" && known) {
    ts.features.waitForDone = !on;
  } else if (n == "myname") {
    opt.Name.set(v);
  }
}

}  // namespace

std::vector<FeaturePair> parseFeatureLine(const std::string& line) {
  const std::vector<std::string> tokens = splitWords(line);
  std::vector<FeaturePair> pairs;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& tok = tokens[i];
    const size_t eq = tok.find('=');
    // A word outside any pair is not well formed; it is skipped.
    if (eq == std::string::npos) continue;
    FeaturePair p{trim(tok.substr(0, eq)), trim(tok.substr(eq + 1))};
    const bool quoted = !p.value.empty() && p.value[0] == '"';
    const bool spans = p.name == "myname" || p.name == "variants" || quoted;
    if (spans && !endsWithQuote(p.value)) {
      // A quoted value may span words, up to the first that ends in a quote;
      // an unquoted name takes in the rest of the line.
      while (i + 1 < tokens.size()) {
        if (!p.value.empty()) p.value += ' ';  // "myname= Foo" names Foo, not " Foo"
        p.value += tokens[++i];
        if (tokens[i].back() == '"') break;
      }
    }
    pairs.push_back(std::move(p));
  }
  return pairs;
}

void handleFeatureLine(const std::string& line) {
  for (const FeaturePair& p : parseFeatureLine(line)) {
    apply(p);
    {
      std::lock_guard<std::mutex> g(announcedLock);
      announced.push_back(p);
    }
    sendToEngine("accepted " + p.name);
  }
}

bool readOptionFeature(const std::string& value, EngineOptionFeature& option) {
  std::string text = trim(value);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
  // The name may hold blanks and even dashes: the first " -KIND" with a known kind ends it.
  for (size_t dash = text.find(" -"); dash != std::string::npos; dash = text.find(" -", dash + 1)) {
    const size_t start = dash + 2;
    size_t end = start;
    while (end < text.size() && !isBlank(text[end])) ++end;
    const std::string word = text.substr(start, end - start);
    for (const char* kind : OPTION_KINDS) {
      if (word != kind) continue;
      option.name = trim(text.substr(0, dash));
      option.kind = word;
      option.rest = trim(text.substr(end));
      return !option.name.empty();
    }
  }
  return false;
}

std::vector<FeaturePair> announcedFeatures() {
  std::lock_guard<std::mutex> g(announcedLock);
  return announced;
}

void forgetAnnouncedFeatures() {
  std::lock_guard<std::mutex> g(announcedLock);
  announced.clear();
}

bool engineStartingUp() { return ts.features.waitForDone; }

}  // namespace adapter
