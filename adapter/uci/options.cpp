#include "adapter/uci/options.h"

namespace adapter {

std::vector<ExtraOption> extraOptions;
VisibleList visibleList;
std::vector<std::string> PendingEngineCommands;

const ExtraOption* FindExtraOption(const std::string& name) {
  for (const auto& e : extraOptions) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

void ResetOptions() {
  opt.Program.set(EMPTY_TEXT);
  opt.InitString.set(EMPTY_TEXT);
  opt.HashCommand.set(EMPTY_TEXT);
  opt.HashFormula.set("");
  opt.Hash = 2;
  opt.HashOnCommandline = false;
  opt.InitTime = 2;
  opt.Delay = 0;
  opt.MateScore = 0;
  opt.LevelType = 1;
  opt.SlowDown = 1;
  opt.Edit = EDIT_SETBOARD;
  opt.Ponder = true;
  opt.OwnBook = false;
  opt.ShowThinkingMove = false;
  opt.Analyze = true;
  opt.UseUndo = true;
  opt.WhiteScore = false;
  opt.Priority = 0;
  opt.RunIdle = false;
  opt.Computer = false;
  opt.SimulateHint = false;
  opt.LevelExtend = EXTEND_NONE;
  opt.Protocol = 2;
  opt.Noise = 0;
  opt.TERMINATEHARD = false;
  opt.Name.set(EMPTY_TEXT);
  opt.Author.set(EMPTY_TEXT);
  extraOptions.clear();
  visibleList = VisibleList{};
  PendingEngineCommands.clear();
}

}  // namespace adapter
