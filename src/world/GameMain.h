#pragma once
// Module 500. The main game module: the battle session and its helpers. So far
// it keeps the last match result, its showcase entries and the world services.

#include <optional>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "world/ShowcaseEntry.h"
#include "world/WorldServices.h"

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
  WorldServices& GetWorldServices() { return worldServices_; }

 private:
  friend class Singleton<GameMain>;
  GameMain() = default;
  std::optional<MatchResult> lastResult_;
  std::vector<ShowcaseEntry> entries_;
  WorldServices worldServices_;
};

}  // namespace kestrel::world
