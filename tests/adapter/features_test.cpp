/*
 * Tests the xboard "feature" line parser and the handler that applies the pairs to the shared
 * translation state and options. parseFeatureLine yields name and value pairs. handleFeatureLine
 * writes them into the globals ts.features and opt, so each test resets both before and after
 * itself.
 */
#include <gtest/gtest.h>

#include "adapter/translate/features.h"
#include "adapter/translate/state.h"
#include "adapter/uci/options.h"

using namespace adapter;

namespace {

// Joins each parsed pair back as "name=value", so a whole line's result compares as one vector of
// strings.
std::vector<std::string> names(const std::string& line) {
  std::vector<std::string> out;
  for (const auto& p : parseFeatureLine(line)) out.push_back(p.name + "=" + p.value);
  return out;
}

}  // namespace

TEST(Features, ParsingQuotedAndPlainPairs) {
  // Quoted values keep their quotes and inner blanks. An unquoted value runs to the end of the
  // line, "done=1" included. Blanks after "=" are dropped. A word with no "=" is skipped, and a
  // bare "feature" gives no pairs.
  const std::pair<const char*, std::vector<std::string>> rows[] = {
      {"feature usermove=1 san=0 done=1", {"usermove=1", "san=0", "done=1"}},
      {"feature myname=\"Deep Thought 2\" san=1", {"myname=\"Deep Thought 2\"", "san=1"}},
      {"feature myname=\"\" done=1", {"myname=\"\"", "done=1"}},
      {"feature myname=Unquoted name done=1", {"myname=Unquoted name done=1"}},
      {"feature myname= Spaced out", {"myname=Spaced out"}},
      {"feature option=\"Clear Hash -button\" ping=1", {"option=\"Clear Hash -button\"", "ping=1"}},
      {"feature myname=\" Spaced \" x=1", {"myname=\" Spaced \"", "x=1"}},
      {"feature stray done=1", {"done=1"}},
      {"feature", {}},
  };
  for (const auto& [line, expected] : rows) EXPECT_EQ(names(line), expected) << line;
}

TEST(Features, FlagsOptionsAndName) {
  ts.reset();
  resetOptions();
  // Edit starts at EDIT_CB, so the move to EDIT_EDIT proves that setboard=0 was applied.
  opt.Edit = EDIT_CB;
  handleFeatureLine("feature setboard=0 san=1 colors=0 time=0 usermove=1 analyze=0 done=0 "
                    "myname=\"My Engine\" variants=\"normal\" ping=1");
  EXPECT_EQ(opt.Edit, EDIT_EDIT);
  EXPECT_TRUE(ts.features.san);
  EXPECT_FALSE(ts.features.colors);
  EXPECT_FALSE(ts.features.time);
  EXPECT_TRUE(ts.features.usermove);
  EXPECT_FALSE(opt.Analyze);
  // done=0 makes the adapter wait for a later done=1.
  EXPECT_TRUE(ts.features.waitForDone);
  EXPECT_EQ(opt.Name.get(), "\"My Engine\"");
  // setboard=1 switches the edit mode to EDIT_SETBOARD, and done=1 ends the wait that done=0
  // began.
  handleFeatureLine("feature setboard=1 san=2 done=1");
  EXPECT_EQ(opt.Edit, EDIT_SETBOARD);
  EXPECT_TRUE(ts.features.san);  // a value other than 0 or 1 changes nothing
  EXPECT_FALSE(ts.features.waitForDone);
  ts.reset();
  resetOptions();
}
