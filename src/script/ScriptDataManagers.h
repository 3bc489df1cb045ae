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

/// Entries the scripts count (badges and the like), marked by the managers.
class GameDataCounters final : public Singleton<GameDataCounters> {
 public:
  /// A badge of the interface's badge tree, by dotted path.
  struct Badge {
    bool shown = false;
    int count = 0;
  };
  void Clear() {
    marked_.clear();
    badges_.clear();
  }
  /// Makes the path known (hidden, count 0) unless it is.
  void RegisterBadge(const std::string& path) { badges_.try_emplace(path); }
  void SetBadge(const std::string& path, bool shown, int count) { badges_[path] = Badge{shown, count}; }
  /// Null for a path never registered or set.
  const Badge* GetBadge(const std::string& path) const {
    auto it = badges_.find(path);
    return it == badges_.end() ? nullptr : &it->second;
  }
  void Mark(int entry) { marked_.insert(entry); }
  bool IsMarked(int entry) const { return marked_.count(entry) != 0; }
  size_t MarkedCount() const { return marked_.size(); }

 private:
  friend class Singleton<GameDataCounters>;
  GameDataCounters() = default;
  std::set<int> marked_;
  std::map<std::string, Badge> badges_;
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
