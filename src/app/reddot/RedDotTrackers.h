#pragma once
// The two producers of red dots that follow the player's data.
//
// NewItemTracker follows the scripts' item catalogue: an id is active when the
// server's list (tag 114, kind 9) names it or the player's primary record
// holds a positive value for it. It publishes the summed record values per
// item type under ValueRoot and the active ids the player has not seen yet
// per type under NewRoot. Seen ids are kept per player in a small file.
//
// LadderRewardTracker counts the steps of the ladder that the stored progress
// has reached, that the claimed mask does not mark and whose configuration
// holds entries; it publishes the count under LadderRoot and hands the
// ladder message (tag 118) to the scripts' sink.
//
// Both are lobby handler sets of the hub; Init and Release start and stop
// them. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"
#include "script/LuaRef.h"

namespace kestrel::app {

class NewItemTracker final : public Singleton<NewItemTracker>, public net::LobbyHandlerSet {
 public:
  static constexpr int kListKind = 9;
  static constexpr int kListTag = 114;
  static constexpr int kRefreshTag = 140;

  static constexpr const char* kValueRoot = "Items.Value";
  static constexpr const char* kValuePaths[4] = {"Items.Value.All", "Items.Value.Type1", "Items.Value.Type2",
                                                 "Items.Value.Type3"};
  static constexpr const char* kNewRoot = "Items.New";
  static constexpr const char* kNewPaths[4] = {"Items.New.All", "Items.New.Type1", "Items.New.Type2",
                                               "Items.New.Type3"};

  // The scripts' configuration.
  static constexpr const char* kCatalogueTable = "ItemCatalogue";
  static constexpr const char* kCatalogueIdField = "ItemId";
  static constexpr const char* kTypeTable = "ItemTypes";
  static constexpr const char* kTypeField = "Type";
  static constexpr const char* kNewMarkField = "ShowNew";
  // The player's records.
  static constexpr const char* kPrimaryRecord = "ItemValues";
  static constexpr const char* kSecondaryRecord = "ItemExtras";
  // The seen-ids file under the persistent data folder.
  static constexpr const char* kSeenFolder = "reddot";
  static constexpr const char* kSeenFile = "seen_items.bin";

  using SeenMap = std::map<int64_t, std::set<int32_t>>;

  // Fields the scripts read and assign.
  std::function<void()> PrimaryChanged, SecondaryChanged, SeenChanged, PushedChanged, ActiveChanged;
  int32_t ScriptValue = 0;

  void Init();
  void Release();
  void RefreshAll() {
    RefreshPrimary();
    RefreshSecondary();
  }
  /// Asks the server for the list (queued while the lobby is not ready).
  void RequestList();
  /// Adds the catalogue's ids (it is never emptied).
  void LoadCatalogue();
  bool IsPushed(int32_t id) const { return pushed_.count(id) != 0; }
  bool IsActive(int32_t id) const { return active_.count(id) != 0; }
  int32_t GetPrimaryValue(int32_t id) const;
  int32_t GetSecondaryValue(int32_t id) const;
  void MarkSeen(int32_t id);
  bool IsSeen(int32_t id) const;
  void InvokeScriptEntry();

  /// The seen-ids file's bytes to a map: nullopt for a bad file (a count that
  /// is negative or longer than the bytes left is found before anything is
  /// allocated). A later entry for a player replaces an earlier one.
  static std::optional<SeenMap> ParseSeen(const std::vector<uint8_t>& bytes);
  static std::vector<uint8_t> SerializeSeen(const SeenMap& seen);

  /// The seen-ids file: the fixed folder and name under the persistent data
  /// folder (again when that folder is another one), unless set.
  const std::string& SavePath();
  /// An empty path goes back to the one under the persistent data folder.
  void SetSavePath(std::string path) {
    savePathSet_ = !path.empty();
    savePath_ = std::move(path);
  }
  const std::set<int32_t>& Catalogue() const { return catalogue_; }
  const std::set<int32_t>& Active() const { return active_; }
  const SeenMap& SeenByPlayer() const { return seen_; }
  bool Started() const { return started_; }

  void RefreshPrimary();
  void RefreshSecondary();
  void Recompute();
  void Load();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<NewItemTracker>;
  NewItemTracker();
  void OnRecordChanged(const std::string& record, const std::string& field);
  void OnListMessage(net::TaggedMessage& message);
  void SumValues();
  void CountNew();
  void Save();
  int TypeOf(int32_t id) const;

  std::map<std::string, int32_t> recordScratch_;
  std::map<int32_t, int32_t> primary_, secondary_;
  std::string savePath_;
  std::string savePathRoot_;
  bool savePathSet_ = false;
  std::set<int32_t> catalogue_;
  SeenMap seen_;
  std::set<int32_t> pushed_, candidate_, active_;
  Callback<std::string, std::string> recordListener_;
  bool started_ = false;
};

class LadderRewardTracker final : public Singleton<LadderRewardTracker>, public net::LobbyHandlerSet {
 public:
  static constexpr int kLadderTag = 118;
  static constexpr int kStepSize = 1000;
  static constexpr const char* kLadderRoot = "Ladder.Reward";
  static constexpr const char* kRecordPrefix = "Ladder";
  static constexpr const char* kProgressField = "Progress";
  static constexpr const char* kClaimedField = "Claimed";
  /// The item table the item displays read too, and the two step fields.
  static constexpr const char* kItemTable = "ItemConfig";
  static constexpr const char* kFirstStepField = "StepRewards";
  static constexpr const char* kSecondStepField = "StepExtras";
  /// What the scripts' sink hears with the ladder message.
  static constexpr const char* kSinkEvent = "LadderMessage";

  void Init();
  void Release();
  void Refresh() { Recount(); }
  void Recount();
  /// The record key of the current player's ladder.
  static std::string RecordKey();
  /// False for an empty reference; else whether the table has a key.
  static bool HasAnyEntry(const script::LuaRef& table);

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<LadderRewardTracker>;
  LadderRewardTracker();
  void OnRecordChanged(const std::string& record, const std::string& field);
  Callback<std::string, std::string> recordListener_;
};

}  // namespace kestrel::app
