// Option setting, the definition file and the announcement, in process and
// without an engine (engine commands queue up for its start).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "adapter/runtime/log.h"
#include "adapter/runtime/options.h"
#include "adapter/uci/announce.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/options.h"

using namespace adapter;

namespace {

// Each test starts and ends with resetOptions, so global option state does not carry over between
// tests, and each gets a folder named after the process id.
class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetOptions();
    dir_ = std::filesystem::temp_directory_path() / ("vornak-options-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    resetOptions();
    std::filesystem::remove_all(dir_);
  }
  std::string file(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    // The temporary ofstream flushes and closes at the end of the statement, so the file is
    // complete before its path is returned.
    std::ofstream(path) << text;
    return path;
  }
  std::filesystem::path dir_;
};

}  // namespace

TEST_F(OptionsTest, AdapterOptionsAreStoredByCaseInsensitiveName) {
  // Names match without regard to case: "hash" sets Hash, and later "PROGRAM" sets Program.
  applyOption("setoption name hash value 16");
  EXPECT_EQ(opt.Hash, 16);
  applyOption("setoption name Program value /opt/my engine -x");
  EXPECT_EQ(opt.Program.get(), "/opt/my engine -x");
  // A setoption with no value leaves Program as it was, while the literal "<empty>" clears it.
  applyOption("setoption name Program value");
  EXPECT_EQ(opt.Program.get(), "/opt/my engine -x");
  applyOption("setoption name PROGRAM value <empty>");
  EXPECT_EQ(opt.Program.get(), "");
  // A command without %i gets " %i" added, so "memory" becomes "memory %i".
  applyOption("setoption name HashCommand value memory");
  EXPECT_EQ(opt.HashCommand.get(), "memory %i");
  applyOption("setoption name HashCommand value hash=%i mb");
  EXPECT_EQ(opt.HashCommand.get(), "hash=%i mb");
  // The two characters backslash and n become a real newline.
  applyOption("setoption name InitString value new\\nforce");
  EXPECT_EQ(opt.InitString.get(), "new\nforce");
  // The formula is stored in upper case; with Hash set to 5, "HASH*2" gives hashValue 10.
  applyOption("setoption name HashFormula value hash*2");
  EXPECT_EQ(opt.HashFormula.get(), "HASH*2");
  opt.Hash = 5;
  EXPECT_EQ(hashValue(), 10);

  // Each row holds an option, the value sent, the field and the stored result. Combos accept both
  // names and numbers, an unlisted word gives LevelExtend 3, and text that is no number gives
  // InitTime 0.
  const std::tuple<const char*, const char*, std::atomic<int>*, int> enums[] = {
      {"Edit", "edit", &opt.Edit, 1},           {"Edit", "cb-edit", &opt.Edit, 2},
      {"Edit", "2", &opt.Edit, 2},              {"Edit", "setboard", &opt.Edit, 0},
      {"Priority", "BelowNormal", &opt.Priority, -1}, {"Priority", "low", &opt.Priority, -15},
      {"Priority", "Normal", &opt.Priority, 0}, {"LevelExtend", "progressive", &opt.LevelExtend, 0},
      {"LevelExtend", "Strict", &opt.LevelExtend, 1}, {"LevelExtend", "f", &opt.LevelExtend, 2},
      {"LevelExtend", "whatever", &opt.LevelExtend, 3}, {"Noise", "-1", &opt.Noise, -1},
      {"InitTime", "abc", &opt.InitTime, 0},    {"SlowDown", "3", &opt.SlowDown, 3},
  };
  for (const auto& [name, value, field, expected] : enums) {
    applyOption(std::string("setoption name ") + name + " value " + value);
    EXPECT_EQ(field->load(), expected) << name << " " << value;
  }
  applyOption("setoption name Ponder value off");
  EXPECT_FALSE(opt.Ponder);
  applyOption("setoption name terminatehard value ON");
  EXPECT_TRUE(opt.TERMINATEHARD);
  // Setting the adapter's own options queues nothing for the engine.
  EXPECT_TRUE(pendingEngineCommands.empty());
}

TEST_F(OptionsTest, DefinitionFileSectionsExtrasAndPendingCommands) {
  const std::string path = file("def.eng",
                                "; a comment\n"
                                "Name=ignored before any section\n"
                                "[engine]\n"
                                "name = Test Engine \n"
                                "AUTHOR=Someone\r\n"
                                "Program=not here\n"
                                "[EXTRAS]\n"
                                "Threads=threads %i|spin|1|1|8\n"
                                "Style=style||combo|Normal|Solid|Normal|Risky|\n"
                                "Clear=clear|button\n"
                                "Own=own|check|true|no|yes\n"
                                "Short=short|check|true\n"
                                "Motto=motto|string\n"
                                "Weird=weird|radio|1\n"
                                "NoType=lonely\n"
                                " =nameless|button\n"
                                "Threads=second|spin|2|1|4\n"
                                "[OPTIONS]\n"
                                "Threads=3\n"
                                "Style=1\n"
                                "Own=false\n"
                                "Clear\n"
                                "Motto=\n"
                                "Hash=48\n"
                                "visible=Hash\n"
                                "Visible=Hash, Extras,,\n"
                                "[Unknown]\n"
                                "Delay=999\n");
  // The file mixes a comment, a key before any section, mixed-case section names, padded values
  // and a CRLF line. Program inside [engine] is not taken as the adapter's Program.
  ASSERT_TRUE(readDefinitionFile(path));
  EXPECT_FALSE(readDefinitionFile((dir_ / "missing.eng").string()));
  EXPECT_EQ(opt.Name.get(), "Test Engine");
  EXPECT_EQ(opt.Author.get(), "Someone");
  EXPECT_EQ(opt.Program.get(), EMPTY_TEXT);
  EXPECT_EQ(opt.Hash, 48);
  EXPECT_EQ(opt.Delay, 999);  // "[Unknown]" is no header: the section stays [OPTIONS]
  // Of the ten [EXTRAS] entries, six remain. The second Threads is kept as a separate option,
  // while Short, Weird, NoType and the nameless entry are dropped.
  ASSERT_EQ(extraOptions.size(), 6u);
  EXPECT_EQ(extraOptions[0].command, "threads %i");
  // The combo's command gains " %s", and its choices stay joined by bars in fieldA.
  EXPECT_EQ(extraOptions[1].command, "style %s");
  EXPECT_EQ(extraOptions[1].fieldA, "Solid|Normal|Risky");
  EXPECT_EQ(extraOptions[2].kind, OPTION_BUTTON);
  EXPECT_EQ(extraOptions[3].fieldB, "yes");
  EXPECT_EQ(extraOptions[4].defaultValue, EMPTY_TEXT);
  // Extras given values in [OPTIONS] queue engine commands in file order. Style=1 picks the first
  // choice, Solid, and Own=false sends the check's "no" text. The bare Clear line and the empty
  // Motto queue nothing.
  EXPECT_EQ(pendingEngineCommands,
            (std::vector<std::string>{"threads 3", "style Solid", "own no"}));
  EXPECT_TRUE(visibleList.filtering);
  // The blanks and empty items in "Hash, Extras,," are dropped, which leaves two names.
  EXPECT_EQ(visibleList.names, (std::vector<std::string>{"Hash", "Extras"}));
  // With only Hash and Extras visible, the announcement lists the six extras and then Hash alone,
  // whose default shows 48 from the file.
  EXPECT_EQ(optionLines(),
            (std::vector<std::string>{
                "option name Threads type spin default 1 min 1 max 8",
                "option name Style type combo default Normal var Solid var Normal var Risky",
                "option name Clear type button",
                "option name Own type check default true",
                "option name Motto type string default <empty>",
                "option name Threads type spin default 2 min 1 max 4",
                "option name Hash type spin default 48 min 0 max 256"}));
}

TEST_F(OptionsTest, EngineOptionsBecomeCommands) {
  // Each declaration uses the same bar-separated form as an [EXTRAS] line.
  ASSERT_TRUE(declareExtraOption("Level", "level|combo|2|1|2|3"));
  ASSERT_TRUE(declareExtraOption("Style", "style %s now|combo|A|A|B"));
  // With "<readfile>", the chosen value names a file. "pre" reads pre.txt from the current folder,
  // skips its comment and blank lines, and sends each trimmed line. "nothere" finds no file and
  // sends nothing.
  ASSERT_TRUE(declareExtraOption("Setup", "<readfile>|combo|none|nothere|pre"));
  ASSERT_TRUE(declareExtraOption("Text", "say|string|hi"));
  file("pre.txt", "; skipped\n\n  first  \nsecond");
  const std::string cwd = std::filesystem::current_path().string();
  // The working folder is switched because <readfile> names are looked up from it. It is restored
  // before any expectation runs.
  std::filesystem::current_path(dir_);
  for (const char* l : {"setoption name Level value 2", "setoption name Style value 2",
                        "setoption name Style value 9", "setoption name Setup value 2",
                        "setoption name Setup value nothere", "setoption name Text value",
                        "setoption name Text", "setoption name level value 1",
                        "setoption name Help value x"}) {
    applyOption(l);
  }
  std::filesystem::current_path(cwd);
  // Level 2 sends "level 2", and Style 2 puts the second choice B into "style %s now". Style 9 is
  // out of range and sends nothing. An empty Text value sends "say ", while a line with no value
  // part sends nothing, and so do the lower-case "level" and Help.
  EXPECT_EQ(pendingEngineCommands,
            (std::vector<std::string>{"level 2", "style B now", "first", "second", "say "}));
}

TEST_F(OptionsTest, DefaultAnnouncement) {
  const auto lines = optionLines();
  ASSERT_EQ(lines.size(), 27u);
  EXPECT_EQ(lines[0], "option name Program type string default <empty>");
  // HashFormula defaults to empty text, which is announced as nothing after "default" rather than
  // "<empty>" as for Program.
  EXPECT_EQ(lines[4], "option name HashFormula type string default ");
  EXPECT_EQ(lines[11], "option name Edit type combo default setboard var setboard var edit var cb-edit");
  EXPECT_EQ(lines[26], "option name Help type button");
  opt.Hash = 64;
  opt.InitString.set("a\nb");
  EXPECT_EQ(optionLines()[2], "option name Hash type spin default 64 min 0 max 256");
  // The announcement follows the current values, and InitString's newline appears there unescaped.
  EXPECT_EQ(optionLines()[1], "option name InitString type string default a\nb");
}
