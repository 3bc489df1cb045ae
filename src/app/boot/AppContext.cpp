/*
 * Runs the application's life from launch to release. Init loads the settings, builds the
 * persistent root and boots the scripts; PostStart, which is bound for the scripts, makes the
 * persistent prefabs and switches to the lobby with BindScripts to follow. Update drives the
 * script tick, the event queue and the delayed calls. Battle reports arrive through callbacks set
 * in Init and update the teams, views and session flag. Leaving a session closes views, battle and
 * channel, while Release drops callbacks and references so that a later Init in the same process
 * starts over.
 */
#include "app/boot/AppContext.h"

#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppBinding.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/ViewIdTable.h"
#include "app/boot/MusicState.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/BattleLinkAsset.h"
#include "app/boot/ScriptCipherSettings.h"
#include "app/boot/ScriptEvents.h"
#include "app/resources/ResourceManager.h"
#include "battle/BattleContext.h"
#include "battle/BattleReactions.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/session/ActiveBattle.h"
#include "session/ServerStatusManager.h"
#include "battle/DelayedCall.h"
#include "core/AppEventQueue.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/GameObjectUtil.h"
#include "core/Log.h"
#include "core/VoiceMemberTable.h"
#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/Screen.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "render/CoroutineRunner.h"
#include "render/culling/VisibilityProbe.h"
#include "render/quality/QualityManager.h"
#include "net/crypto/Cipher.h"
#include "script/LuaCallbacks.h"
#include "script/LuaError.h"
#include "script/LuaHost.h"
#include "script/LuaRefs.h"
#include "session/DataRegistry.h"
#include "session/SessionManagers.h"
#include "ui/ViewCommands.h"
#include "ui/ViewManager.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"
#include "util/VisibilityCullingManager.h"
#include "world/GameMain.h"
#include "world/RuntimeOptions.h"

namespace kestrel::app {

namespace {

// Until the start-up installs the voice chat controller, voice events change nothing.
class NoVoicePort final : public IVoiceChatPort {
 public:
  void StartVoiceSession() override {}
  void SetSpeakerOn(bool) override {}
  void SetMicOn(bool) override {}
  void SetPlayerMuted(int64_t, bool) override {}
  void ResetVoiceSession() override {}
  void PauseSpeaker() override {}
  void PauseMic() override {}
  void ResumeSpeaker() override {}
  void ResumeMic() override {}
  void ReapplyStoredToggles() override {}
};

// The port is a borrowed pointer: the context never deletes it, so the owner must keep it alive
// while it is installed.
IVoiceChatPort*& InstalledVoicePort() {
  static IVoiceChatPort* port = nullptr;
  return port;
}

IVoiceChatPort& VoicePort() {
  static NoVoicePort none;
  IVoiceChatPort* installed = InstalledVoicePort();
  return installed ? *installed : none;
}

std::function<uint32_t()>& LocalPlayerId() {
  static std::function<uint32_t()> source;
  return source;
}

engine::Ref<engine::GameObject> Instantiate(const engine::Ref<engine::Object>& asset) {
  // A null asset and an asset of another type both fail the cast and give null, so callers test
  // the result once.
  if (auto* go = dynamic_cast<engine::GameObject*>(asset.get())) {
    return engine::Object::Instantiate(engine::Ref<engine::GameObject>(go));
  }
  return nullptr;
}

/// A persistent prefab through the resource manager (held for the whole run).
engine::Ref<engine::GameObject> InstantiatePersistent(const char* path) {
  return Instantiate(ResourceManager::GetInstance().Load(path, AssetType::GameObjectType()));
}

/// A prefab of the built-in resources.
engine::Ref<engine::GameObject> InstantiateBuiltin(const char* path) {
  return Instantiate(engine::Resources::Load<engine::GameObject>(path));
}

void MakePersistent(const engine::Ref<engine::GameObject>& go) {
  engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(go.get()));
}


/// The class bound to a view id, or none.
std::optional<std::type_index> ViewOf(int id) { return ui::ViewTypeMap::GetType(id); }

// Folds a reference that points at nothing into a null pointer, so callers have one test for a
// missing script function.
std::shared_ptr<script::LuaFunctionRef> Live(std::shared_ptr<script::LuaFunctionRef> fn) {
  return fn && !fn->IsNull() ? fn : nullptr;
}
std::shared_ptr<script::LuaTableRef> Live(std::shared_ptr<script::LuaTableRef> table) {
  return table && !table->IsNull() ? table : nullptr;
}

}  // namespace

AppContext::AppContext()
    : voiceMembers_(std::make_unique<VoiceMemberTable>()),
      teamRegistry_(std::make_shared<util::TeamRegistry>()),
      delayedTick_(&battle::DelayedCall::Tick) {}

void AppContext::SetVoicePort(IVoiceChatPort* port) { InstalledVoicePort() = port; }
void AppContext::SetLocalPlayerIdSource(std::function<uint32_t()> source) { LocalPlayerId() = std::move(source); }
AppContext::~AppContext() = default;

int AppContext::DetailLevel() { return world::RuntimeOptions::Level(); }

engine::EnumeratorPtr AppContext::Init() { return InitRoutine().Share(); }

// Everything runs before the one yield, so the first step does the whole start-up. A missing
// settings asset throws before the root is made.
engine::Routine AppContext::InitRoutine() {
  AppBinding::Register();
  engine::Screen::SetSleepTimeout(engine::Screen::NeverSleep);
  ViewIdTable::Install();
  ui::ViewCommands::SetTarget(std::make_shared<ui::ViewCommandTarget>(&ui::ViewManager::GetInstance()));
  settings_ = engine::Resources::Load<ClientSettings>(ClientSettings::kResourcePath);
  if (!settings_) throw std::runtime_error(std::string("application context: the client settings asset '") +
                                           ClientSettings::kResourcePath + "' is missing");
  // Before any script file is read.
  ScriptCipherSettings::Apply();
  BattleLinkAsset::Apply();
  net::crypto::CipherFacade::Init(settings_->CipherMode);
  sharedObject_ = settings_->SharedObject.empty() ? nullptr : engine::Resources::Load(settings_->SharedObject);

  root_ = engine::GameObject::Create(kRootName);
  MakePersistent(root_);
  GameObjectUtil::GetOrAddComponent<RootMarker>(root_);
  root_->AddComponent<util::VisibilityCullingManager>();
  // Plain objects' coroutines (resource holder queues) run on the persistent root.
  root_->AddComponent<render::CoroutineRunner>();
  root_->AddComponent<ErrorReporter>();
  root_->AddComponent<ScriptEvents>();
  root_->AddComponent<ScriptNotifier>();

  // VoicePort() is resolved once, here: a port installed later does not reach this queue. The
  // player id source is asked on each call instead, and gives 0 while none is set.
  eventQueue_ = std::make_unique<AppEventQueue>(VoicePort(), [] { return LocalPlayerId() ? LocalPlayerId()() : 0u; });
  // The callbacks capture this, so Release has to clear them before the context can go away.
  battle::BattleReactions::Install({
      [this](const battle::LocalPlayerKilledReport& r) { OnLocalPlayerKilled(r); },
      [this](const battle::LocalPlayerEventReport& r) { OnLocalPlayerEvent(r); },
      [this](const battle::BattleEnteredReport& r) { OnBattleEntered(r); },
  });
  // Comes last, because the scripts get this context and may use what was set up above.
  BootScripts();
  co_yield nullptr;
}

void AppContext::BootScripts() {
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.DoString(kBootChunk, kChunkName);
  // The boot chunk runs first so that the init function can be found; init gets the context and is
  // let go, as it is called once.
  if (std::shared_ptr<script::LuaFunctionRef> init = Live(host.GetFunction(kInitFunction))) {
    init->Call({AppBinding::ContextValue(*this)});
    init->Dispose();
  }
  host.DoString(kMainChunk, kChunkName);
  // Looked up after the main chunk so a tick defined there is found. Without one, Update skips the
  // script tick.
  scriptTick_ = Live(host.GetFunction(kTickFunction));
}

void AppContext::Release() {
  // DestroyImmediate takes the root and its components down now and not at the end of the frame,
  // before the references below are dropped.
  if (root_) engine::Object::DestroyImmediate(engine::Ref<engine::Object>(root_.get()));
  root_ = nullptr;
  scriptTick_ = nullptr;
  netHandler_ = nullptr;
  eventQueue_.reset();
  scriptsBound_ = false;
  scenesReady_ = 0;
  // The persistent objects die with the scenes: the next launch in this process makes its own,
  // and the music forgets the emitter and script handlers of this one.
  prefabsCreated_ = false;
  MusicState::Reset();
  battle::BattleReactions::Install({});
  // From here events no longer look for script functions; BindScripts installs the senders again.
  ScriptEvents::SetSender(nullptr);
  ScriptNotifier::SetSender(nullptr);
  ScriptNotifier::SetInvokeTarget(nullptr);
}

void AppContext::Update() {
  // The script tick and the delayed calls have a catch each, so a failing one is logged and the
  // rest of the update still runs.
  if (scriptTick_) {
    try {
      scriptTick_->Call({});
    } catch (const std::exception& e) {
      Log::ErrorConcat(kTickErrorLabel, e.what());
    }
  }
  if (eventQueue_) eventQueue_->Dispatcher().Update();
  if (delayedTick_) {
    try {
      delayedTick_();
    } catch (const std::exception& e) {
      Log::ErrorConcat(kDelayedErrorLabel, e.what());
    }
  }
}

engine::Ref<ClientSettings> AppContext::GetSettings() {
  // Loads on demand, so it works before Init, and returns null where InitRoutine throws; callers
  // have to test it.
  if (!settings_) settings_ = engine::Resources::Load<ClientSettings>(ClientSettings::kResourcePath);
  return settings_;
}

int AppContext::GetTeamCount() const { return teamRegistry_->GetCount(); }

void AppContext::LoadSettings() {
  render::QualityManager& quality = render::QualityManager::GetInstance();
  auto store = std::make_shared<util::SettingsStore>();
  settingsStore_ = store;
  // Takes the frame rate in force before the quality option is set, since that call changes it.
  store->Load(quality.GetTargetFrameRate());
  // The option sets its own frame rate; the player's stored rate wins.
  quality.SetQualityOption(quality.GetSavedQualityOption());
  quality.SetTargetFrameRate(store->Record().general.frameRate);
}

void AppContext::PostStart() {
  engine::Debug::SetFilterLogType(engine::LogType::Error);
  engine::Ref<ClientSettings> settings = GetSettings();
  // A negative level means no override and leaves the level in force.
  if (settings && settings->DetailLevel >= 0) {
    world::RuntimeOptions::SetLevel(settings->DetailLevel);
    render::VisibilityProbe::Level = settings->DetailLevel;  // the graphics level culling and walls compare
  }
  // Scripts may call PostStart again; the flag keeps the persistent objects from being made twice.
  if (!prefabsCreated_) CreatePersistentPrefabs();
  if (settings && settings->DebugPanel) {
    if (engine::Ref<engine::GameObject> panel = InstantiateBuiltin(kDebugPanelPath)) {
      panel->SetName(kDebugPanelPath);
      // Like the root it shares the marker with, it outlives the switch to the lobby just below.
      MakePersistent(panel);
      GameObjectUtil::GetOrAddComponent<RootMarker>(panel);
    }
  }
  SceneFlow::GetInstance().SwitchTo(SceneFlow::kLobby, [this] { OnSceneReady(); });
}

void AppContext::CreatePersistentPrefabs() {
  if (engine::Ref<engine::GameObject> a = InstantiatePersistent(kPersistentPrefabA)) {
    a->SetName(kPersistentNameA);
    MakePersistent(a);
  }
  if (engine::Ref<engine::GameObject> b = InstantiatePersistent(kPersistentPrefabB)) {
    b->SetName(kPersistentNameB);
    MusicState::Init(b);
    MusicState::PostSoundEvent(MusicState::kStartEvent);
    MakePersistent(b);
  }
  // Set even when a prefab was missing, so a failed load is not tried again before Release.
  prefabsCreated_ = true;
}

void AppContext::OnSceneReady() {
  ++scenesReady_;
  BindScripts();
  // The sound start-up: the saved volumes (defaults before a settings store
  // exists) and the settings' sound byte.
  std::vector<float> volumes = settingsStore_ ? settingsStore_->Record().audio.volumes : util::AudioSettings{}.volumes;
  engine::Ref<ClientSettings> settings = GetSettings();
  session::SoundSettingsManager::GetInstance().Init(std::move(volumes), settings ? settings->SoundByte : 0);
}

void AppContext::BindScripts() {
  script::LuaHost& host = script::LuaHost::GetInstance();
  // Runs first, since the tables and functions looked up below may come from this chunk. Running
  // again on a later scene replaces the references of the earlier one.
  host.DoString(kBindChunk, kChunkName);
  std::shared_ptr<script::LuaTableRef> net = Live(host.GetTable(kNetTable));
  netHandler_ = net ? Live(net->GetFunction(kNetFunction)) : nullptr;
  GameApp& app = GameApp::GetInstance();
  net::NetworkManager::GetInstance().SetScriptHandler(netHandler_);
  app.scriptValue = netHandler_;
  app.scriptTableA = Live(host.GetTable(kAppTables[0]));
  app.scriptTableB = Live(host.GetTable(kAppTables[1]));
  app.scriptTableC = Live(host.GetTable(kAppTables[2]));
  app.SetScriptFunction(Live(host.GetFunction(script::LuaCallbacks::kFunctionNames[0])));
  script::LuaCallbacks::Init();
  AppBinding::InstallEventSenders();
  // The function taken from the table has a reference of its own, so the table can be let go.
  if (net) net->Dispose();
  scriptsBound_ = true;
}

void AppContext::ResetSessionState() {
  script::LuaHost::GetInstance().DoString(kResetChunk, kChunkName);
  session::PlayerData::GetInstance().Reset();
  // The two session managers and the match's battle-side data go first, once each (a name is kept once).
  session::SessionResetSteps::Add("session flag", [] { session::SessionFlagManager::GetInstance().Reset(); });
  session::SessionResetSteps::Add("battle entry", [] { session::BattleEntryStore::GetInstance().Reset(); });
  session::SessionResetSteps::Add("current match", [] { battle::CurrentObjectHolder::GetInstance().Reset(); });
  // The registry is cleared after the steps have run, so a step can still read from it.
  session::SessionResetSteps::RunAll();
  session::DataRegistry::GetInstance().Clear();
  Log::Notice("session state reset: the player data, " + std::to_string(session::SessionResetSteps::Count()) +
              " session managers and the data registry");
}

void AppContext::CleanupScene() {
  LeaveSession();
  // Comes after the views are closed and the battle ended, because assets still referenced by them
  // would not count as unused.
  engine::Resources::UnloadUnusedAssets();
}

void AppContext::LeaveSession() {
  // Every view but the kept one; the filter is made once.
  static const ui::ViewManager::ViewPredicate notKept = [](ui::BaseView& view) {
    // typeid on the reference gives the view's actual class, not BaseView, so its id can be
    // compared with the kept one.
    return ui::ViewTypeMap::GetId(typeid(view)) != ui::ViewCommands::kKeptView;
  };
  ui::ViewManager::GetInstance().CloseAll(notKept);
  EventMessenger::Broadcast(EventIds::At(28), true);
  GameFlow::GetInstance().SetReconnectCount(0);
  // The battle ends before its channel is closed.
  EndBattle();
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  if (holder.IsBattleChannelConnected()) holder.CloseChannel(net::ConnectionHolder::BattleChannel);
}

void AppContext::EndBattle() {
  world::GameMain::GetInstance().EndBattle();
  teamRegistry_->ClearHolders();
}

void AppContext::ResetBattle() {
  CleanupScene();
  // Goes further than EndBattle, which CleanupScene has run already and which clears just the
  // registry's holders.
  teamRegistry_->Reset();
}

void AppContext::OnLocalPlayerKilled(const battle::LocalPlayerKilledReport& report) {
  // The session step comes before the view refresh, so the refresh can show what it changed. An
  // unset step is skipped.
  if (battleSteps_.sessionLocalPlayerKilled) battleSteps_.sessionLocalPlayerKilled(report.message);
  if (battleSteps_.refreshBattleView) battleSteps_.refreshBattleView();
  session::SessionFlagManager::GetInstance().SetFlag(1);
  teamRegistry_->CountRoundResult(report.ownSideScores);
  session::SoundSettingsManager::GetInstance().Refresh();
}

void AppContext::OnBattleEnd(const std::shared_ptr<const net::IBattleMessage>& message) {
  // Hands a plain pointer to the step; the registry below takes the shared pointer, so it can hold
  // on to the message after this call.
  if (battleSteps_.sessionLocalPlayerKilled) battleSteps_.sessionLocalPlayerKilled(message.get());
  if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->ResetBattleState();
  session::ServerStatusManager::GetInstance().SetStatusReset(true);
  teamRegistry_->SetLastBattleMessage(message);
  session::SessionFlagManager::GetInstance().SetFlag(1);
}

void AppContext::OnLocalPlayerEvent(const battle::LocalPlayerEventReport& report) {
  // Reports that come in outside the battle state are dropped whole, before any step runs.
  if (GameApp::GetInstance().GetFlowState() != kBattleFlowState) return;
  if (battleSteps_.sessionPlayerEvent) battleSteps_.sessionPlayerEvent(report.message);
  if (battleSteps_.refreshBattleView) battleSteps_.refreshBattleView();
  if (battleSteps_.secondHelperPlayer) battleSteps_.secondHelperPlayer(report.playerIndex);
}

void AppContext::OnBattleEntered(const battle::BattleEnteredReport& report) {
  // Stored ahead of the flow check, so the data is kept even when this returns early.
  session::BattleEntryStore::GetInstance().Store(report.battleData);
  ui::ViewManager& views = ui::ViewManager::GetInstance();
  if (auto notice = ViewOf(kEntryNoticeView)) views.SendToView(*notice, true, ui::ViewArgs{0});
  session::SessionFlagManager::GetInstance().SetFlag(1);
  const std::string& flow = GameApp::GetInstance().GetFlowState();
  // Outside the battle state the teams and the entry views are left alone: an optional gate can
  // stop the entry, a shown dialog is hidden, and then the request goes out.
  if (flow != kBattleFlowState) {
    GameFlow& gameFlow = GameFlow::GetInstance();
    bool proceed = entryFlow_.mayProceed ? entryFlow_.mayProceed() : true;
    if (!proceed) return;
    // An unset hook falls back to the game flow's own answer; the gate above defaults to yes.
    bool dialogUp = entryFlow_.dialogUp ? entryFlow_.dialogUp() : gameFlow.IsDialogShown();
    if (dialogUp) {
      gameFlow.HideFixedView();
      if (flow == kRoomFlowState && entryFlow_.roomStep) entryFlow_.roomStep();
    }
    net::NetSend::Send(kBattleEnteredRequest, nullptr, true);
    return;
  }
  if (battleSteps_.sessionBattleData) battleSteps_.sessionBattleData(report.battleData);
  std::vector<util::StartSlot> first;
  std::vector<util::StartSlot> second;
  for (const auto& [id, slot] : report.firstSide) first.push_back({id, slot});
  for (const auto& [id, slot] : report.secondSide) second.push_back({id, slot});
  BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
  // Without session info the team id falls back to 0.
  teamRegistry_->FillOwnFromBattleStart(info ? info->GetTeamId() : 0, first, second);
  // The old view is hidden before the new one is opened; an id with no class bound to it is
  // skipped.
  if (auto hidden = ViewOf(kEntryHiddenView)) views.Hide(*hidden, true);
  if (auto opened = ViewOf(kEntryOpenedView)) views.Open(*opened, kEntryOpenLayer, 1, report.battleData);
}

}  // namespace kestrel::app
