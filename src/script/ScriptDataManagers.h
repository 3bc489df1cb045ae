#pragma once
// The script-side game data that the game application hub attaches, in its
// least form: the counters the scripts read and the managers of tags 141,
// 118 and 114/140, which keep what arrives.

#include <map>
#include <set>
#include <string>

#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::script {

/// Entries the scripts count, marked by the managers (badges are in the red-dot tree).
class GameDataCounters final : public Singleton<GameDataCounters> {
 public:
  void Clear() { marked_.clear(); }
  void Mark(int entry) { marked_.insert(entry); }
  bool IsMarked(int entry) const { return marked_.count(entry) != 0; }
  size_t MarkedCount() const { return marked_.size(); }

 private:
  friend class Singleton<GameDataCounters>;
  GameDataCounters() = default;
  std::set<int> marked_;
};

class Tag141Manager final : public Singleton<Tag141Manager>, public net::LobbyHandlerSet {
 private:
  friend class Singleton<Tag141Manager>;
  Tag141Manager() : LobbyHandlerSet({141}) {}
};

/// Tag 118; marks its counter entry when attached.
class Tag118Manager final : public Singleton<Tag118Manager>, public net::LobbyHandlerSet {
 public:
  static constexpr int kCounterEntry = 118;
  void AddLobbyHandlers() override {
    LobbyHandlerSet::AddLobbyHandlers();
    GameDataCounters::GetInstance().Mark(kCounterEntry);
  }

 private:
  friend class Singleton<Tag118Manager>;
  Tag118Manager() : LobbyHandlerSet({118}) {}
};

/// Tags 140 and 114; resets itself and marks its counter entries when attached.
class Tag114Manager final : public Singleton<Tag114Manager>, public net::LobbyHandlerSet {
 public:
  static constexpr int kCounterEntries[] = {114, 140};
  void AddLobbyHandlers() override {
    ++resets_;
    LobbyHandlerSet::AddLobbyHandlers();
    for (int entry : kCounterEntries) GameDataCounters::GetInstance().Mark(entry);
  }
  int ResetCount() const { return resets_; }

 private:
  friend class Singleton<Tag114Manager>;
  Tag114Manager() : LobbyHandlerSet({140, 114}) {}
  int resets_ = 0;
};

}  // namespace kestrel::script
