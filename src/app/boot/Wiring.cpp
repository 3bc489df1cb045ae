#include "app/resources/ResourceHolder.h"
#include "app/boot/RoomData.h"
#include "app/boot/Wiring.h"

#include <filesystem>
#include <system_error>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppContext.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/DeviceZones.h"
#include "core/AppEventQueue.h"
#include "util/SettingsStore.h"
#include "app/boot/AppPaths.h"
#include "app/boot/ErrorReporter.h"
#include "app/boot/GameScriptApi.h"
#include "app/boot/ScriptGameService.h"
#include "app/session/BattleLogin.h"
#include "app/session/LayoutFiles.h"
#include "app/session/MatchResultHandler.h"
#include "app/session/MatchTeamsFromBattle.h"
#include "app/session/QuickMessageRequest.h"
#include "app/boot/InterfaceBinding.h"
#include "app/session/SessionHooks.h"
#include "app/session/TeamSources.h"
#include "app/boot/MusicState.h"
#include "app/boot/SceneFlow.h"
#include "app/resources/SceneLoader.h"
#include "app/boot/ScriptEvents.h"
#include "app/boot/StartScreen.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/RendererGroup.h"
#include "app/boot/UpdateRecords.h"
#include "app/boot/UpdateState.h"
#include "app/resources/BattleAssets.h"
#include "app/resources/BundleCache.h"
#include "app/resources/ResourceAssetSource.h"
#include "app/resources/ResourceManager.h"
#include "update/UpdateView.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/modes/StandardBattleMode.h"
#include "battle/BattleClient.h"
#include "battle/DelayedCall.h"
#include "battle/systems/BattleHints.h"
#include "character/local_agent/CameraAreaTracker.h"
#include "character/operations/ActionChannelButton.h"
#include "battle/BattleContext.h"
#include "battle/BattleFlag.h"
#include "battle/BattleManager.h"
#include "battle/systems/BattleSystems.h"
#include "battle/volumes/TriggerZoneSet.h"
#include "world/scene_objects/SceneObjectCommands.h"
#include "world/scene_objects/SceneObjectWrapper.h"
#include "world/PhysicsStepper.h"
#include "world/grid/VolumeGrid.h"
#include "battle/ParticipantInfo.h"
#include "battle/RequestSender.h"
#include "battle/routing/BattleRouter.h"
#include "battle/routing/BattleStartHandlers.h"
#include "battle/routing/DirectHandlers.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/RoundHandlers.h"
#include "battle/match/BattleScriptModule.h"
#include "app/session/MatchRequestSnapshot.h"
#include "battle/session/BattleSession.h"
#include "battle/session/BattlePlayerList.h"
#include "session/ServerTime.h"
#include "battle/match/VoiceChatBridge.h"
#include "core/Log.h"
#include "util/HudLayoutStore.h"
#include "util/TeamRegistry.h"
#include "render/scenery/Decals.h"
#include "render/scenery/OcclusionZone.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "core/LogConsole.h"
#include "core/ScriptUtil.h"
#include "core/SettingsAssets.h"
#include "core/StateBehaviours.h"
#include "core/ViewFilter.h"
#include "character/battle_audio/BattleAudioSystems.h"
#include "character/core/AgentInterfaces.h"
#include "character/core/BattleTimer.h"
#include "character/core/Character.h"
#include "character/core/ItemKinds.h"
#include "character/items/DeviceItems.h"
#include "character/items/ScoutDroneNotices.h"
#include "character/items/InstalledChargeController.h"
#include "character/items/RopeController.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/input/LookSensitivity.h"
#include "character/queries/VariantSightings.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "battle/features/Zones.h"
#include "battle/features/BattleFeatures.h"
#include "character/items/TrajectoryPredictor.h"
#include "battle/features/LodForcing.h"
#include "battle/features/VariantSessions.h"
#include "core/YamlUtil.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/Resources.h"
#include "engine/WebRequest.h"
#include "session/ServerStatusManager.h"
#include "net/battle/runtime/BattleSocketClient.h"
#include "net/channels/IMessageChannelSet.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "platform/VoiceChat.h"
#include "platform/sdk/core/NativeEntries.h"
#include "presentation/CharacterViews.h"
#include "world/game/BattleCollectors.h"
#include "world/game/PlacedObjects.h"
#include "world/level/LevelMovementSources.h"
#include "world/level/ExplosiveInstallCheck.h"
#include "world/level/RegionVolume.h"
#include "world/rope/LevelCollisionShapes.h"
#include "world/walls/DestructibleWall.h"
#include "world/objects/SceneItemToolItem.h"
#include "world/scene_objects/VolumeSensor.h"
#include "world/scene_objects/ObjectFactory.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/graph/GraphAssets.h"
#include "render/SceneCaptureRig.h"
#include "render/models/ModelAsset.h"
#include "render/pool/AssetPreloadRequests.h"
#include "ui/GamePorts.h"
#include "ui/preview/ModelPreviewModule.h"
#include "ui/preview/PreviewModelFactory.h"
#include "ui/TeamModelDisplay.h"
#include "ui/IntroVideoPlayer.h"
#include "ui/MessageViews.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/StatusEffectView.h"
#include "ui/battle/RoundResultView.h"
#include "ui/battle/BattleStatusViews.h"
#include "battle/session/ActiveBattle.h"
#include "ui/notice/NoticeFeed.h"
#include "ui/InterfaceMusic.h"
#include "ui/panels/hints/HintCenter.h"
#include "engine/Text.h"
#include "ui/ServerPingLabel.h"
#include "ui/selection/SelectionHooks.h"
#include "ui/HudHooks.h"
#include "ui/selection/prep/PrepViews.h"
#include "script/LuaCallbacks.h"
#include "battle/match/CurrentMatchHolder.h"
#include "script/LuaFileSearcher.h"
#include "session/AssetProvider.h"
#include "session/AppHooks.h"
#include "session/PlayerData.h"
#include "session/BattleLinkTiming.h"
#include "session/SessionManagers.h"
#include "settings/BattleSettings.h"
#include "settings/ConfigText.h"
#include "ui/AudioHelper.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"
#include "ui/SoundCues.h"
#include "ui/TeamRosterPanel.h"
#include "ui/UIRoot.h"
#include "ui/misc/SmallViews.h"
#include "ui/battle/BattleHudViews.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/ViewCommands.h"
#include "ui/panels/PanelComponents.h"
#include "character/local_agent/LocalAgentFrameHooks.h"
#include "character/operations/OperationSlots.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/local_agent/CharacterStateSnapshot.h"
#include "battle/features/OperationTargetArbiter.h"
#include "ui/panels/base/PackedIdFields.h"
#include "ui/widgets/ContentFilePanel.h"
#include "wordfilter/WordFilter.h"
#include "world/GameMain.h"
#include "world/scene_objects/GetBackChecker.h"
#include "world/rope/WallRopes.h"

namespace kestrel::app {

namespace fs = std::filesystem;

std::string Wiring::InstalledBundleRoot() {
  return AppPaths::Combine(UpdatePaths::ResourceRoot(), AppPaths::kManifestBundleName);
}

std::vector<std::string> Wiring::InstalledBundles() {
  const std::string& listFile = UpdatePaths::BundleListFile();
  std::error_code ec;
  if (!fs::exists(listFile, ec)) return {};
  ResourceList list;
  try {
    list = YamlUtil::DeserializeFile<ResourceList>(listFile);
  } catch (const std::exception& e) {
    Log::Error(std::string("bundle list unreadable, the package's bundles are used: ") + e.what());
    return {};
  }
  const std::string root = InstalledBundleRoot();
  std::vector<std::string> names;
  for (const ResourceEntry& e : list.Entries) {
    if (e.Folder != AppPaths::kManifestBundleName || !e.IsSafePath()) continue;
    // A listed bundle whose file is gone is read from the package instead of failing.
    if (!fs::is_regular_file(AppPaths::Combine(root, e.Name), ec)) continue;
    names.push_back(e.Name);
  }
  return names;
}

std::shared_ptr<ResourceAssetSource> Wiring::AssetSource() {
  static auto* source = new std::shared_ptr<ResourceAssetSource>(std::make_shared<ResourceAssetSource>());
  return *source;
}

namespace {

/// The scripts' event some seconds after the battle's result.
constexpr int kBattleResultNotice = 406;

/// The final-kill record of the battle-finished message: the killer, whether the local side won, the
/// value the battle's end broadcasts, the replay kind, and the second player with its kill value and
/// position when the server names one.
battle::FinalKillRecord FinalKillOf(const net::BattleMessage123& message) {
  const auto& d = message.Data;
  battle::FinalKillRecord record;
  record.killerId = d.Field1.value;
  record.result = d.Field2.value ? 1 : 0;
  record.idValue = d.Field3.value;
  record.value = static_cast<float>(d.Field4.value);
  record.kind = d.Field8.value;
  if (d.Field5) record.secondPlayerId = d.Field5->value;
  if (d.Field6) record.secondValue = static_cast<int64_t>(d.Field6->value);
  if (d.Field7) record.secondPosition = engine::Vector3(d.Field7->X.value, d.Field7->Y.value, d.Field7->Z.value);
  return record;
}

// The server clock once the lobby has answered a keep-alive; the device's until then.
bool ServerClockKnown() { return session::ServerTime::GetInstance().GetTimestamp() >= 1; }

void InstallScriptClocks() {
  ScriptUtil::SetServerNowSource([] {
    return ServerClockKnown() ? session::ServerTime::GetInstance().GetTimestamp()
                              : ScriptUtil::ToUnixSeconds(engine::DateTime::UtcNow());
  });
  ScriptUtil::SetServerTimeOfDaySource([] {
    engine::DateTime now =
        ServerClockKnown() ? session::ServerTime::GetInstance().ToLocalDateTime() : engine::DateTime::Now();
    return now.Hour() * 3600 + now.Minute() * 60 + now.Second();
  });
  ScriptUtil::SetDeviceGenerationSource(&platform::DeviceInfo::Generation);
  session::ServerTime::SetHourOffsetSource([] { return session::PlayerData::GetInstance().GetHourOffset(); });
}

// The battle manager's main camera and the camera on its battle camera object (none outside a battle).
std::pair<engine::Ref<engine::Camera>, engine::Ref<engine::Camera>> BattleCameraPair() {
  battle::BattleManager* manager = battle::BattleManager::GetInstance();
  if (!manager) return {};
  engine::Ref<engine::GameObject> battleCamera = manager->GetBattleCamera();
  return {manager->mainCamera, battleCamera ? battleCamera->GetComponent<engine::Camera>() : nullptr};
}

// The look-pad sensitivities from the saved settings: six pairs' worth of floats for the look and the
// zoomed look (base, weapon mode 0, weapon mode 1), then one pair for each further kind.
void InstallLookSensitivity() {
  character::LookSensitivity::SetPlayerSource([]() -> const character::LookSensitivity::Player* {
    util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore();
    if (!store) return nullptr;
    const auto& groups = store->Record().sensitivity.groups;
    const auto pair = [&](int group, size_t first) {
      const std::vector<float>& v = groups[group].values;
      return first + 1 < v.size() ? engine::Vector2(v[first], v[first + 1]) : engine::Vector2();
    };
    static character::LookSensitivity::Player player;
    player = {pair(0, 0), pair(0, 2), pair(0, 4), pair(1, 0), pair(1, 2), pair(1, 4), pair(2, 0), pair(3, 0)};
    return &player;
  });
}

void InstallLeanToggle() {
  character::LocalCharacterAgent::SetLeanToggleModeSource([] {
    engine::Ref<ClientSettings> settings = AppContext::GetInstance().GetSettings();
    return settings && settings->LeanButtonsToggleMode;
  });
}

// The rope thrown by itself at a wall the character runs at is the player's saved choice.
void InstallAutoRope() {
  character::RopeController::SetAutoRopeOption([] {
    util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore();
    return store && store->Record().general.autoAction;
  });
}

void InstallVoice() {
  battle::VoiceChatBridge& voice = battle::VoiceChatBridge::GetInstance();
  battle::VoiceChatBridge::Sources sources;
  sources.audio = []() -> util::AudioSettings* {
    util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore();
    return store ? &store->Record().audio : nullptr;
  };
  sources.voice = []() -> util::VoiceSettings* {
    util::SettingsStore* store = AppContext::GetInstance().GetSettingsStore();
    return store ? &store->GetVoiceSettings() : nullptr;
  };
  sources.voiceFlag = [] {
    engine::Ref<ClientSettings> settings = AppContext::GetInstance().GetSettings();
    return settings ? settings->VoiceChatEnabled : true;
  };
  sources.host = []() -> engine::Behaviour* { return AppLauncher::instance().get(); };
  sources.queueState = []() -> const std::type_info* {
    AppEventQueue* queue = AppContext::GetInstance().GetEventQueue();
    return queue ? queue->GetCurrentStateType() : nullptr;
  };
  sources.joinedState = &typeid(VoiceJoinedState);
  sources.members = [] { return &AppContext::GetInstance().VoiceMembers(); };
  voice.SetSources(std::move(sources));
  AppContext::SetVoicePort(&voice);
  session::ServerStatusManager::SetVoicePort(&voice);
  AppContext::SetLocalPlayerIdSource([] {
    BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    return info ? info->GetPlayerId() : 0u;
  });
}

}  // namespace

void Wiring::Install() {
  // The game reaches the interface through its ports only.
  ui::GamePorts::Install();
  InstallSessionHooks();

  BundleCache::Settings bundles;
  bundles.persistentRoot = InstalledBundleRoot();
  bundles.patchedBundles = &Wiring::InstalledBundles;
  BundleCache::GetInstance().Configure(std::move(bundles));

  session::AssetProvider::GetInstance().SetSource(AssetSource());
  // The quality presets' presentation interval and rig-stage flag belong to the main game.
  world::GameMain::InstallQualityHooks();
  world::GameMain::InstallScenePropHooks();
  world::GameMain::InstallCullingSources();
  // Broken walls switch their prop group to its separate parts.
  world::WallGroupSwitch::SetGroupHook([](engine::Component& group, bool separate) {
    if (auto* g = dynamic_cast<RendererGroup*>(&group)) g->SetIndividual(separate);
  });
  // Split models come as model files, in the resource folder and in bundles.
  render::ModelAsset::RegisterReaders();
  // Animator controllers come as controller files; their walking states may carry step sounds.
  engine::AnimatorControllerFile::RegisterReader();
  StateSoundTrigger::RegisterType();
  // Characters make their items by class stem and their views through the presentation.
  character::RegisterItemKinds();
  // The battle timers' pools are made once here rather than on a battle's first timer.
  character::BattleTimer::Prewarm();
  // No touches reach the control view headless: the local agent reads the engine's keys, axes and mouse itself.
  character::LocalCharacterAgent::SetEditorKeyboardEnabled(true);
  world::RegisterSceneItemTools();
  world::RegisterVolumeSensorItem();
  // Thrown objects are made by their packed id's kind.
  world::ObjectFactory::Install();
  // Zone devices file their zones with the battle's zone registry.
  DeviceZones::Install();
  // The zone commands build their sight-blocking zones from the zone configs through the collider pool.
  world::AddTriggerZoneCommand::SetBuilder(&battle::TriggerZoneSet::CreateVolume);
  // Scene objects of the local player tell its agent the hints their buffs ask for.
  world::SceneObjectWrapper::InstallLocalAgentHints();
  // What the local player may take back goes to the operation target board.
  world::GetBackChecker::SetBoard({
      [](const world::GetBackResult& r) {
        settings::OperationCandidate c;
        if (r.targetId) c.target = ecs::PackedId::FromInt64(*r.targetId);
        c.rayDistanceSq = r.lineDistanceSq;
        c.distanceSq = r.distanceSq;
        c.operationId = static_cast<int32_t>(r.trailing);
        settings::OperationTargetArbiter::GetInstance().Submit(c);
      },
      [](character::LocalCharacterAgent& agent) {
        settings::OperationTargetArbiter::GetInstance().Apply(agent.GetRequestChannels());
      },
      [] { settings::OperationTargetArbiter::GetInstance().Clear(); },
  });
  // The local agent runs the retrieve check after its input step and clears the board when it goes.
  character::LocalAgentFrameHooks::InputStep() = [](character::LocalCharacterAgent& agent) {
    character::ActionChannelButton::Poll(agent);
    world::GetBackChecker::RunFrame(&agent);
  };
  // Headless there is no hint view to show a countdown: its callback runs when the countdown is over.
  battle::BattleHints::GetInstance().SetTimedEntrySink([](float seconds, std::function<void()> callback) {
    if (callback) battle::DelayedCall::Run(std::move(callback), seconds);
  });
  character::LocalAgentFrameHooks::Teardown() = [] { world::GetBackChecker::ResetFrame(); };
  // The local agent's operation panel gets the buttons of its character's loadout once it is set up.
  character::LocalAgentFrameHooks::Ready() = [](character::LocalCharacterAgent& agent) {
    character::OperationSlots::CreateForLoadout(agent);
    // Other teams' sensors learn of the local character walking into them.
    world::CharacterSensorContact::Attach(agent);
  };
  // The variant battle sessions by their kinds.
  settings::VariantBattleSession::Register();
  // The battle features' battle-scoped start and end (the forced level of detail).
  battle::BattleContext::SetLifecycle(std::make_shared<settings::BattleFeatureLifecycle>());
  // Once a battle has loaded, its rope walls' planar collision worlds are the level's collision shapes.
  battle::BattleContext::SetCollisionShapeBuilder([] { return std::shared_ptr<void>(world::LevelCollisionShapes::Build()); });
  // Zone devices act on the region volumes.
  character::ZoneDeviceItem::SetZoneFinder(
      [](int32_t id) -> character::IDeviceZone* { return world::RegionVolume::Find(id); });
  character::InstallCharacterHooks();
  // The local character finds the level's openings and rope targets through the world's sources.
  world::LevelMovementSources::Install();
  // Installed charges ask the level's install check where a charge would sit.
  character::InstalledChargeController::SetInstallCheck(&world::ExplosiveInstallCheck::Check);
  // Other players' characters ask the battle's zones whether they stand in another team's.
  character::RemoteCharacterAgent::SetTeamZoneTest(&settings::ZoneQuery::IsInTeamZone);
  // The local player's state record (1130) is also the local agent's full state.
  battle::routing::DirectHandlers::SetLocalStateApplier(&character::ApplyCharacterState);
  // Another player's state record (the answer to a resync request) is that player's full state.
  battle::routing::DirectHandlers::SetRemoteStateApplier(&character::ApplyRemoteCharacterState);
  // The local player's agent asks whether its character stands in a zone of its own team.
  character::LocalCharacterAgent::SetOwnTeamZoneTest(&settings::ZoneQuery::IsInOwnTeamZone);
  // The local player's agent asks the battle whether its character stands under cover.
  character::LocalCharacterAgent::SetCoverQuery(&battle::BattleSession::IsPointCovered);
  world::InstallCharacterRopes();
  character::TrajectoryPredictor::Install();
  character::TrajectoryPredictor::SetStepIntervalSource(
      [] { return world::PhysicsStepper::GetInstance().GetStepInterval(); });
  presentation::InstallCharacterViews();
  // Graph assets and the graph component come from settings and prefab files;
  // the main game's flag decides whether graphs make their rag-doll node at once.
  RegisterGraphAssets();
  AnimGraph::SetEagerRagdollSource([] { return world::GameMain::GetInstance().EagerRagdoll != 0; });
  // A body hands over to its rag-doll only when its graph already has the node, and nothing else asks
  // for one: the game makes them with the graphs.
  world::GameMain::GetInstance().EagerRagdoll = 1;

  // The settings stay loaded for the process, as the settings cache holds them.
  ViewPreloadSettings::SetLoader([](const std::string& path) {
    engine::Ref<engine::Object> asset =
        ResourceManager::GetInstance().Load(path, AssetTypeFor(typeid(ViewPreloadSettings)));
    return asset.As<engine::ScriptableObject>();
  });

  StateSoundTrigger::SetSoundPoster([](std::string_view sound, engine::GameObject& target) {
    ui::AudioHelper::PostEvent(sound, engine::Ref<engine::GameObject>(&target));
  });
  ui::UiAudio::SetEmitterSource([] { return MusicState::GetEmitter(); });
  // The start scene's update view prompts through the interface's prompt dialog and store button.
  UpdateView::SetPromptMaker(&ui::MakeUpdatePromptParts);
  // The battle settings' audio switch gates every sound (read at each call).
  ui::AudioHelper::SetSoundSwitch([] { return settings::BattleSettings::GetInstance().AudioEnabled; });

  // The side is the team id of the battle session the lobby connection holder keeps.
  ui::TeamRosterPalette::SetLocalSideSource([] {
    BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo();
    return info ? info->GetTeamId() : 0;
  });

  // Error and exception reports go to the SDK's crash-report adapter (a notice while none is loaded).
  ErrorReporter::SetCrashSink([](const CrashReport& r) {
    sdk_report_exception(r.logType.c_str(), r.logLevel.c_str(), r.errMsg.c_str(), r.stackTrace.c_str(), nullptr,
                         nullptr);
  });

  UpdateState::SetReachability(
      [] { return engine::Network::internetReachability() != engine::NetworkReachability::NotReachable; });

  settings::ConfigText::SetTextSource([](int id) { return ui::LanguageManager::GetInstance().GetText(id); });
  // The update screens read the language's texts; an id the language lacks keeps the screen's own text.
  UpdateTexts::SetLookup([](int32_t id) {
    const ui::LanguageManager& texts = ui::LanguageManager::GetInstance();
    if (!texts.IsReady()) return std::string();
    std::string text = texts.GetText(id);
    return text == ui::LanguageManager::MissingText(id) ? std::string() : text;
  });

  // The content panels read what the update flow placed beside the scripts.
  ui::ContentFilePanel::SetContentFolderSource(
      [] { return AppPaths::Combine(script::LuaScriptRoot::GetRoot(), UpdatePaths::kContentFolderName); });

  ui::WordFilter::SetListSource(
      {[](const std::string& path) { return ResourceManager::GetInstance().Load<engine::TextAsset>(path); },
       [](const std::string& path) { ResourceManager::GetInstance().Unload<engine::TextAsset>(path); }});

  // Battle channel 2 dispatches to the battle message router.
  net::NetworkManager::SetClientFactory([](net::IMessageChannelSet& channels, BattleSessionInfo& info) {
    auto client = std::make_shared<battle::BattleClient>(&channels, &info);
    battle::routing::BattleRouter::Install(*client);
    character::InstallDroneNoticeRoutes(*client);
    return client;
  });

  // A teammate's team message takes a line of the notice feed, in the kind of the sender's config;
  // the sender's item goes to the notice item slot.
  battle::routing::DirectHandlers::SetTeamMessageView([](const std::string& line, int32_t configId, int32_t item) {
    ui::NoticeFeed::GetInstance()->Add(line, configId);
    ui::NoticeItemSlot::GetInstance()->Show(item);
    NoteTeamLineShown(line);
  });

  // The local player's item view state (1126 names only the local player) goes to the local agent, as
  // another player's (236) goes to its agent.
  battle::routing::DirectHandlers::SetPanelForward([](const net::IBattleMessage& message) {
    const auto* state = dynamic_cast<const net::BattleMessage1126*>(&message);
    auto* agent = state ? dynamic_cast<character::IAgentEquipment*>(battle::BattleSession::GetLocalAgent()) : nullptr;
    if (!agent) return;
    agent->ResetItemView();
    agent->SetItemViewState(static_cast<int32_t>(state->Data.Field3.value), static_cast<int32_t>(state->Data.Field4.value),
                            state->Data.Field5.value, state->Data.Field6.value);
  });

  // Objects the server places in the scene go to the main game's placing helper.
  battle::routing::DirectHandlers::SetSceneHelperForward([](const net::IBattleMessage& message) {
    if (const auto* placed = dynamic_cast<const net::BattleMessage1127*>(&message)) {
      const size_t made = world::PlacedObjects::Place(*placed);
      Log::InfoFormat("placed objects: {0} of {1} made", made, placed->Data.Field1.Items().size());
    }
  });

  // The battle's team-entry list goes into the application's team registry.
  battle::BattleContext::SetTeamEntryHook([](battle::BattleContext::Message message) {
    const auto* entries = dynamic_cast<const net::BattleMessage2031*>(message);
    if (!entries) {
      Log::Error("team entries: not a team-entry message");
      return;
    }
    std::vector<util::BattleListEntry> list;
    for (const net::BattleMessage2031Data& e : entries->Data.Field1) {
      list.push_back({e.Field1, e.Field2, {e.Field3, e.Field4, e.Field5}});
    }
    AppContext::GetInstance().GetTeamRegistry().UpdateFromBattleList(list);
  });

  // The battle's final kill ends it: the session replays it (and sets the music by the result), then
  // the battle is finished. The battle end's own message carries no kill and replays nothing.
  AppContext::BattleSteps steps;
  steps.sessionLocalPlayerKilled = [](const net::IBattleMessage* message) {
    const auto* finished = dynamic_cast<const net::BattleMessage123*>(message);
    battle::BattleSession* session = battle::ActiveBattle::GetSession();
    if (!finished || !session) return;
    session->OnBattleFinished(FinalKillOf(*finished));
    if (battle::BattleContext* context = battle::ActiveBattle::GetContext()) context->FinishBattle();
  };
  AppContext::GetInstance().SetBattleSteps(std::move(steps));

  // A battle entered outside the battle flow goes on only over a ready lobby session, and takes down
  // the connection dialog the game flow put up. The room flow's further step is not given; none runs.
  AppContext::GetInstance().SetEntryFlow({
      [] { return GameFlow::GetInstance().IsSessionReady(); },
      [] { return GameFlow::GetInstance().IsDialogShown(); },
      {},
  });

  // The battle start's player lists fill the match teams and the player team index.
  battle::routing::BattleStartHandlers::SetTeamTablesSink(&LoadTeamTablesFromBattle);
  battle::routing::BattleStartHandlers::SetJoinedPlayerSink(&FileJoinedPlayer);

  // The round start tells the game flow; the battle end takes the application's step.
  battle::routing::RoundHandlers::SetAppSteps({
      [] { GameFlow::GetInstance().OnBattleRunning(); },
      [](const std::shared_ptr<const net::BattleMessage1009>& message) { AppContext::GetInstance().OnBattleEnd(message); },
  });

  // Module 801 prepares and clears the lobby's match request snapshot.
  battle::BattleScriptModule::SetValueBlockReset({[] { MatchRequestSnapshotService::GetInstance().Start(); },
                                                  [] { MatchRequestSnapshotService::GetInstance().Reset(); }});

  // What a battle preloads; the config walks preload models through the model loader.
  world::BattleCollectors::Install();
  render::ModelPreloads::Install();

  // The volume value route keeps the region volume's keyed value from before the message.
  battle::routing::MessageRoutes::SetRegionValueSource([](uint32_t id, uint32_t key) -> std::optional<float> {
    world::RegionVolume* volume = world::RegionVolume::Find(static_cast<int32_t>(id));
    if (!volume) return std::nullopt;
    return volume->ForwardViewOperation6(static_cast<int>(key));
  });

  // The battle login's texts and the scripts' battle functions.
  BattleLogin::Install();
  ScriptGameService::Install();

  // The battle requests go out through the battle request sender.
  net::NetworkManager::SetSenderFactory([](net::IMessageChannelSet& channels) {
    return std::make_shared<battle::RequestSender>(&channels);
  });

  // The scripts' view of the battle link's times.
  net::BattleSocketClient::SetActivityHooks(
      [](engine::DateTime t) { session::BattleLinkTiming::GetInstance().SetLastSend(t); },
      [](engine::DateTime t) { session::BattleLinkTiming::GetInstance().SetLastReceive(t); });
  net::ConnectionHolder::GetInstance().SetHeartbeatSentHook([](std::chrono::steady_clock::time_point) {
    session::BattleLinkTiming::GetInstance().SetLastHeartbeatSent(engine::DateTime::UtcNow());
  });

  script::LuaScriptLoader::SetAssetReader([](const std::string& path) -> std::optional<std::string> {
    engine::Ref<engine::TextAsset> text = engine::Resources::Load<engine::TextAsset>(path);
    if (!text) return std::nullopt;
    return text->text();
  });

  // The rank detail and the battle end's action wait while the current match is of kind 5 or the
  // main game has its optional config row.
  script::LuaCallbacks::SetStateProviders(
      [] { return battle::CurrentObjectHolder::GetInstance().GetMatchKind(); },
      [] { return world::GameMain::GetInstance().HasExtraConfigRow(); });

  // Ending the main game's battle unloads its assets (those it tracked and those loaded through the
  // asset provider) and ends the battle scope.
  world::GameMain::GetInstance().SetEndBattleHook([] {
    BattleAssetHolder::GetInstance().ReleaseAll();
    AssetSource()->Release();
    battle::BattleManager::End();
  });
  // A battle's teardown stops load tracing and closes its music.
  battle::BattleContext::SetTeardownHook([] {
    ResourceManager::GetInstance().SetTraceLoads(false);
    ui::AudioHelper::PostEvent(MusicState::kBattleEndEvent, MusicState::GetEmitter());
  });
  // The battle start hides the loading view and sets the battle music; its manager switches the scene flow.
  battle::BattleSession::SetAppHooks(
      {[] { GameFlow::GetInstance().HideFixedView(); }, [](int state) { MusicState::SetState(state); },
       [](const std::vector<std::shared_ptr<battle::ParticipantInfo>>& list) {
         world::GameMain::GetInstance().SetParticipants(
             std::make_shared<const std::vector<std::shared_ptr<battle::ParticipantInfo>>>(list));
       },
       [](const std::shared_ptr<void>& result) { world::GameMain::GetInstance().SetBattleResult(result); },
       [](const std::shared_ptr<void>& summary) { world::GameMain::GetInstance().SetResultSummary(summary); },
       // The scripts hear the result's notice (406) a while after the result, while the battle lasts.
       [] {
         if (!GameApp::GetInstance().CallScriptFunction(script::LuaValue(kBattleResultNotice)))
           Log::Warning("the battle result's notice found no script function to tell");
       },
       [](ecs::PackedId id) { world::GameMain::GetInstance().RemoveObject(id); },
       // The battle's end screen presents the round's end.
       &MatchResultHandler::InstallEndPresenter});
  // Objective battles run the objective session.
  battle::ObjectiveSession::Register();
  // The player list's bars: the client keeps no remote health, so a living
  // character reads full and a dead one empty, against its row's maximum.
  battle::ParticipantEntry::SetValueReader([](battle::IBattleCharacter& character) {
    battle::ParticipantEntry::Values values;
    if (auto* c = dynamic_cast<character::Character*>(&character)) values.maximum = c->GetMaxHealth();
    values.first = character.IsDead() ? 0 : values.maximum;
    return values;
  });
  // The standard mode refreshes its battle view with the battle settings' value.
  battle::StandardBattleMode::ViewValue() = [] {
    return settings::BattleSettings::GetInstance().BattleStart.ModeViewValue;
  };
  // The kill card's killer portrait comes from the running session's capture camera.
  battle::BattleSession::SetPortraitCapture(battle::BattleSession::MakePortraitCapture());
  // The round result view shows the current round's awards of the match's entry registry.
  ui::RoundResultView::SetRegistrySource([] { return &AppContext::GetInstance().GetTeamRegistry(); });

  // The status widget shows the running battle's phase clock.
  ui::StatusWidgetView::SetStatusSource([]() -> std::shared_ptr<const ui::IBattleStatus> {
    if (!battle::ActiveBattle::GetContext()) return nullptr;
    return std::make_shared<ui::PhaseClockStatus>();
  });
  // A buff overlay that allows it vanishes while the battle manager's equipment flag is on
  // (some character's scoped aim sets it).
  ui::BuffOverlay::SetSuppressSource([] {
    const battle::BattleFlagBroadcaster* flag = battle::BattleFlagBroadcaster::OfManager();
    return flag && flag->IsOn() != 0;
  });
  // The latency overlay pings the battle's server while one runs, else the stored address.
  ui::ServerPingLabel::SetAddressSource([] { return world::GameMain::GetInstance().GetServerAddress(); });
  // A message box without an action of its own hides the game flow's fixed view on a click.
  ui::MessageBoxView::SetDefaultAction([] { GameFlow::GetInstance().HideFixedView(); });
  // Interface views switch and follow the background music.
  ui::InterfaceMusic::SetHooks({[](int state) { MusicState::SetState(state); },
                                [](std::function<void(int)> handler) { return MusicState::AddStateChanged(std::move(handler)); },
                                [](int token) { MusicState::RemoveStateChanged(token); }});
  // The match preparation's ready step sets its music state.
  ui::SelectionHooks::SetMusicStateHook([](int state) { MusicState::SetState(state); });
  // The battle heads-up and end views: their music states and the scripts' end action.
  ui::HudHooks::Install({.setMusicState = [](int state) { MusicState::SetState(state); },
                         .actionFlag = [] { return script::LuaCallbacks::GetEndActionFlag(); },
                         .actionAllowed = [] { return script::LuaCallbacks::IsEndActionAllowed(); },
                         .runAction = [](std::function<void()> done) {
                           script::LuaCallbacks::RunEndAction(
                               [done = std::move(done)](const script::LuaArgs&) { if (done) done(); });
                         },
                         .getTraceLoads = [] { return ResourceManager::GetInstance().GetTraceLoads(); },
                         .setTraceLoads = [](bool on) { ResourceManager::GetInstance().SetTraceLoads(on); }});
  // The match result's roll sounds go with the music.
  session::AppHooks::SetMusicEmitterSource([] { return MusicState::GetEmitter(); });
  // The result rows' mute toggles post to the application's event queue.
  session::AppHooks::SetAppEventPoster([](const AppEvent& event) {
    AppEventQueue* queue = AppContext::GetInstance().GetEventQueue();
    return queue && queue->Post(event);
  });
  battle::BattleManager::SetSceneSwitchHook([](int state) { SceneFlow::GetInstance().SwitchTo(state); });
  // The battle's markers sound on the battle manager's sound anchor.
  world::PositionMarkerRegistry::SetSoundPlayer([](std::string_view name) {
    if (battle::BattleManager* manager = battle::BattleManager::GetInstance()) manager->PlaySound(std::string(name));
  });
  // The team registry reads the room, the battle start and the local side from here.
  util::TeamRegistry::SetSources(std::make_shared<TeamSources>());
  // The scene-capture rig mirrors the battle manager's cameras.
  render::SceneCaptureRig::SetCameraSource([] {
    auto [main, battle] = BattleCameraPair();
    return render::SceneCaptureRig::BattleCameras{main, battle};
  });
  // The decal drawer draws on the battle manager's cameras.
  util::DecalDrawer::SetCameraSource([] {
    auto [main, battle] = BattleCameraPair();
    return util::DecalDrawer::Cameras{main, battle};
  });
  // Occlusion zones test sight from the viewer on the battle manager's main camera.
  util::OcclusionZone::SetViewerSource([]() -> engine::Ref<util::OcclusionViewer> {
    battle::BattleManager* manager = battle::BattleManager::GetInstance();
    if (!manager || !manager->mainCamera) return nullptr;
    return manager->mainCamera->GetComponent<util::OcclusionViewer>();
  });
  // The layout editor saves through the layout files.
  util::HudLayoutStore::GetInstance().SetSaver(
      [](const util::HudLayoutData& layout) { return LayoutFiles::GetInstance().Save(layout); });
  // Trigger zones are tested through the volume grid, a member of the battle's systems.
  battle::BattleSystems::GetInstance().Register(&world::VolumeGrid::GetInstance());
  // The battle's sound services start, update and end with the battle.
  battle::BattleSystems::GetInstance().Register(&character::BattleAudioSystems::GetInstance());
  // The variant sighting reports start with the battle and check on its updates.
  battle::BattleSystems::GetInstance().Register(&character::VariantSightingSystem::GetInstance());
  // The battle camera's map area, for the views that name it.
  battle::BattleSystems::GetInstance().Register(&character::CameraAreaTracker::GetInstance());
  // The battle's loading releases the last battle's assets and loads its scenes through the scene loader.
  world::BattleLoadSequence::SetHooks(
      {[] { BattleAssetHolder::GetInstance().ReleaseAll(); },
       [](int state) { SceneFlow::GetInstance().SwitchTo(state); },
       [](const std::string& scene, int mode) {
         SceneLoader::GetInstance().LoadSceneAsync(
             scene, mode == 1 ? engine::LoadSceneMode::Additive : engine::LoadSceneMode::Single);
       }});
  // Packed ids name their owner's player through the running battle's id-index map.
  ui::PackedIdFields::SetIdIndexMapSource([]() -> IdIndexMap* {
    battle::BattleContext* context = world::GameMain::GetInstance().GetBattleContext();
    return context ? &context->GetIdIndexMap() : nullptr;
  });

  InstallScriptClocks();
  InstallVoice();
  InstallLeanToggle();
  InstallAutoRope();
  InstallLookSensitivity();
  GameScriptApi::Register();
  InterfaceBinding::Register();
  // Languages come from the downloaded folder when its index is there, else from the package;
  // the start screen's texts are ready once the languages are.
  // The previews' assets are held by one resource holder, released with every CloseAll.
  ui::ModelPreviewModule::SetResourceRelease([] {
    static ResourceHolder holder;
    holder.ReleaseAll();
  });
  // Preview characters, skin sets and stages are built from their config rows.
  ui::PreviewModelFactory::InstallBuilders();
  // The team models stand for the room's members.
  ui::TeamModelDisplay::SetRoomSource({[] { return RoomData::GetInstance().GetMemberCount(); },
                                       [](int slot) { return RoomData::GetInstance().GetMember(slot); }});
  // The intro video: the downloaded resources folder first, then the built-in one.
  ui::IntroVideoPlayer::SetFolderSources([] { return AppPaths::GetPersistentRoot(); },
                                         [] { return AppPaths::PackageRoot(); });
  ui::LanguageManager::SetFolderSources([] { return AppPaths::GetPersistentRoot(); },
                                        [] { return AppPaths::PackageRoot(); });
  // The settings view saves the application context's settings store when it hides or closes.
  ui::SettingsView::SetStoreSource([] { return AppContext::GetInstance().GetSettingsStore(); });
  ui::RegisterSmallViews();
  ui::RegisterBattleHudViews();
  ui::BuffOverlay::Register();
  // A display row that names the handler base shows its widget as it is, for as long as the effect lasts.
  ui::StatusEffectView::RegisterHandler(
      "StatusEffectHandler",
      [](battle::Buff* buff, const config::ConfigRow14* row, engine::Ref<engine::GameObject> widget) {
        return std::make_unique<ui::StatusEffectHandler>(buff, row, std::move(widget));
      });
  ui::RegisterPrepViews();
  StartScreen::SetLanguageReadyHook([](std::function<void()> ready) {
    if (ui::LanguageManager::GetInstance().IsReady()) {
      ready();
      return;
    }
    // The start scene has no loader of its own: one comes up here and stays for the run.
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("StartLocalization");
    engine::Object::DontDestroyOnLoad(engine::Ref<engine::Object>(go.get()));
    go->AddComponent<ui::LocalizationLoader>()->languagesReady.AddListener([ready] { ready(); });
  });
  // Interface prefabs load through the resource manager; a view's close gives its reference back.
  ui::UIRoot::SetPrefabSource(
      {[](const std::string& path) -> engine::Ref<engine::GameObject> {
         engine::Ref<engine::Object> asset = ResourceManager::GetInstance().Load(path, AssetType::GameObjectType());
         if (auto* go = dynamic_cast<engine::GameObject*>(asset.get())) {
           return engine::Object::Instantiate(engine::Ref<engine::GameObject>(go));
         }
         return nullptr;
       },
       [](const std::string& path) { ResourceManager::GetInstance().Unload(path, AssetType::GameObjectType()); }});
  // View filters find a view class's id in the view type map.
  ViewFilter::SetIdLookup(&ui::ViewTypeMap::GetId);

  // The debug console's prefab is a built-in resource.
  LogConsole::SetPrefabLoader([](std::string_view path) {
    return engine::Ref<engine::Object>(engine::Resources::Load<engine::GameObject>(path).get());
  });
}

}  // namespace kestrel::app
