#pragma once
// Preloads a battle's assets while the battle loads: the map's sound banks and
// the set-up row's assets of the battle-start message, through one preload
// list that hands what it loads to the asset provider (which keeps it for the
// battle). Main thread only.

#include <memory>

#include "net/battle/messages/messages_world.gen.h"
#include "session/PreloadList.h"

namespace kestrel::session {

/// What a battle is loaded from: the battle-start message.
struct BattleLoadDescription {
  net::BattleMessage1006Fields Start;
};

class BattlePreloader {
 public:
  /// Collects the battle's requests.
  void Begin(const BattleLoadDescription& description);
  /// Loads what is pending; nothing once done.
  void Tick();
  bool IsDone() const { return done_; }
  /// 0 to 1; 1 once done.
  float GetProgress() const;
  /// Drops the list (the loaded assets stay with the provider).
  void Release();
  int GetRequestCount() const { return list_ ? list_->GetCount() : 0; }

 private:
  std::unique_ptr<PreloadList> list_;
  bool done_ = false;
};

}  // namespace kestrel::session
