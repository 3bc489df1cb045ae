#pragma once
// Two small values the scripts and a few views share during a session: the
// callback that waits for the answer to request 108 (with one script value),
// and the set of marked players with its change event, one selected id and
// one flag of the player list views. Main thread only.

#include <cstdint>
#include <functional>
#include <set>

#include "core/Singleton.h"

namespace kestrel::session {

class LobbyCallbackHolder final : public Singleton<LobbyCallbackHolder> {
 public:
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  /// Replaces the waiting callback (none clears it).
  void SetPending(std::function<void()> callback) { pending_ = std::move(callback); }
  bool HasPending() const { return static_cast<bool>(pending_); }
  /// Runs the waiting callback once; nothing when none waits.
  void RunPending();
  /// No value and no callback (a new session).
  void Reset();

 private:
  friend class Singleton<LobbyCallbackHolder>;
  LobbyCallbackHolder() = default;
  int32_t value_ = 0;
  std::function<void()> pending_;
};

class MarkedPlayerSet final : public Singleton<MarkedPlayerSet> {
 public:
  bool Contains(int64_t playerId) const { return ids_.count(playerId) != 0; }
  /// A new id broadcasts the marked event (no argument); a known one nothing.
  void Add(int64_t playerId);
  void Clear() { ids_.clear(); }
  size_t Count() const { return ids_.size(); }
  static int ChangedEvent();

  int32_t GetSelectedId() const { return selectedId_; }
  void SetSelectedId(int32_t id) { selectedId_ = id; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool flag) { flag_ = flag; }

 private:
  friend class Singleton<MarkedPlayerSet>;
  MarkedPlayerSet() = default;
  std::set<int64_t> ids_;
  int32_t selectedId_ = 0;
  bool flag_ = false;
};

}  // namespace kestrel::session
