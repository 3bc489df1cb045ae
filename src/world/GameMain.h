#pragma once
// Module 500. The main game module: the battle session and its helpers. So far
// it keeps the last match result and its showcase entries.

#include <optional>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "world/ShowcaseEntry.h"

namespace kestrel::world {

class GameMain final : public Singleton<GameMain>, public ModuleBase {
 public:
  static constexpr int kModuleId = 500;

  void SetLastResult(MatchResult result, std::vector<ShowcaseEntry> entries) {
    lastResult_ = result;
    entries_ = std::move(entries);
  }
  const std::optional<MatchResult>& GetLastResult() const { return lastResult_; }
  std::vector<ShowcaseEntry>& GetShowcaseEntries() { return entries_; }

 private:
  friend class Singleton<GameMain>;
  GameMain() = default;
  std::optional<MatchResult> lastResult_;
  std::vector<ShowcaseEntry> entries_;
};

}  // namespace kestrel::world
