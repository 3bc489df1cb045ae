#pragma once
// The script-side game data that the game application hub attaches, in its
// least form: the counters the scripts read and the manager of tag 141,
// which keeps what arrives (tags 118 and 114/140 are the red-dot trackers').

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

}  // namespace kestrel::script
