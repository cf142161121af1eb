// An engine's own options, as a probe declares them and as the adapter then offers and sends
// them; and the log line for what a definition file leaves unused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "adapter/probe/engine_options.h"
#include "adapter/probe/probe.h"
#include "adapter/runtime/options.h"
#include "adapter/uci/announce.h"
#include "adapter/uci/apply_option.h"
#include "adapter/uci/definition_file.h"
#include "adapter/uci/options.h"
#include "adapter/uci/unused_features.h"

using namespace adapter;

namespace {

// Wraps each value in double quotes and pairs it with the key "option", the form in which an
// engine announces an option feature, so that a row only has to give the text between the quotes.
std::vector<FeaturePair> optionFeatures(const std::vector<std::string>& values) {
  std::vector<FeaturePair> pairs;
  for (const std::string& v : values) pairs.push_back({"option", "\"" + v + "\""});
  return pairs;
}

}  // namespace

// Each row goes alone through extrasFromFeatures and must give exactly one entry; its declaration
// is the name offered to the GUI, "=", the line sent to the engine with %i or %s for the value,
// then the kind, default and limits, all joined by "|".
TEST(EngineOptions, EveryKindBecomesADeclaration) {
  struct Row {
    const char* feature;
    const char* declaration;
    // Set for entries the adapter keeps back; such an entry may still carry a declaration, and
    // ProbedFileTest shows that it is neither offered nor sent.
    bool leftOut;
    // An empty note in a row matches every note, since finding an empty string yields position 0
    // rather than npos.
    const char* note;  // a part of it
  };
  // A "-check 1" becomes default true, a combo's default is its value marked "*" or else its
  // first, "-save" and "-reset" become buttons, "-file" and "-path" become strings, and a "%" in
  // the name is doubled in the engine command, where %i and %s are the placeholders.
  const Row rows[] = {
      {"Multi-PV Margin -spin 0 0 1000", "Multi-PV Margin=option Multi-PV Margin=%i|spin|0|0|1000", false, ""},
      {"Dummy Slider -slider 20 0 100", "Dummy Slider=option Dummy Slider=%i|spin|20|0|100", false, ""},
      {"Ponder Deeply -check 1", "Ponder Deeply=option Ponder Deeply=%s|check|true|0|1", false, ""},
      {"Style -combo Solid /// *Normal /// Risky", "Style=option Style=%s|combo|Normal|Solid|Normal|Risky", false, ""},
      {"Mode -combo fast /// slow", "Mode=option Mode=%s|combo|fast|fast|slow", false, ""},
      {"Clear Hash -button", "Clear Hash=option Clear Hash|button", false, ""},
      {"Save Now -save", "Save Now=option Save Now|button", false, ""},
      {"Defaults -reset", "Defaults=option Defaults|button", false, ""},
      {"Greeting -string happy birthday!", "Greeting=option Greeting=%s|string|happy birthday!", false, ""},
      {"Empty -string", "Empty=option Empty=%s|string", false, ""},
      {"Ini File -file /usr/share/fmax.ini", "Ini File=option Ini File=%s|string|/usr/share/fmax.ini", false, ""},
      {"Book Path -path .", "Book Path=option Book Path=%s|string|.", false, ""},
      // A dash in the name does not end it; only a known kind does.
      {"Depth -limit -spin 5 1 99", "Depth -limit=option Depth -limit=%i|spin|5|1|99", false, ""},
      {"50% rule -spin 50 0 100", "50% rule=option 50%% rule=%i|spin|50|0|100", false, ""},
      // Names the adapter or the UCI lines would take for their own.
      {"Hash -spin 16 1 1024", "Hash (engine)=option Hash=%i|spin|16|1|1024", false, "Vornak has an option"},
      {"ponder -check 0", "ponder (engine)=option ponder=%s|check|false|0|1", false, "Vornak has an option"},
      {"Piece value type -spin 1 0 9", "Piece Value Type=option Piece value type=%i|spin|1|0|9", false, "UCI lines"},
      // What it cannot or should not offer.
      {"Resign -check 0", "Resign=option Resign=%s|check|false|0|1", true, "resigns or claims draws"},
      {"Claim draw after -spin 50 0 200", "Claim draw after=option Claim draw after=%i|spin|50|0|200", true,
       "resigns or claims draws"},
      {"Broken -spin 5", "Broken=option Broken=%i", true, "not all given"},
      {"A|B -check 0", "", true, "\"|\""},
      {"A=B -check 0", "", true, "\"=\""},
      {"Pipes -combo a|b /// c", "Pipes=option Pipes=%s", true, "\"|\""},
  };
  // SCOPED_TRACE puts the feature into any failure report, because every row runs through this one
  // loop.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.feature);
    const std::vector<ExtrasEntry> e = extrasFromFeatures(optionFeatures({r.feature}));
    // ASSERT ends the test before e[0] is read when the entry count is wrong.
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].declaration, r.declaration);
    EXPECT_EQ(e[0].leftOut, r.leftOut);
    EXPECT_NE(e[0].note.find(r.note), std::string::npos) << e[0].note;
  }
  // No kind at all: nothing to declare.
  EXPECT_TRUE(extrasFromFeatures(optionFeatures({"Nothing here", "Kind -unknown 3"})).empty());
}

// The entries come in this order: the standard Threads, one path per tablebase kind in the egt
// list, then the three options as announced; the closing smp=0 adds no entry and removes none.
TEST(EngineOptions, CoresTablebasesAndRepeatedNames) {
  const std::vector<FeaturePair> announced = {{"smp", "1"},
                                              {"egt", "\"syzygy,gaviota\""},
                                              {"option", "\"Threads -spin 1 1 8\""},
                                              {"option", "\"Level -spin 1 1 8\""},
                                              {"option", "\"Level -check 0\""},
                                              {"smp", "0"}};
  const std::vector<ExtrasEntry> e = extrasFromFeatures(announced);
  ASSERT_EQ(e.size(), 6u);
  // The standard Threads runs up to 64, not to the 8 that the engine's own Threads option gives.
  EXPECT_EQ(e[0].declaration, "Threads=cores %i|spin|1|1|64");
  // The egt value "syzygy,gaviota" is split at the comma into one path option per kind, each
  // sending egtpath with that kind.
  EXPECT_EQ(e[1].declaration, "SyzygyPath=egtpath syzygy %s|string");
  EXPECT_EQ(e[2].declaration, "GaviotaPath=egtpath gaviota %s|string");
  // The engine's own Threads comes second to the standard one, and so does a repeated name.
  EXPECT_TRUE(e[3].leftOut);
  // The first Level, a spin, is kept; the later Level check is the repeated name that is left out.
  EXPECT_FALSE(e[4].leftOut);
  EXPECT_TRUE(e[5].leftOut);
  EXPECT_NE(e[5].note.find("second option of this name"), std::string::npos);
}

// The options live in shared state (opt, extraOptions, pendingEngineCommands), so each test starts
// and ends with resetOptions and removes the file it wrote.
class ProbedFileTest : public ::testing::Test {
 protected:
  void SetUp() override { resetOptions(); }
  void TearDown() override {
    resetOptions();
    std::filesystem::remove(path_);
  }
  // The file a probe writes for these findings, read back as Vornak reads it.
  void readBack(const ProbeFindings& f) {
    // The temporary ofstream is flushed and closed at the end of this statement, before
    // readDefinitionFile opens the same path.
    std::ofstream(path_) << definitionText(f);
    // A failed read ends only readBack, so the calling test goes on and its checks then fail
    // against reset options.
    ASSERT_TRUE(readDefinitionFile(path_));
  }
  // The process id in the name keeps overlapping runs of the test binary from writing the same
  // file.
  std::string path_ = (std::filesystem::temp_directory_path() / ("vornak-probed-" + std::to_string(::getpid()))).string();
};

// What the GUI sees of a probed file, and what its settings send to the engine.
TEST_F(ProbedFileTest, OffersTheEngineOptionsAndSendsThemAsItsCommands) {
  // Findings as a probe records them for an engine with protocol 2 features, six options and one
  // tablebase kind.
  ProbeFindings f;
  f.program = "/usr/games/someengine -x";
  f.name = "Some Engine 1.0";
  f.features = {{"myname", "\"Some Engine 1.0\""}, {"memory", "1"},   {"smp", "1"},
                {"egt", "\"syzygy\""},             {"ping", "1"},     {"done", "1"}};
  for (const FeaturePair& p :
       optionFeatures({"Multi-PV -spin 1 1 16", "Clear Hash -button", "Style -combo Solid /// *Normal",
                       "Resign -check 1", "Use Book -check 1", "Hash -spin 32 1 512"}))
    f.features.push_back(p);
  f.doneMs = 30;
  f.edit = EDIT_SETBOARD;
  f.editNote = "with setboard it played d1d8";
  // Mate in 1 at 28999 and mate in 2 at 28997 read back as a MateScore of 29000, one point above
  // mate in 1.
  f.mateIn1 = 28999;
  f.mateIn2 = 28997;
  f.matedIn1 = -28998;
  f.lopsided = -900;
  f.ponders = true;
  f.ponderCpuPercent = 99;
  f.computerTaken = false;
  f.computerReply = "Error (unknown command): computer";
  f.analyses = true;
  f.dotTaken = false;
  f.dotReply = "no status line";
  f.undoTaken = true;
  readBack(f);

  EXPECT_EQ(opt.Name.get(), "Some Engine 1.0");
  EXPECT_EQ(opt.Program.get(), "/usr/games/someengine -x");
  EXPECT_EQ(opt.MateScore, 29000);
  EXPECT_FALSE(opt.WhiteScore);
  EXPECT_EQ(opt.Edit, EDIT_SETBOARD);
  EXPECT_TRUE(opt.Ponder);
  EXPECT_FALSE(opt.Computer);
  EXPECT_TRUE(opt.Analyze);
  EXPECT_TRUE(opt.UseUndo);
  // memory=1 among the features gives the hash command "memory %i" and a Hash of 64.
  EXPECT_EQ(opt.HashCommand.get(), "memory %i");
  EXPECT_EQ(opt.Hash, 64);
  EXPECT_EQ(opt.Protocol, 2);
  EXPECT_EQ(opt.InitTime, 1);

  // The standard Threads and SyzygyPath come first, then the engine's options in announced order
  // without the left-out Resign, with the engine's Hash renamed "Hash (engine)", and last the
  // adapter's own Hash, Ponder and Logfile; a combo's default also stays among its vars.
  const std::vector<std::string> lines = optionLines();
  const std::vector<std::string> expected = {
      "option name Threads type spin default 1 min 1 max 64",
      "option name SyzygyPath type string default <empty>",
      "option name Multi-PV type spin default 1 min 1 max 16",
      "option name Clear Hash type button",
      "option name Style type combo default Normal var Solid var Normal",
      "option name Use Book type check default true",
      "option name Hash (engine) type spin default 32 min 1 max 512",
      "option name Hash type spin default 64 min 0 max 256",
      "option name Ponder type check default true",
      "option name Logfile type check default false",
  };
  EXPECT_EQ(lines, expected);

  // Resign is set as well, to show that a left-out option sends nothing.
  for (const char* l : {"setoption name Multi-PV value 3", "setoption name Clear Hash", "setoption name Style value Solid",
                        "setoption name Use Book value false", "setoption name Threads value 2",
                        "setoption name SyzygyPath value /tb", "setoption name Hash (engine) value 128",
                        "setoption name Resign value true"}) {
    applyOption(l);
  }
  // A check goes to the engine as 0 or 1, a button as its bare command, Threads as cores and
  // SyzygyPath as egtpath; the renamed Hash goes back under the engine's own name.
  EXPECT_EQ(pendingEngineCommands,
            (std::vector<std::string>{"option Multi-PV=3", "option Clear Hash", "option Style=Solid", "option Use Book=0",
                                      "cores 2", "egtpath syzygy /tb", "option Hash=128"}));
  // Everything it offers is used now, but for what the probe left out on purpose.
  EXPECT_EQ(unusedFeatureNotice(f.features),
            "The engine offers what the definition file does not use: option \"Resign\". \"Vornak --probe PROGRAM\" "
            "writes a definition file that uses it.");
}

// An engine that announced nothing still gets a file Vornak can start it with.
TEST_F(ProbedFileTest, AnEngineThatAnnouncesNothingGetsAUsableFile) {
  // The program path holds a blank and must come back whole; with no features the file reads back
  // as protocol 1, with mate score, pondering, analysis and the hash command all off.
  ProbeFindings f;
  f.program = "/opt/old engine/run";
  f.name = "run";
  readBack(f);
  EXPECT_EQ(opt.Program.get(), "/opt/old engine/run");
  EXPECT_EQ(opt.Protocol, 1);
  EXPECT_EQ(opt.MateScore, 0);
  EXPECT_FALSE(opt.Ponder);
  EXPECT_FALSE(opt.Analyze);
  EXPECT_TRUE(opt.HashCommand.unset());
  EXPECT_TRUE(extraOptions.empty());
  // Unlike the probed engine above, neither Hash nor Ponder is offered here, so Logfile is the
  // only line.
  EXPECT_EQ(optionLines(), std::vector<std::string>{"option name Logfile type check default false"});
}

// The notice lists unused features in announced order and leaves out ping; each option is named by
// its name alone, without kind or limits.
TEST(UnusedFeatures, NamesWhatTheDefinitionFileLeavesUnused) {
  resetOptions();
  const std::vector<FeaturePair> announced = {{"memory", "1"},
                                              {"smp", "1"},
                                              {"egt", "\"syzygy\""},
                                              {"option", "\"Clear Hash -button\""},
                                              {"option", "\"Multi-PV -spin 1 1 8\""},
                                              {"ping", "1"}};
  EXPECT_EQ(unusedFeatureNotice(announced),
            "The engine offers what the definition file does not use: memory=1, smp=1, egt=\"syzygy\", option "
            "\"Clear Hash\", option \"Multi-PV\". \"Vornak --probe PROGRAM\" writes a definition file that uses it.");
  // Setting HashCommand uses memory=1, the button extra uses Clear Hash, and an extra whose
  // command is "cores %i" uses smp=1, so only egt and Multi-PV remain.
  applyOption("setoption name HashCommand value memory %i");
  extraOptions.push_back({OPTION_BUTTON, "Clear Hash", "option Clear Hash", "", "", ""});
  extraOptions.push_back({OPTION_SPIN, "Threads", "cores %i", "1", "1", "8"});
  EXPECT_EQ(unusedFeatureNotice(announced),
            "The engine offers what the definition file does not use: egt=\"syzygy\", option \"Multi-PV\". \"Vornak "
            "--probe PROGRAM\" writes a definition file that uses it.");
  // This test has no fixture, so it resets the options itself to leave later tests a clean start.
  resetOptions();
}
