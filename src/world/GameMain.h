#pragma once
// Module 500. The main game module: starts, drives and ends the battle session
// and its context with the battle's position markers, and keeps the last match
// result and its showcase entries.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "battle/ObjectAttributeTable.h"
#include "battle/context/BattleObjects.h"
#include "battle/session/ActiveBattle.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "core/StepSequence.h"
#include "net/battle/messages/messages_world.gen.h"
#include "render/PlayerTable.h"
#include "world/ShowcaseEntry.h"
#include "world/game/BattleLoadSequence.h"
#include "world/game/PositionMarkers.h"
#include "world/game/SlotOwnerMap.h"

namespace kestrel::battle {
class BattleSession;
class ParticipantInfo;
struct PlayerEntry;
}
namespace kestrel::net {
class LobbyRecord111;
}

namespace kestrel::world {

/// What the match flow's battle-start handler keeps for the battle: the
/// start header and the battle start message.
struct BattleStartData {
  std::shared_ptr<void> header;
  net::BattleMessage1006Fields info;
};

/// A named area of the level (the area components add themselves to the main game).
class IAreaVolume {
 public:
  virtual ~IAreaVolume() = default;
  virtual bool ContainsPoint(engine::Vector3 point) const = 0;
  /// The area's row of the map area table.
  virtual int32_t GetAreaRowId() const = 0;
  /// The ConfigTable53 row of the area's name (the area row by default).
  virtual int32_t GetNameRowId() const { return GetAreaRowId(); }
};

class GameMain final : public Singleton<GameMain>, public ModuleBase {
 public:
  static constexpr int kModuleId = 500;
  /// The global shader keyword of the result presentation.
  static constexpr const char* kResultKeyword = "RESULT_SCENE";
  /// The battle's views closed together, in this order.
  static constexpr int kBattleViews[] = {41, 44, 46, 8, 47};
  static constexpr int kBattleChannel = 2;

  /// What the module asks of the game flow.
  struct FlowHooks {
    std::function<void(int value)> battleStarting;
    std::function<void()> notifyState;
  };
  static void SetFlowHooks(FlowHooks hooks);

  /// While set, every animation graph makes its rag-doll node as soon as it builds its graph.
  uint8_t EagerRagdoll = 0;

  void SetLastResult(MatchResult result, std::vector<ShowcaseEntry> entries) {
    lastResult_ = result;
    entries_ = std::move(entries);
  }
  const std::optional<MatchResult>& GetLastResult() const { return lastResult_; }
  std::vector<ShowcaseEntry>& GetShowcaseEntries() { return entries_; }
  /// The battle's markers and the local player's placer; none between battles.
  PositionMarkerRegistry* GetMarkerRegistry() const { return markers_.get(); }
  void SetMarkerRegistry(std::unique_ptr<PositionMarkerRegistry> registry) { markers_ = std::move(registry); }
  PositionMarkerPlacer* GetMarkerPlacer() const { return markerPlacer_.get(); }
  void SetMarkerPlacer(std::unique_ptr<PositionMarkerPlacer> placer) { markerPlacer_ = std::move(placer); }
  // The battle context's registries: each forwarder does nothing (or answers null) without a battle.
  /// Scene props of the level, by prop id.
  void AddTracked(battle::IScenePropKey* prop);
  void RemoveTracked(battle::IScenePropKey* prop);
  /// World objects (thrown objects, scene objects), by packed id.
  void AddObject(battle::IWorldObject* object);
  void RemoveObject(ecs::PackedId id);
  battle::IWorldObject* FindObject(ecs::PackedId id) const;
  /// Objects spawned from characters' items, by packed id.
  void AddKeyed(battle::IItemObject* object);
  void RemoveKeyed(ecs::PackedId id);
  battle::IItemObject* FindKeyed(ecs::PackedId id) const;
  /// Interactions, by their target's packed id.
  void RegisterByKey(battle::IInteraction* interaction);
  void UnregisterKey(ecs::PackedId id);
  void UnregisterByKey(battle::IInteraction* interaction);

  // Switches the battle's presentation reads.
  bool IsSuspended() const { return suspended_; }
  /// While suspended the update does nothing at all.
  void SetSuspended(bool on) { suspended_ = on; }
  bool GetLocalHelpersEnabled() const { return localHelpers_; }
  void SetLocalHelpersEnabled(bool on) { localHelpers_ = on; }
  bool GetDebugSwitch() const { return debugSwitch_; }
  void SetDebugSwitch(bool on) { debugSwitch_ = on; }
  /// Read when a character's animation graph is built (the rig stage); the battle's quality preset sets it.
  bool GetGraphDetailFlag() const { return graphDetail_; }
  void SetGraphDetailFlag(bool on) { graphDetail_ = on; }
  bool GetOptionalVisualsEnabled() const { return optionalVisuals_; }
  void SetOptionalVisualsEnabled(bool on) { optionalVisuals_ = on; }
  /// Written by the session while it loads: whether the start data's optional row exists.
  bool HasExtraConfigRow() const { return extraConfigRow_; }
  void SetHasExtraConfigRow(bool on) { extraConfigRow_ = on; }

  // The battle's lists.
  render::PlayerTable& GetPlayerTable() { return *playerTable_; }
  void SetPlayerTable(std::unique_ptr<render::PlayerTable> table) {
    playerTable_ = table ? std::move(table) : std::make_unique<render::PlayerTable>();
  }
  using Participants = std::shared_ptr<const std::vector<std::shared_ptr<battle::ParticipantInfo>>>;
  const Participants& GetParticipants() const { return participants_; }
  void SetParticipants(Participants list) { participants_ = std::move(list); }
  /// The battle-result message's result, handed over by the session.
  const std::shared_ptr<void>& GetBattleResult() const { return battleResult_; }
  void SetBattleResult(std::shared_ptr<void> result) { battleResult_ = std::move(result); }
  /// The round-end presenter's result object.
  const std::shared_ptr<void>& GetResultSummary() const { return resultSummary_; }
  void SetResultSummary(std::shared_ptr<void> summary) { resultSummary_ = std::move(summary); }
  /// The last result (fields 0 and 1 of the message) and one entry per listed
  /// player uid with an agent, in list order. A uid that is not the local
  /// player's and that the id-index map or the player table does not know is
  /// logged and skipped.
  void BuildResultEntries(const net::LobbyRecord111& message);

  /// Named areas, in the order they were added.
  void AddAreaVolume(IAreaVolume* area);
  void RemoveAreaVolume(IAreaVolume* area);
  /// The name of the first added area containing the point; none when no area does.
  static std::optional<std::string> FindAreaName(engine::Vector3 point);

  /// The context's, else the fallback kept here.
  std::string GetServerAddress() const;
  int32_t GetServerValue() const;
  void SetServerValue(int32_t value);
  using ObjectRef = std::shared_ptr<void>;
  /// The context's collision shapes, which weapon hit checks read; null (logged) without a battle.
  ObjectRef GetContextObject() const;
  /// The context's state flag; false without a context.
  bool IsContextFlagSet() const;
  /// Tears the context down and drops it; nothing else.
  void ReleaseContext();
  static void CloseBattleViews();
  /// Closes the battle channel and tells the game flow.
  static void LeaveBattleChannel();

  // The context's prompt events open and close the prompt views on layer 0.
  void OnPlayerPrompt(bool show, int32_t playerId, const std::shared_ptr<void>& data);
  void OnTimedPlayerPrompt(bool show, int32_t playerId, const std::function<engine::Vector3()>& data, float seconds);
  void OnDeathReplayNotice(bool show, int32_t playerId, int32_t value);
  /// One of the three prompt views.

  /// Item slot owners of the battle, set by the battle's messages; released when the battle ends.
  SlotOwnerMap& GetSlotOwners() { return slotOwners_; }

  /// The running battle's session and context (battle::ActiveBattle holds them).
  battle::BattleSession* GetSession() const { return battle::ActiveBattle::GetSession(); }
  battle::BattleContext* GetBattleContext() const { return battle::ActiveBattle::GetContext(); }

  /// Drops the placer, releases the session, tears the context down, drops
  /// the markers, ends the battle scope the application installed
  /// (SetEndBattleHook: the battle's assets), clears the physics holders,
  /// the player table and the slot owners. Safe without a battle.
  void EndBattle();
  void SetEndBattleHook(std::function<void()> hook) { endBattle_ = std::move(hook); }

  /// Data the battle flow keeps between the lobby and the battle; the status manager clears it back in the lobby.
  void SetHeldData(std::shared_ptr<void> data) { heldData_ = std::move(data); }
  const std::shared_ptr<void>& GetHeldData() const { return heldData_; }

  void SetStartData(std::shared_ptr<const BattleStartData> data) { startData_ = std::move(data); }
  const std::shared_ptr<const BattleStartData>& GetStartData() const { return startData_; }
  /// The battle objects' server attributes; emptied by EndBattle.
  battle::ObjectAttributeTable& GetAttributeTable() { return attributes_; }
  /// The battle begins from the kept start data: the quality module's battle
  /// settings, the previous battle released, a new context set up, the
  /// session of the mode row made, new markers and placer with the marker
  /// settings, and the battle's system group started (updated each frame,
  /// released when the battle ends). False (logged), with no session, without
  /// start data or a battle mode row.
  bool StartBattle();
  /// Starts the battle (StartBattle) and answers its loading: the five
  /// battle steps over the start message, the total weight computed. Null
  /// (logged) when the battle does not start. The owner ticks it until it
  /// answers true; this module keeps the last one begun.
  std::shared_ptr<BattleLoadSequence> BeginBattleLoading();
  const std::shared_ptr<BattleLoadSequence>& GetBattleLoading() const { return battleLoading_; }
  /// Gives the session to the context, which queues its loading into the
  /// sequence and starts it. False (logged) without a battle or start data.
  bool AttachContextLoading(StepSequence& sequence);

  /// Frame hooks: the session's clock, its update and the markers' expiry, the camera step.
  /// Yields once (one frame), then ends.
  engine::EnumeratorPtr Init() override;
  /// Ends a battle still running (EndBattle), so that nothing of it outlives the modules.
  void Release() override;
  void EarlyUpdate() override;
  void Update() override;
  void LateUpdate() override;

  /// Frames between presentation updates; the quality preset sets it.
  int GetPresentationInterval() const { return presentationInterval_; }
  void SetPresentationInterval(int frames) { presentationInterval_ = frames; }
  /// Files the scene props (level components with a scene id) among the battle's scene props as they start.
  static void InstallScenePropHooks();
  /// The visibility culling's battle camera (the battle manager's) and the context's stop flag.
  static void InstallCullingSources();
  /// Points the quality module's hooks at the presentation interval and the graph detail switch.
  static void InstallQualityHooks();

 private:
  friend class Singleton<GameMain>;
  GameMain() = default;
  std::optional<MatchResult> lastResult_;
  std::vector<ShowcaseEntry> entries_;
  std::unique_ptr<PositionMarkerRegistry> markers_;
  std::unique_ptr<PositionMarkerPlacer> markerPlacer_;
  SlotOwnerMap slotOwners_;
  std::function<void()> endBattle_;
  std::shared_ptr<const BattleStartData> startData_;
  battle::ObjectAttributeTable attributes_;
  std::shared_ptr<BattleLoadSequence> battleLoading_;
  std::shared_ptr<void> heldData_;
  bool suspended_ = false;
  bool localHelpers_ = true;
  bool debugSwitch_ = true;
  bool graphDetail_ = true;
  bool optionalVisuals_ = true;
  bool extraConfigRow_ = false;
  std::unique_ptr<render::PlayerTable> playerTable_ = std::make_unique<render::PlayerTable>();
  Participants participants_;
  std::shared_ptr<void> resultSummary_;
  std::shared_ptr<void> battleResult_;
  std::vector<IAreaVolume*> areas_;
  std::string fallbackServerAddress_;
  int32_t fallbackServerValue_ = -1;
  bool battleSystems_ = false;
  int presentationInterval_ = 3;
};

}  // namespace kestrel::world
