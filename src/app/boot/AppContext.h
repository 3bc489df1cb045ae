#pragma once
// Module 701. The application context: keeps the screen awake, installs the
// target of the view commands, loads the client settings asset, sets the script
// cipher from it before any script file is read, creates the persistent root
// object with its five service components and the central event queue, and
// runs the boot scripts. PostStart (after every module has initialised)
// creates the persistent prefabs and moves the scene flow to the lobby; once
// the lobby is entered the scripts are bound to the game. Each frame it calls
// the scripts' tick function, the event queue and the delayed-call tick; an
// exception in the tick or the delayed calls is logged and the frame goes on.
//
// It owns the local settings store and the two-team registry, cleans up on
// scene changes, resets the session state on a restart, and carries the
// application's reactions to three battle messages (battle::BattleReactions).
//
// Boot order, fixed: boot chunk, the init function called with the context,
// main chunk, keep the tick function. Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/boot/ClientSettings.h"
#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"

namespace kestrel {
class AppEventQueue;
class IVoiceChatPort;
class VoiceMemberTable;
}
namespace kestrel::battle {
struct LocalPlayerKilledReport;
struct LocalPlayerEventReport;
struct BattleEnteredReport;
}  // namespace kestrel::battle
namespace kestrel::net {
class IBattleMessage;
}
namespace kestrel::script {
class LuaFunctionRef;
class LuaTableRef;
}  // namespace kestrel::script
namespace kestrel::util {
class SettingsStore;
class TeamRegistry;
}  // namespace kestrel::util

namespace kestrel::app {

/// Marks the persistent root object and the debug panel.
class RootMarker final : public engine::Behaviour {};

class AppContext final : public Singleton<AppContext>, public ModuleBase {
 public:
  static constexpr int kModuleId = 701;

  // Names shared with the scripts.
  static constexpr const char* kChunkName = "boot";
  static constexpr const char* kBootChunk = "require('Boot')";
  static constexpr const char* kMainChunk = "require('Main')";
  static constexpr const char* kBindChunk = "require('Bind')";
  static constexpr const char* kResetChunk = "if ResetSession then ResetSession() end";
  static constexpr const char* kInitFunction = "BootInit";
  static constexpr const char* kTickFunction = "Tick";
  static constexpr const char* kNetTable = "NetHandler";
  static constexpr const char* kNetFunction = "OnMessage";
  /// The three script tables GameApp keeps.
  static constexpr const char* kAppTables[3] = {"AppTableA", "AppTableB", "AppTableC"};

  static constexpr const char* kRootName = "AppContextRoot";
  static constexpr const char* kPersistentPrefabA = "prefabs/PersistentA";
  static constexpr const char* kPersistentPrefabB = "prefabs/PersistentB";
  static constexpr const char* kPersistentNameA = "PersistentA";
  static constexpr const char* kPersistentNameB = "PersistentB";
  static constexpr const char* kDebugPanelPath = "prefabs/DebugPanel";
  static constexpr const char* kTickErrorLabel = "script tick failed: ";
  static constexpr const char* kDelayedErrorLabel = "delayed call failed: ";

  /// The flow states the battle reactions compare with.
  static constexpr const char* kBattleFlowState = "Battle";
  static constexpr const char* kRoomFlowState = "Room";
  /// View ids of the battle-entered reaction: the view told (0), the view
  /// hidden and the view opened on layer 5 with the battle data: the scene
  /// picture, which shows while the battle starts (the round result view
  /// takes a round's record, not the battle data).
  static constexpr int kEntryNoticeView = 44;
  static constexpr int kEntryHiddenView = 14;
  static constexpr int kEntryOpenedView = 30;
  static constexpr int kEntryOpenLayer = 5;
  /// The lobby request sent once a battle is entered outside the battle flow.
  static constexpr int kBattleEnteredRequest = 418;

  /// The battle layer's part of the battle reactions and of EndBattle; empty
  /// steps are skipped until that layer installs them.
  struct BattleSteps {
    std::function<void(const net::IBattleMessage*)> sessionLocalPlayerKilled;
    std::function<void(const net::IBattleMessage*)> sessionPlayerEvent;
    std::function<void(const std::any& battleData)> sessionBattleData;
    std::function<void()> refreshBattleView;
    std::function<void(int playerIndex)> secondHelperPlayer;
  };
  /// The game flow's part of the battle-entered reaction outside the battle
  /// flow: go on only when `mayProceed`, hide the connection dialog when
  /// `dialogUp`, and take `roomStep` in the room flow. Defaults: proceed;
  /// the game flow's dialog flag; no room step.
  struct EntryFlow {
    std::function<bool()> mayProceed;
    std::function<bool()> dialogUp;
    std::function<void()> roomStep;
  };

  engine::EnumeratorPtr Init() override;
  /// Destroys the root object at once and drops the tick function.
  void Release() override;
  void Update() override;

  void PostStart();
  void OnSceneReady();
  void BootScripts();
  void BindScripts();

  /// Creates the settings store, loads it from its file and applies the saved
  /// quality option and the stored frame rate.
  void LoadSettings();
  /// The same step under the name the game app's reset uses.
  void LoadLocalSettings() { LoadSettings(); }
  /// The reset chunk, then the player data, the session managers' reset
  /// steps and the data registry, in that order.
  void ResetSessionState();

  /// Closes every view but view 28, tells the scene reset, clears the
  /// reconnect count, ends the battle and closes the battle channel when it
  /// is there.
  void LeaveSession();
  /// LeaveSession, then the unused assets are unloaded.
  void CleanupScene();
  /// The battle ends and the team registry drops its two held messages.
  void EndBattle();
  /// CleanupScene, then the team registry starts over.
  void ResetBattle();

  void OnLocalPlayerKilled(const battle::LocalPlayerKilledReport& report);
  /// The battle's end: the session's end-of-battle replay, the context's
  /// battle state reset, the status reset switch on, the message kept by the
  /// team registry, the session flag set.
  void OnBattleEnd(const std::shared_ptr<const net::IBattleMessage>& message);
  void OnLocalPlayerEvent(const battle::LocalPlayerEventReport& report);
  void OnBattleEntered(const battle::BattleEnteredReport& report);

  /// The asset while alive; reloaded from its resource path once unloaded.
  engine::Ref<ClientSettings> GetSettings();
  void SetSettings(engine::Ref<ClientSettings> settings) { settings_ = std::move(settings); }
  engine::Ref<engine::Object> GetSharedObject() const { return sharedObject_; }
  void SetSharedObject(engine::Ref<engine::Object> object) { sharedObject_ = std::move(object); }
  AppEventQueue* GetEventQueue() const { return eventQueue_.get(); }
  util::TeamRegistry& GetTeamRegistry() { return *teamRegistry_; }
  /// Entries of the team registry.
  int GetTeamCount() const;
  /// Null until LoadSettings runs.
  util::SettingsStore* GetSettingsStore() const { return settingsStore_.get(); }
  void SetSettingsStore(std::shared_ptr<util::SettingsStore> store) { settingsStore_ = std::move(store); }
  /// The voice flags of the current room's players (the room data's table).
  VoiceMemberTable& VoiceMembers() { return *voiceMembers_; }
  /// The voice chat controller the event queue drives (installed at start-up;
  /// until then the queue's voice events change nothing), and where the
  /// signed-in player's id comes from. Both are read when Init makes the queue.
  static void SetVoicePort(IVoiceChatPort* port);
  static void SetLocalPlayerIdSource(std::function<uint32_t()> source);
  engine::Ref<engine::GameObject> root() const { return root_; }
  bool prefabsCreated() const { return prefabsCreated_; }
  /// The scripts' network message handler, once bound.
  const std::shared_ptr<script::LuaFunctionRef>& NetworkHandler() const { return netHandler_; }
  bool ScriptsBound() const { return scriptsBound_; }
  /// How many times OnSceneReady ran since Init (diagnostics and the host's progress).
  int ScenesReady() const { return scenesReady_; }

  /// The delayed calls' per-frame tick; the battle layer's delayed calls unless replaced.
  void SetDelayedCallTick(std::function<void()> tick) { delayedTick_ = std::move(tick); }
  void SetBattleSteps(BattleSteps steps) { battleSteps_ = std::move(steps); }
  void SetEntryFlow(EntryFlow flow) { entryFlow_ = std::move(flow); }
  /// The process-wide detail level (world::RuntimeOptions), copied from the settings when 0 or more.
  static int DetailLevel();

 private:
  friend class Singleton<AppContext>;
  AppContext();
  ~AppContext();
  engine::Routine InitRoutine();
  void CreatePersistentPrefabs();

  std::shared_ptr<script::LuaFunctionRef> scriptTick_;
  std::unique_ptr<AppEventQueue> eventQueue_;
  engine::Ref<engine::Object> sharedObject_;
  std::unique_ptr<VoiceMemberTable> voiceMembers_;
  engine::Ref<ClientSettings> settings_;
  std::shared_ptr<util::TeamRegistry> teamRegistry_;
  std::shared_ptr<util::SettingsStore> settingsStore_;
  engine::Ref<engine::GameObject> root_;
  bool prefabsCreated_ = false;
  std::shared_ptr<script::LuaFunctionRef> netHandler_;
  std::function<void()> delayedTick_;
  BattleSteps battleSteps_;
  EntryFlow entryFlow_;
  bool scriptsBound_ = false;
  int scenesReady_ = 0;
};

}  // namespace kestrel::app
