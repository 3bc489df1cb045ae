#pragma once
// The session-state and server-data managers that the game application hub
// attaches, in their least form: each listens to its lobby tags and keeps
// what arrives (LobbyHandlerSet); the managers of the session-state and
// server-data subsystem give them their behaviour.

#include <any>
#include <cstdint>
#include <map>
#include <string>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "session/ServerData1090Manager.h"

namespace kestrel::session {

/// Records by id with a display value; cleared when the hub releases.
class SessionRecordCache final : public Singleton<SessionRecordCache> {
 public:
  struct Record {
    int64_t displayValue = 0;
  };
  void Store(int64_t id, Record record) { records_[id] = record; }
  /// Null for an id without a record.
  const Record* Lookup(int64_t id) const;
  void Clear() { records_.clear(); }
  size_t Count() const { return records_.size(); }

 private:
  friend class Singleton<SessionRecordCache>;
  SessionRecordCache() = default;
  std::map<int64_t, Record> records_;
};

/// A short profile of a player the client has heard of.
class PlayerInfo {
 public:
  explicit PlayerInfo(int64_t playerId) : playerId_(playerId) {}
  int64_t GetPlayerId() const { return playerId_; }
  std::string name;
  int64_t valueB = 0;
  /// ValueC and TextC: at least one of the pair is set for an accepted entry.
  int64_t valueC = 0;
  std::string textC;
  std::string textD;
  int64_t valueD = 0;

 private:
  int64_t playerId_;
};

/// Every player the client has heard of, the own player too, by id: the
/// sign-in reply, the party lists and the scripts' converters feed it.
class PlayerInfoCache final : public Singleton<PlayerInfoCache> {
 public:
  /// Updates or adds the entry. An id of 0, or no ValueC and no TextC, stores
  /// nothing and logs a notice; an empty TextD keeps the entry's earlier one.
  static void Set(int64_t id, const std::string& name, int64_t valueB, int64_t valueC, const std::string& textC,
                  const std::string& textD, int64_t valueD);
  /// The pair of a known entry; an unknown id, or an empty pair, is logged.
  static void SetValueC(int64_t id, int64_t valueC, const std::string& textC);
  /// ValueB of a known entry; an unknown id is logged.
  static void SetValueB(int64_t id, int64_t valueB);
  /// Stores the entry under its id; replacing one is logged. Null is ignored.
  void Add(std::shared_ptr<PlayerInfo> entry);
  /// Null for an unknown id.
  std::shared_ptr<PlayerInfo> TryGet(int64_t id) const;
  bool Remove(int64_t id) { return players_.erase(id) != 0; }
  void Clear() { players_.clear(); }
  int Count() const { return static_cast<int>(players_.size()); }
  const std::map<int64_t, std::shared_ptr<PlayerInfo>>& GetTable() const { return players_; }
  /// Nothing to start.
  void Start() {}

 private:
  friend class Singleton<PlayerInfoCache>;
  PlayerInfoCache() = default;
  std::map<int64_t, std::shared_ptr<PlayerInfo>> players_;
};

/// Reports the client's status in one flow state; here only its tick.
class StatusReporter final : public Singleton<StatusReporter> {
 public:
  void Tick() { ++ticks_; }
  int TickCount() const { return ticks_; }

 private:
  friend class Singleton<StatusReporter>;
  StatusReporter() = default;
  int ticks_ = 0;
};

/// Tags 1083, 1084, 1081 and 420; keeps the selected region id and the
/// automatic-selection switch. While attached, both changes are saved in two
/// player preferences, which the next attach reads back.
class ServerDataManagerB final : public Singleton<ServerDataManagerB>, public net::LobbyHandlerSet {
 public:
  static constexpr const char* kAutoSelectKey = "RegionAutoSelect";
  static constexpr const char* kSelectedKey = "RegionSelected";

  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;

  /// The selected region id.
  int GetStoredInt() const { return storedInt_; }
  /// Raises the selection event on a change.
  void SetStoredInt(int value);
  bool GetAutoSelect() const { return autoSelect_; }
  /// Raises the switch event on a change.
  void SetAutoSelect(bool on);

  void AddSelectionListener(const Callback<int>& listener) { selectionChanged_ = selectionChanged_ + listener; }
  void RemoveSelectionListener(const Callback<int>& listener) { selectionChanged_ = selectionChanged_ - listener; }
  void AddAutoSelectListener(const Callback<bool>& listener) { autoSelectChanged_ = autoSelectChanged_ + listener; }
  void RemoveAutoSelectListener(const Callback<bool>& listener) {
    autoSelectChanged_ = autoSelectChanged_ - listener;
  }

 private:
  friend class Singleton<ServerDataManagerB>;
  ServerDataManagerB();
  int storedInt_ = 0;
  bool autoSelect_ = true;
  Callback<int> selectionChanged_;
  Callback<bool> autoSelectChanged_;
  Callback<int> saveSelected_;
  Callback<bool> saveAutoSelect_;
};

/// Tag 130, refreshed on attach.
class ServerData130Manager final : public Singleton<ServerData130Manager>, public net::LobbyHandlerSet {
 public:
  void AddLobbyHandlers() override;
  int RefreshCount() const { return refreshes_; }

 private:
  friend class Singleton<ServerData130Manager>;
  ServerData130Manager();
  int refreshes_ = 0;
};

/// Tags 1110 to 1113.
class ServerData1110Manager final : public Singleton<ServerData1110Manager>, public net::LobbyHandlerSet {
 private:
  friend class Singleton<ServerData1110Manager>;
  ServerData1110Manager();
};

/// Tag 101.
class ServerData101Manager final : public Singleton<ServerData101Manager>, public net::LobbyHandlerSet {
 private:
  friend class Singleton<ServerData101Manager>;
  ServerData101Manager();
};

/// Tag 145, with a per-frame step that acts while its first flag is set and its second clear.
class ServerData145Manager final : public Singleton<ServerData145Manager>, public net::LobbyHandlerSet {
 public:
  void ClearList() { listCleared_ += 1; }
  void Step();
  void SetFlags(bool first, bool second) {
    first_ = first;
    second_ = second;
  }
  int StepsTaken() const { return steps_; }

 private:
  friend class Singleton<ServerData145Manager>;
  ServerData145Manager();
  bool first_ = false, second_ = false;
  int steps_ = 0;
  int listCleared_ = 0;
};

/// Tags 1121 and 1123: the characters' selections.
class ServerData1121Manager final : public Singleton<ServerData1121Manager>, public net::LobbyHandlerSet {
 private:
  friend class Singleton<ServerData1121Manager>;
  ServerData1121Manager();
};

/// The three server-data managers that hold the player's lobby data (1090,
/// 1110 and 1121) start empty after each sign-in.
class ServerDataReset {
 public:
  static void AfterSignIn();
  static int Count();
};

}  // namespace kestrel::session
