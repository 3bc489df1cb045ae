#pragma once
// Small values the scripts and a few views share during a session: the
// callback that waits for the answer to request 108 (with one script value);
// the set of marked players with its change event, one selected id and one
// flag of the player list views; the room values of pushes 1004, 1008 and
// 1081; the match id; the two sides' values of the match start; and the two
// sides of the match assignment. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/Singleton.h"

namespace kestrel::net {
class Lobby1004Request;
class Lobby1014Request;
class LobbyRecord105;
}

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

/// The room values of push 1004 (status, value, three ids), the value of 1008
/// and the status of 1081. A status change tells the scripts (event name
/// kStatusEvent, the status as the only value); 1004 always does.
class LobbyStateHolder final : public Singleton<LobbyStateHolder> {
 public:
  static constexpr const char* kStatusEvent = "RoomStatusChanged";

  void SetFromPush1004(const net::Lobby1004Request& message);
  /// Nothing when the status is held already.
  void SetStatus(int32_t status);
  int32_t GetStatus() const { return status_; }
  int32_t GetValue() const { return value_; }
  void SetValue(int32_t value) { value_ = value; }
  int64_t GetIdA() const { return idA_; }
  void SetIdA(int64_t id) { idA_ = id; }
  int64_t GetIdB() const { return idB_; }
  void SetIdB(int64_t id) { idB_ = id; }
  int64_t GetIdC() const { return idC_; }
  void SetIdC(int64_t id) { idC_ = id; }
  void Reset() {
    status_ = value_ = 0;
    idA_ = idB_ = idC_ = 0;
  }

 private:
  friend class Singleton<LobbyStateHolder>;
  LobbyStateHolder() = default;
  void Notify() const;
  int32_t status_ = 0;
  int32_t value_ = 0;
  int64_t idA_ = 0, idB_ = 0, idC_ = 0;
};

/// The current match's id (push 1014 tag 2, push 1029 tag 0).
class MatchIdHolder final : public Singleton<MatchIdHolder> {
 public:
  int64_t Get() const { return id_; }
  void Set(int64_t id) { id_ = id; }

 private:
  friend class Singleton<MatchIdHolder>;
  MatchIdHolder() = default;
  int64_t id_ = 0;
};

/// The match start's sides: the own side's and the other side's value, and
/// the values of the push's two side records as they came.
class SideHolder final : public Singleton<SideHolder> {
 public:
  struct Side {
    int64_t value = 0;
  };
  Side& First() { return first_; }
  Side& Second() { return second_; }
  const Side& First() const { return first_; }
  const Side& Second() const { return second_; }
  int64_t GetValueA() const { return valueA_; }
  void SetValueA(int64_t value) { valueA_ = value; }
  int64_t GetValueB() const { return valueB_; }
  void SetValueB(int64_t value) { valueB_ = value; }
  void Reset() { first_ = second_ = Side(); valueA_ = valueB_ = 0; }

 private:
  friend class Singleton<SideHolder>;
  SideHolder() = default;
  Side first_, second_;
  int64_t valueA_ = 0, valueB_ = 0;
};

/// The match assignment's two sides (push 1014 tags 5 and 6): each side's
/// record values and its members by id (a repeated id keeps the later one).
class MatchTeamsHolder final : public Singleton<MatchTeamsHolder> {
 public:
  struct Member {
    int64_t id = 0;
    int64_t value = 0;
    std::string name;
    int64_t extra = 0;
  };
  struct Side {
    bool present = false;
    int64_t key = 0, value = 0, extra = 0;
    std::map<int64_t, Member> members;
  };
  /// Both sides from the push; a missing side is left empty (not present).
  void BuildFrom(const net::Lobby1014Request& message);
  const Side& GetSide(int index) const { return index == 0 ? first_ : second_; }
  void Reset() { first_ = second_ = Side(); }

 private:
  friend class Singleton<MatchTeamsHolder>;
  MatchTeamsHolder() = default;
  static Side FromRecord(const net::LobbyRecord105* record);
  Side first_, second_;
};

}  // namespace kestrel::session
