#pragma once
// The battle-scope object: registries shared by the battle subsystems, the
// source of the last hit, the per-team alive counts and the planar world.
// Main thread only. The helpers of higher layers (player control, gameplay,
// physics objects, the planar world) are made through factories those layers
// install at start-up, so this layer never names them.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "core/IdIndexMap.h"
#include "core/Registry.h"
#include "ecs/EntityBehaviour.h"
#include "ecs/EntityId.h"
#include "ecs/PackedId.h"
#include "engine/Quaternion.h"
#include "engine/Transform.h"
#include "render/ObservableValue.h"

namespace kestrel::battle {

/// What the context asks of a character in its registry.
class IBattleCharacter {
 public:
  virtual ~IBattleCharacter() = default;
  virtual uint64_t GetPackedId() const = 0;
  virtual int GetTeamId() const = 0;
  virtual bool IsDead() const = 0;
  /// The network id of the character's player.
  virtual int GetCharacterId() const { return 0; }
  virtual engine::Vector3 GetPosition() const { return {}; }
  virtual engine::Quaternion GetRotation() const { return engine::Quaternion::identity(); }
  virtual bool HasCurrentItem() const { return false; }
  /// The equipment id of the item in hand (meaningful while HasCurrentItem).
  virtual int32_t GetCurrentEquipmentId() const { return 0; }
};

class CharacterSummary;
struct BattleNotice;

class IBattleAgent;

/// Who caused the last hit: kind 1 a character (with its player index), kind 2 another object (index 0).
class SourceRecord {
 public:
  static constexpr uint8_t kNoPlayer = 255;

  int GetKind() const { return kind_; }
  SourceRecord& SetKind(int kind) { kind_ = kind; return *this; }
  uint8_t GetPlayerIndex() const { return playerIndex_; }
  SourceRecord& SetPlayerIndex(uint8_t index) { playerIndex_ = index; return *this; }
  const std::any& GetSource() const { return source_; }
  SourceRecord& SetSource(std::any source) { source_ = std::move(source); return *this; }
  bool GetFlag() const { return flag_; }
  SourceRecord& SetFlag(bool flag) { flag_ = flag; return *this; }

 private:
  int kind_ = 0;
  uint8_t playerIndex_ = kNoPlayer;
  std::any source_;
  bool flag_ = false;
};

/// Alive counts of the local team and the other side; the listener hears only real changes.
class TeamCounts {
 public:
  using Listener = std::function<void(int own, int other)>;

  TeamCounts();
  TeamCounts(const TeamCounts&) = delete;
  TeamCounts& operator=(const TeamCounts&) = delete;

  render::ObservableValue<render::IntPair>& GetCounts() { return counts_; }
  const render::IntPair& Get() const { return counts_.Get(); }
  void SetListener(Listener listener) { listener_ = std::move(listener); }

 private:
  void OnCountsChanged(const render::IntPair& pair);
  render::ObservableValue<render::IntPair> counts_;
  Listener listener_;
};

/// Handed to the main game module at battle start.
class BattleStartRecord {
 public:
  BattleStartRecord(int valueA, int valueB, std::shared_ptr<const void> startMessage)
      : valueA_(valueA), valueB_(valueB), startMessage_(std::move(startMessage)) {}
  int GetValueA() const { return valueA_; }
  int GetValueB() const { return valueB_; }
  const std::shared_ptr<const void>& GetStartMessage() const { return startMessage_; }

 private:
  int valueA_;
  int valueB_;
  std::shared_ptr<const void> startMessage_;
};

struct FlagPair {
  int32_t value = 0;
  bool first = true;
  bool second = true;
};

struct SmallMap {
  SmallMap() { map.reserve(10); }
  std::unordered_map<int, std::any> map;
};

/// The functions every context shares, made once per process.
class ContextFunctions {
 public:
  static const ContextFunctions& Get();
  std::function<int64_t(int64_t)> identity;
  std::function<int(const std::any&)> zero;
  static constexpr const char* kFirstLayout = "LayoutA";
  static constexpr const char* kSecondLayout = "LayoutB";
  /// Lays out a pooled item: mode 2 shows its first layout child and hides the second, any other the reverse.
  std::function<void(const engine::Ref<engine::Transform>& item)> layoutItem;

 private:
  ContextFunctions();
};

class BattleContext {
 public:
  using HelperFactory = std::function<std::shared_ptr<void>()>;
  enum Helper { kLocalControl, kGameplay, kPhysicsObjects, kPhysicsObjectsB, kHelperCount };

  /// Installed by the layers that own the helpers and the planar world; a missing one gives none.
  static void SetHelperFactory(Helper which, HelperFactory factory);
  static void SetPlanarWorldBuilder(HelperFactory builder);

  BattleContext();
  /// The battle's teardown: every server override of config rows and settings ends with it.
  ~BattleContext();
  BattleContext(const BattleContext&) = delete;
  BattleContext& operator=(const BattleContext&) = delete;

  void CreatePlanarWorld();
  const std::shared_ptr<void>& GetPlanarWorld() const { return planarWorld_; }
  const std::shared_ptr<void>& GetHelper(Helper which) const { return helpers_[which]; }

  void SetSource(int kind, uint8_t playerIndex, std::any source, bool flag);
  const SourceRecord& GetSourceRecord() const { return sourceRecord_; }

  /// Recounts the living characters of both sides, leaving out the player the
  /// message names; a side with none leaves the previous counts.
  void UpdateTeamCounts(uint8_t playerNumber);
  TeamCounts& GetTeamCounts() { return teamCounts_; }

  Registry<uint64_t, IBattleCharacter*>& GetCharacters() { return characters_; }
  IdIndexMap& GetIdIndexMap() { return idIndexMap_; }
  Registry<uint64_t, std::any>& GetEntities() { return entities_; }
  Registry<uint64_t, std::any>& GetByKey() { return byKey_; }
  /// The agents of the battle's players by player id.
  std::map<int, IBattleAgent*>& GetPlayers() { return players_; }
  IBattleAgent* GetLocalAgent() const { return localAgent_; }
  void SetLocalAgent(IBattleAgent* agent) { localAgent_ = agent; }

  /// The entities of the battle's scene objects by key. Find gives the
  /// invalid entity when the key is not registered; Remove gives back what it
  /// removed; Add registers the entity of an entity behaviour again.
  ecs::EntityId FindPartEntity(const ecs::IdIndexPair& key) const;
  ecs::EntityId RemovePartEntity(const ecs::IdIndexPair& key);
  void AddPartEntity(const ecs::IdIndexPair& key, const engine::Ref<ecs::EntityBehaviour>& behaviour);
  void AddPartEntity(const ecs::IdIndexPair& key, ecs::EntityId entity);

  /// Battle systems by type: a duplicate type or a null system is logged and refused.
  bool AddSystem(std::type_index type, std::shared_ptr<void> system);
  /// False, with an error line, when the type has no system.
  bool RemoveSystem(std::type_index type);
  std::shared_ptr<void> GetSystem(std::type_index type) const;

  /// Listeners of the battle's notices (with a second object from the raiser).
  using NoticeListener = std::function<void(const BattleNotice&, const std::any&)>;
  int AddNoticeListener(NoticeListener listener);
  void RemoveNoticeListener(int token);
  void RaiseNotice(const BattleNotice& notice, const std::any& second = {});

  /// The characters' summaries, set at battle start.
  void SetSummaries(std::vector<std::shared_ptr<CharacterSummary>> summaries) { summaries_ = std::move(summaries); }
  const std::vector<std::shared_ptr<CharacterSummary>>& GetSummaries() const { return summaries_; }

  const std::string& GetText() const { return text_; }
  int GetSelected() const { return selected_; }

 private:
  std::unordered_map<uint64_t, std::any> map1_;
  Registry<uint64_t, IBattleCharacter*> characters_{0};
  IdIndexMap idIndexMap_;
  std::unordered_map<uint64_t, std::any> map2_;
  std::unordered_map<uint64_t, std::any> map3_;
  Registry<uint64_t, std::any> entities_{128};
  std::unordered_map<uint64_t, std::any> byReference_;
  std::string text_;
  int selected_ = -1;
  std::unordered_map<uint64_t, std::any> large_;
  Registry<uint64_t, std::any> byKey_{128};
  std::vector<std::any> list_;
  std::unordered_map<uint64_t, std::any> map4_;
  std::map<int, IBattleAgent*> players_;
  IBattleAgent* localAgent_ = nullptr;
  std::map<ecs::IdIndexPair, ecs::EntityId> partEntities_;
  std::shared_ptr<void> helpers_[kHelperCount];
  std::shared_ptr<void> planarWorld_;
  SourceRecord sourceRecord_;
  TeamCounts teamCounts_;
  std::map<std::type_index, std::shared_ptr<void>> systems_;
  std::map<int, NoticeListener> noticeListeners_;
  int nextNoticeToken_ = 1;
  std::vector<std::shared_ptr<CharacterSummary>> summaries_;
};

}  // namespace kestrel::battle
