#pragma once
// The session-state and server-data managers that the game application hub
// attaches, in their least form: each listens to its lobby tags and keeps
// what arrives (LobbyHandlerSet); the managers of the session-state and
// server-data subsystem give them their behaviour.

#include <any>
#include <cstdint>
#include <memory>
#include <vector>
#include <optional>
#include <functional>
#include <map>
#include <string>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel::net {
class LobbyRecord106;
}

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

/// One battle region of the lobby's list: its battle server ("host:port"),
/// id, kind, measured latency in milliseconds (-1 until measured) and the
/// text the region report names it by.
struct RegionEntry {
  std::string endpoint;
  int id = 0;
  int kind = 0;
  int value = -1;
  std::string reportText;
};

/// The battle regions the lobby offers, in list order, and the player's
/// choice: the selected id (copied into lobby requests) and the automatic
/// selection, which picks the region with the lowest positive latency.
/// Selecting another id raises the selection event and broadcasts event 76;
/// a list without the selected id selects its first region and broadcasts
/// event 77.
class ServerDataManagerB final : public Singleton<ServerDataManagerB> {
 public:
  /// Replaces the list. An empty list or a repeated id is refused
  /// (std::invalid_argument; a repeated id leaves the list as far as it got).
  void Fill(const std::vector<RegionEntry>& entries);

  /// The selected region id.
  int GetStoredInt() const { return selected_; }
  /// Nothing for the current id; no range check.
  void SetSelected(int id);
  bool GetAutoSelect() const { return autoSelect_; }
  /// A change raises the switch event; turning it on selects automatically.
  void SetAutoSelect(bool on);
  /// Both stored without events.
  void SetRaw(bool autoSelect, int selectedId) {
    autoSelect_ = autoSelect;
    selected_ = selectedId;
  }
  void SetAutoSelectRaw(bool on) { autoSelect_ = on; }

  int GetCount() const { return static_cast<int>(regions_.size()); }
  std::vector<int> GetIds() const;
  void ForEachRegion(const std::function<void(const RegionEntry&)>& visit) const;
  /// -1 for an id not listed.
  int GetValue(int id) const;
  /// Null for an id not listed.
  const RegionEntry* GetRegion(int id) const;
  /// A measured value; an id not listed is logged and dropped. Selects automatically when switched on.
  void SetValue(int id, int value);
  void SelectFirst();
  /// The first region with the lowest positive value, unless none has one or it is selected already.
  void AutoSelect();
  /// No regions, selection 0, automatic selection on (tests).
  void Reset();

  void AddSelectionListener(const Callback<int>& listener) { selectionChanged_ = selectionChanged_ + listener; }
  void RemoveSelectionListener(const Callback<int>& listener) { selectionChanged_ = selectionChanged_ - listener; }
  void AddAutoSelectListener(const Callback<bool>& listener) { autoSelectChanged_ = autoSelectChanged_ + listener; }
  void RemoveAutoSelectListener(const Callback<bool>& listener) {
    autoSelectChanged_ = autoSelectChanged_ - listener;
  }

 private:
  friend class Singleton<ServerDataManagerB>;
  ServerDataManagerB() = default;
  std::vector<RegionEntry> regions_;
  int selected_ = 0;
  bool autoSelect_ = true;
  Callback<int> selectionChanged_;
  Callback<bool> autoSelectChanged_;
};

/// Feeds the region model from the lobby: tags 1083 and 1084 (region lists;
/// a new list restarts the latency measurement), 1081 (the room status, which
/// the push hub also takes: the second call changes nothing) and 420 (a
/// result code). Result codes other than 0 show their hint. While attached,
/// the selection and the switch are saved in two player preferences (not
/// flushed), which the next attach reads back. Its Tick reports the selected
/// region once a minute of real time while the flow is the sign-in flow.
class RegionListHandler final : public Singleton<RegionListHandler>, public net::LobbyHandlerSet {
 public:
  static constexpr const char* kAutoSelectKey = "RegionAutoSelect";
  static constexpr const char* kSelectedKey = "RegionSelected";
  static constexpr double kReportInterval = 60.0;
  static constexpr int kReportTimeoutMs = 3000;

  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;
  void Subscribe() { AddLobbyHandlers(); }
  void Unsubscribe() { RemoveLobbyHandlers(); }

  /// The model from a region list (an empty list is ignored), then a new measurement.
  void BuildRegions(const std::vector<std::shared_ptr<net::LobbyRecord106>>& list);
  /// Per frame: the region report, then the measurement's step.
  void Tick();

  /// What measures the regions: started on each new list, stepped by Tick until it says it has finished.
  struct Probe {
    std::function<void()> start;
    std::function<bool()> update;  ///< true once finished
    std::function<void()> stop;
  };
  /// The regions are measured by a LatencyProbeSet on the connection holder's channels.
  void StartProbe();
  bool HasProbe() const { return probe_.has_value(); }
  int ProbeStarts() const { return probeStarts_; }

  /// Where the report goes (the application's HTTP helper) and where the report
  /// server's address comes from (a settings text, read at each report: the
  /// settings may change it); the player's script text and the region's report
  /// text follow as percent-encoded query values.
  static void SetReportSender(std::function<void(const std::string& address, int timeoutMs)> sender);
  static void SetReportBase(std::function<std::string()> base);
  /// The report address of the selected region; empty when it is not listed or no server is set.
  static std::string ReportAddress();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<RegionListHandler>;
  RegionListHandler();
  static std::optional<Probe> ChannelProbe();
  Callback<int> saveSelected_;
  Callback<bool> saveAutoSelect_;
  std::optional<Probe> probe_;
  int probeStarts_ = 0;
  double lastReport_ = -1e300;
};

/// After each sign-in: the timed prompts ask the server again, the loadouts
/// and the reward track start over.
class ServerDataReset {
 public:
  static void AfterSignIn();
};

}  // namespace kestrel::session
