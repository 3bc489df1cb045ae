#include "host/ClientStage.h"

#include "host/Host.h"
#include "host/LobbyExtras.h"
#include "settings/BattleSettings.h"

#include <algorithm>
#include <cmath>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <type_traits>
#include <thread>
#include <typeinfo>

#include "app/boot/AppContext.h"
#include "util/SettingsStore.h"
#include "util/TeamRegistry.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/ClientSettings.h"
#include "app/boot/AppPaths.h"
#include "app/session/QuickMessageRequest.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/SceneFlow.h"
#include "app/boot/SceneStates.h"
#include "app/boot/StartScreen.h"
#include "app/resources/BundleCache.h"
#include "app/resources/WebImageLoader.h"
#include "app/boot/UpdatePaths.h"
#include "app/boot/UpdateState.h"
#include "update-flows/ReleaseInstall.h"
#include "app/session/LobbyEndpoint.h"
#include "app/session/LoginManager.h"
#include "app/session/PartySlots.h"
#include "battle/match/PlayerFlags.h"
#include "app/session/PrepScreens.h"
#include "host/PrepTaps.h"
#include "app/session/ResultScreens.h"
#include "update-flows/StartupUpdate.h"
#include "update/UpdateView.h"
#include "battle/SceneSwitches.h"
#include "battle/audio/SoundGroupEmitter.h"
#include "battle/manager/BulletHolePool.h"
#include "battle/util/HitProbe.h"
#include "battle/features/KillerCamera.h"
#include "battle/features/RouteGuide.h"
#include "battle/features/SpotCheck.h"
#include "battle/features/OperationTargetArbiter.h"
#include "battle/features/SyncSystems.h"
#include "character/ClipPlane.h"
#include "character/items/ExtraWeaponController.h"
#include "character/items/InterceptorController.h"
#include "character/operations/OperationButtons.h"
#include "character/items/DeviceSupport.h"
#include "character/items/SceneToolItems.h"
#include "character/items/BarricadeController.h"
#include "character/items/ItemModeController.h"
#include "character/local_agent/CameraAreaTracker.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/operations/AgentOperation.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "character/battle_audio/SoundEntitySystems.h"
#include "character/battle_audio/AmbientZones.h"
#include "character/battle_audio/ThreatSound.h"
#include "character/core/Character.h"
#include "character/core/CharacterAgent.h"
#include "character/core/ItemUseController.h"
#include "character/core/PlaceableItem.h"
#include "character/core/RopeLineView.h"
#include "bot/BattleView.h"
#include "bot/Bot.h"
#include "character/core/ItemViewSetUp.h"
#include "character/core/RemoteActionStats.h"
#include "character/remote/DeviceRemoteModules.h"
#include "character/remote_device/DeviceWeapon.h"
#include "character/items/DeployableToolController.h"
#include "character/items/QuickUseItemController.h"
#include "character/items/RopeController.h"
#include "character/items/ThrownDeviceController.h"
#include "character/items/SmallItemControllers.h"
#include "character/items/PlaceableDeviceItem.h"
#include "character/items/TargetDeviceController.h"
#include "character/items/DeviceItems.h"
#include "character/items/ScoutDroneController.h"
#include "character/local_agent/ScreenButtonInputs.h"
#include "character/movement/DownedTally.h"
#include "character/movement/MovementStates.h"
#include "character/weapons/AimSwitchTally.h"
#include "character/weapons/WeaponController.h"
#include "world/objects/DestructibleProp.h"
#include "world/objects/RemoteCarTally.h"
#include "world/queries/BodyQuery.h"
#include "world/walls/WallSegment.h"
#include "core/Log.h"
#include "core/TypeName.h"
#include "engine/ui/EventSystem.h"
#include "ui/battle/ReplayViews.h"
#include "engine/ui/TouchInput.h"
#include "engine/Ping.h"
#include "engine/Time.h"
#include "net/channels/MessageChannelSet.h"
#include "peers/RequestAudit.h"
#include "engine/AnimationEvents.h"
#include "engine/AppController.h"
#include "engine/Application.h"
#include "engine/Jobs.h"
#include "engine/Player.h"
#include "engine/PlayerPrefs.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/Camera.h"
#include "render/CameraRenderTarget.h"
#include "render/SceneCaptureRig.h"
#include "render/quality/QualityManager.h"
#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/session/LobbySessionMachine.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "session/SessionManagers.h"
#include "ui/misc/SmallViews.h"
#include "ui/panels/settings/GeneralSettingsPage.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "battle/session/Focus.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/session/PlayerRemovals.h"
#include "battle/BattleClient.h"
#include "battle/routing/MessageRoutes.h"
#include "battle/routing/TuningHandlers.h"
#include "battle/BattleManager.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyPushHub.h"
#include "battle/BattleContext.h"
#include "battle/buffs/StatusBoard.h"
#include "battle/ports/Prompts.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattlePlayerList.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "battle/session/KillReplayStats.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_link.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_probe.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/LobbySocketBase.h"
#include "net/lobby/lobby.gen.h"
#include "world/GameMain.h"
#include "world/game/MarkTally.h"
#include "render/culling/VisibilityProbe.h"
#include "render/mesh/MeshCopies.h"
#include "render/scene/SceneComponents.h"
#include "render/scene/SceneGroups.h"
#include "render/pool/ObjectPool.h"
#include "world/level/BreakableSceneObject.h"
#include "world/level/LevelCensus.h"
#include "world/level/RegionVolume.h"
#include "battle/session/RemoteShotTally.h"
#include "battle/util/LevelActivity.h"
#include "world/scene_objects/PhysicsObjectUtil.h"
#include "world/scene_objects/SceneObjectWrapper.h"
#include "world/scene_objects/SpawnedPhysicsObject.h"
#include "engine/physics/Physics.h"
#include "world/scene_objects/Devices.h"
#include "world/scene_objects/ThrownObjects.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/battle/messages/catalog.gen.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "peers/MatchScript.h"
#include "peers/MatchTuning.h"
#include "peers/PeerPlayers.h"
#include "peers/LobbyPeer.h"
#include "peers/UpdateRelease.h"
#include "peers/UpdatePeer.h"
#include "platform/Alert.h"
#include "platform/AppsFlyer.h"
#include "platform/AudioMedia.h"
#include "platform/Facebook.h"
#include "platform/GameCenter.h"
#include "platform/GoogleSignIn.h"
#include "platform/PaymentKit.h"
#include "platform/Permissions.h"
#include "platform/QrScanner.h"
#include "script/LuaHost.h"
#include "script/ScriptApi.h"
#include "platform/KeyValueStore.h"
#include "platform/sdk/core/MainAppController.h"
#include "platform/sdk/services/Dialogs.h"
#include "platform/sdk/services/QrCodeScanning.h"
#include "platform/sdk/services/SdkServiceHooks.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "session/ValueHolders.h"
#include "app/session/SessionNames.h"
#include "app/boot/AppContext.h"
#include "world/GameMain.h"
#include "world/game/PositionMarkers.h"
#include "ui/ConnectionDialogView.h"
#include "ui/SoundEventSource.h"
#include "ui/UIHelper.h"
#include "ui/ViewManager.h"
#include "ui/battle/BattleControlView.h"
#include "ui/battle/BattleMarkerView.h"
#include "ui/battle/BattleWorldMarkers.h"
#include "ui/battle/Crosshairs.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/battle/DamageDirectionView.h"
#include "ui/battle/SideTwoControlView.h"
#include "ui/battle/SpectatePanelView.h"
#include "ui/battle/StatusEffectView.h"
#include "battle/buffs/BuffCounts.h"
#include "ui/battle/map/BattleMapPanel.h"
#include "ui/notice/NoticeFeed.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "presentation/graph/GraphStats.h"
#include "presentation/items/ItemViewCounts.h"
#include "presentation/items/WeaponViews.h"
#include "presentation/views/CharacterLocalView.h"
#include "world/scene_objects/SupplyBoxes.h"
#include "world/scene_objects/Projectiles.h"
#include "world/scene_objects/ZoneCharges.h"
#include "world/scene_objects/VolumeSensor.h"
#include "world/scene_objects/ObjectFactory.h"
#include "world/rope/LevelCollisionShapes.h"
#include "battle/features/SceneComponents.h"
#include "battle/effects/ColorGradingCamera.h"
#include "battle/effects/SceneEffect.h"
#include "battle/effects/ScreenEffectCompositor.h"

namespace kestrel::host {

namespace fs = std::filesystem;

namespace {

// A round length as the options give it: whole seconds without a fraction, else to a tenth.
std::string RoundLength(double seconds) {
  if (seconds == static_cast<int>(seconds)) return std::to_string(static_cast<int>(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", seconds);
  return text;
}

// The device's microphone and speaker here: a recording hears a steady tone
// for each frame it runs, and a played voice message ends at the next frame.
void DeviceAudioFrame(double seconds) {
  platform::AudioMediaStandIn* media = platform::AudioMedia::StandIn();
  if (!media) return;
  media->FinishPlayback();
  if (!media->IsRecording()) return;
  const platform::RecorderSettings settings = media->lastSettings();
  const double rate = settings.sampleRate > 0 ? std::min(settings.sampleRate, 48000.0) : 8000.0;
  const int channels = settings.channels == 2 ? 2 : 1;
  const auto samples = static_cast<size_t>(std::clamp(seconds, 0.0, 0.25) * rate);
  if (samples == 0) return;
  std::string bytes;
  bytes.reserve(samples * 2 * static_cast<size_t>(channels));
  for (size_t i = 0; i < samples; ++i) {
    const auto v = static_cast<int16_t>(8000.0 * std::sin(6.283185307 * 440.0 * static_cast<double>(i) / rate));
    for (int c = 0; c < channels; ++c) {
      bytes.push_back(static_cast<char>(v & 0xff));
      bytes.push_back(static_cast<char>((v >> 8) & 0xff));
    }
  }
  media->Capture(bytes, static_cast<double>(samples) / rate);
}

// The device's account sheets here: the player signs in with its sample
// accounts when a sign-in sheet comes up, confirms the store's payment sheet,
// posts what a share dialog shows, and the attribution service answers.
void DeviceSheetsFrame() {
  if (platform::GoogleSignInStandIn* google = platform::GoogleSignIn::StandIn()) {
    static int answered = 0;
    if (google->signIns() > answered) {
      answered = google->signIns();
      platform::GoogleProfile profile;
      profile.name = "Sample";
      google->Finish(platform::GoogleUser{"sample-google-1001", "sample-id-token", profile}, std::nullopt);
    }
  }
  if (platform::FacebookStandIn* social = platform::FacebookKit::StandIn()) {
    // A few a frame: an answer that asks again is answered on the next.
    for (int i = 0; i < 4 && social->FinishLogin(false, std::nullopt, {"sample-access-token", "sample-social-1001"}); ++i) {
    }
    const std::vector<platform::FacebookStandIn::ShownDialog> dialogs = social->shownDialogs();
    for (size_t i = 0; i < dialogs.size(); ++i) {
      if (dialogs[i].open) social->FinishDialog(i, {platform::FacebookDialogOutcome::Kind::Completed, R"({"post_id":"sample-post"})", {}});
    }
  }
  if (platform::PaymentKitStandIn* store = platform::PaymentKit::StandIn()) {
    for (int i = 0; i < 4 && store->Succeed(R"({"transaction_id":"sample-transaction-1"})"); ++i) {
    }
  }
  // The attribution service returns the invite links the game asked for.
  if (platform::AppsFlyerStandIn* tracker = platform::AppsFlyer::StandIn()) {
    for (int i = 0; i < 4 && tracker->CompleteInvite(std::string("https://kestrel.example.com/invite/sample-1001")); ++i) {
    }
  }
}

// The rest of the device's player: allows the microphone and the camera when
// asked, is signed in to the game centre once the game asks for it, and holds
// a friend's invite code up to the camera (in a dark room first, so the torch
// button shows and goes again) once the scanner runs. With torchTaps the
// player taps the torch button on in the dark and off again in the light.
void DeviceFrame(double seconds, bool torchTaps, const std::function<void(const std::string&)>& say) {
  DeviceAudioFrame(seconds);
  DeviceSheetsFrame();
  // The player reads a toast that does not hold the screen for a second, then taps it away.
  static double toastSeconds = 0;
  const platform::sdk::ToastOpener::State toast = platform::sdk::ToastOpener::state();
  if (!toast.shown || toast.modal) {
    toastSeconds = 0;
  } else if ((toastSeconds += seconds) >= 1.0) {
    platform::sdk::ToastOpener::handleSingleTap();
    toastSeconds = 0;
    say("device: the player taps the toast '" + toast.text + "' away (" +
        (platform::sdk::ToastOpener::state().shown ? "still up" : "gone") + ")");
  }
  if (platform::PermissionsStandIn* p = platform::Permissions::StandIn()) {
    p->Answer(platform::MediaType::Audio, true);
    p->Answer(platform::MediaType::Video, true);
  }
  if (platform::GameCenterStandIn* gc = platform::GameCenterService::StandIn()) {
    if (gc->handlersInstalled() > 0 && !gc->IsAuthenticated()) {
      gc->SetPlayer({"G:1001", "Sample", "sample", false});
      gc->SetSignature({"https://example.invalid/gamecenter.cer", std::string(32, '\x5a'), std::string(8, '\x11'),
                        1798761600000});
      gc->SetAuthenticated(true);
      gc->Authenticate(std::nullopt, std::nullopt);
    }
  }
  static int scannerFrames = 0;
  platform::QrScanManagerStandIn* camera = platform::QrScanManager::StandIn();
  if (!camera || !camera->running()) {
    scannerFrames = 0;
  } else if (++scannerFrames == 1) {
    camera->Brightness(-2);
    auto screen = platform::sdk::VTQRCodeScanningVC::current();
    if (torchTaps && screen && screen->flashlightShown()) {
      const platform::sdk::ViewRect button = screen->flashlightFrame();
      screen->flashlightBtn_action();
      say("device: in the dark the scanner shows its torch button at " + std::to_string(static_cast<int>(button.x)) +
          "/" + std::to_string(static_cast<int>(button.y)) + "; the player taps it: the torch " +
          (camera->torch() ? "on" : "off"));
    }
  } else if (scannerFrames == 2) {
    camera->Brightness(0.5);
    auto screen = platform::sdk::VTQRCodeScanningVC::current();
    if (torchTaps && screen && screen->flashlightSelected()) {
      // Lit again the button stays while the torch is on; the player taps it off.
      screen->flashlightBtn_action();
      say(std::string("device: in the light the player taps the torch button again: the torch ") +
          (camera->torch() ? "stays on until its delay ends" : "is off"));
    }
  } else {
    camera->Recognise({{"QR", "kestrel://invite/1002"}});
  }
}

/// The quality option of a run with none saved.
constexpr int kHostQualityOption = 3;
// Seconds into the first round's play at which --battle-drop's server drops the client.
constexpr double kBattleDropSeconds = 2.0;
/// Seconds into the lobby's match's first round at which an opponent launches its zone charge.
constexpr double kLobbyZoneChargeAfter = 3.0;
// The sample bot row an opponent of the second side plays as the server's bot.
constexpr int32_t kServerBotRow = 1;

/// The second sample character's second weapon, which takes the grenade's place in its loadout.
constexpr uint32_t kSecondCharacterWeapon = 2700;
constexpr uint32_t kSecondCharacterWeaponItem = 2701;
/// The scope character's first weapon, a rifle with a second, scoped sight, in the rifle's place.
constexpr uint32_t kScopeCharacterWeapon = 5100;
constexpr uint32_t kScopeCharacterWeaponItem = 5101;
/// Its second weapon, a carbine whose model feeds the aim into its animator, in the grenade's place.
constexpr uint32_t kScopeCharacterSecondWeapon = 5110;
constexpr uint32_t kScopeCharacterSecondWeaponItem = 5111;
/// The extra gun's character's second weapon, which tells the server when it is in the hands, in the grenade's
/// place.
constexpr uint32_t kExtraGunCharacterWeapon = 8210;
constexpr uint32_t kExtraGunCharacterWeaponItem = 82100;
/// The launcher character's second weapon, in the grenade's place.
constexpr uint32_t kLauncherCharacterWeapon = 6861;
constexpr uint32_t kLauncherCharacterWeaponItem = 6862;
/// The charge character's linked rifle, in the rifle's place, and its marker grenade, in the grenade's place.
constexpr uint32_t kStintCharacterWeapon = 7730;
constexpr uint32_t kStintCharacterWeaponItem = 77300;
constexpr uint32_t kStintCharacterThrowable = 7720;
constexpr uint32_t kStintCharacterThrowableItem = 77200;
/// The burst character's guns: a carbine firing three shots a pull in the rifle's place, one firing
/// two in the grenade's.
constexpr uint32_t kBurstCharacterWeapon = 8500;
constexpr uint32_t kBurstCharacterWeaponItem = 85000;
constexpr uint32_t kBurstCharacterSecondWeapon = 8501;
constexpr uint32_t kBurstCharacterSecondWeaponItem = 85010;
constexpr uint32_t kInUseCharacterWeapon = 9801;
constexpr uint32_t kInUseCharacterWeaponItem = 98010;

/// The bot's plan of a character when none is given: its own, in the data folder's bots folder.
std::string DefaultBotPlan(const std::string& dataDir, int character) {
  const char* file = character == kSecondCharacter   ? "marten.json"
                     : character == kShieldCharacter ? "shield.json"
                     : character == kFourthCharacter ? "plover.json"
                     : character == kScopeCharacter  ? "heron.json"
                     : character == kSupplyCharacter ? "supply.json"
                     : character == kLauncherCharacter ? "tern.json"
                     : character == kZoneCharacter ? "dunlin.json"
                     : character == kMountCharacter ? "godwit.json"
                     : character == kHatchetCharacter ? "curlew.json"
                     : character == kStintCharacter ? "stint.json"
                     : character == kOperateCharacter ? "sanderling.json"
                     : character == kSurfaceCharacter ? "stilt.json"
                     : character == kDroneCharacter ? "whimbrel.json"
                     : character == kReviveCharacter ? "dotterel.json"
                     : character == kTwoSidedCharacter ? "turnstone.json"
                     : character == kTargetCharacter ? "knot.json"
                     : character == kSensorCharacter ? "redshank.json"
                     : character == kBreakerCharacter ? "greenshank.json"
                     : character == kExtraGunCharacter ? "dowitcher.json"
                     : character == kObjectiveCharacter ? "pratincole.json"
                     : character == kBurstCharacter ? "ruff.json"
                     : character == kStanceCharacter ? "phalarope.json"
                     : character == kDartCharacter ? "lapwing.json"
                     : character == kRemovalCharacter ? "whinchat.json"
                     : character == kToolKindsCharacter ? "stonechat.json"
                     : character == kPlaceableDeviceCharacter ? "shoveler.json"
                     : character == kInUseCharacter ? "smew.json"
                                                     : "default.json";
  return (fs::path(dataDir) / "bots" / file).string();
}

// Data the build makes from data/ (packed tables, bundles, enciphered scripts).
fs::path BuiltDataDir() {
#ifdef KESTREL_BUILT_DATA_DIR
  return KESTREL_BUILT_DATA_DIR;
#else
  return {};
#endif
}

bool UsableFolder(const fs::path& folder, std::string& error) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    error = ec ? ec.message() : "not a folder";
    return false;
  }
  fs::path probe = folder / ".kestrel-probe";
  {
    std::ofstream out(probe, std::ios::binary | std::ios::trunc);
    out << "probe";
    if (!out.flush()) {
      error = "a file cannot be written there";
      return false;
    }
  }
  fs::remove(probe, ec);
  return true;
}

// The sample server newly gave the player two items: the sample catalogue's
// third and fifth entries (the shotgun and the drone).
peers::LobbyPeer::NewItemsScript SampleNewItems() {
  peers::LobbyPeer::NewItemsScript items;
  items.entries = {3, 5};
  return items;
}

// What the lobby peer took of the scripts' own small requests, each with its
// fields in order ('-' for one left unset).
void ReportLobbyAsks(HostContext& context, const peers::LobbyPeer& peer) {
  auto field = [](bool has, const auto& value) {
    if (!has) return std::string("-");
    if constexpr (std::is_convertible_v<decltype(value), std::string>) return std::string(value);
    else return std::to_string(value);
  };
  std::string rooms, queries, reports, tables, texts, values;
  auto add = [](std::string& list, const std::string& item) { list += (list.empty() ? "" : " ") + item; };
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    if (auto* r = dynamic_cast<const net::Lobby1002Request*>(request.body.get())) {
      add(rooms, field(r->HasField0(), r->GetField0()) + "/" + field(r->HasField1(), r->GetField1()));
    } else if (auto* q = dynamic_cast<const net::Lobby419Request*>(request.body.get())) {
      add(queries, field(q->HasField0(), q->GetField0()));
    } else if (auto* p = dynamic_cast<const net::Lobby301Request*>(request.body.get())) {
      add(reports, field(p->HasField0(), p->GetField0()) + "/" + field(p->HasField1(), p->GetField1()) + "/'" +
                       field(p->HasField2(), p->GetField2()) + "'/" + field(p->HasField3(), p->GetField3()));
    } else if (auto* t = dynamic_cast<const net::Lobby1012Request*>(request.body.get())) {
      add(tables, field(t->HasField0(), t->GetField0()));
    } else if (auto* x = dynamic_cast<const net::Lobby112Request*>(request.body.get())) {
      add(texts, "'" + field(x->HasField0(), x->GetField0()) + "'");
    } else if (auto* v = dynamic_cast<const net::Lobby109Request*>(request.body.get())) {
      add(values, field(v->HasField0(), v->GetField0()));
    }
  }
  if (!texts.empty() || !values.empty()) {
    context.Progress("summary: the lobby peer took the sign-in's texts (" + texts + ") and values (" + values + ")");
  }
  if (rooms.empty() && queries.empty() && reports.empty() && tables.empty()) return;
  context.Progress("summary: the lobby peer took the scripts' room requests (" + rooms + "), queries (" + queries +
                   "), reports (" + reports + ") and table requests (" + tables + ")");
}

// The web pictures the interface showed: fetched from their server, or read back from the disk cache.
void ReportWebPictures(HostContext& context) {
  const app::WebImageLoader& images = app::WebImageLoader::GetInstance();
  if (images.downloadsStarted() + images.diskReads() == 0) return;
  context.Progress("summary: web pictures: " + std::to_string(images.downloadsStarted()) + " download(s), " +
                   std::to_string(images.diskReads()) + " read(s) from the disk cache");
}

// What the lobby peer took of the equip screen: its new-item lists and the
// loadout changes it saved (each as character, slot and item).
void ReportLobbyItems(HostContext& context, const peers::LobbyPeer& peer) {
  int lists = 0;
  std::vector<std::string> changes;
  const int64_t kind = SampleNewItems().kind;
  for (const peers::LobbyPeer::Request& request : peer.Requests()) {
    // Tag 114 also carries the activities' refreshes after a claim: only the new-item kind counts here.
    if (auto* asked = dynamic_cast<const net::Lobby114Request*>(request.body.get());
        request.tag == 114 && asked && asked->GetField0() == kind)
      ++lists;
    if (auto* change = dynamic_cast<const net::Lobby1122Request*>(request.body.get())) {
      changes.push_back(std::to_string(change->GetField0()) + "/" + std::to_string(change->GetField1()) + "/" +
                        std::to_string(change->GetField2()));
    }
  }
  if (lists == 0 && changes.empty()) return;
  std::string saved;
  for (const std::string& c : changes) saved += (saved.empty() ? " (" : ", ") + c;
  if (!saved.empty()) saved += ")";
  const size_t n = changes.size();
  context.Progress("summary: the lobby peer took " + std::to_string(n) + (n == 1 ? " loadout change" : " loadout changes") +
                   saved + " and answered " + std::to_string(lists) + (lists == 1 ? " new-item list" : " new-item lists"));
}

// The lobby's entries for the sample tables, each listed with its reward's
// state (the first ready to claim): the timed entry 10 with its two goals (the
// player holds enough for both), the group entry 20 with what its two groups hold, and 30.
// The sample player's contacts (two of them new, one of each kind), a request that comes and
// goes, two invitations, and the lobby's board, on which the player stands sixth, below the five places its
// rankings screen asks for, and its appearance board, which the player is not on.
peers::LobbyPeer::SocialScript SampleSocial() {
  peers::LobbyPeer::SocialScript script;
  script.contacts = {{1002, "Marten", 1, true, {"squad", "met in a match"}}, {2001, "Osprey", 1, false},
                     {2002, "Plover", 2, false}};
  // Once the list is in, Merlin asks to be a contact and takes the request back.
  script.asking = {{{3002, "Merlin", 1, false}, true}};
  // Two contacts invite the player to their matches; the invitations wait for its answer.
  script.invites = {{71, 2001, "Osprey", "Join our squad"}, {72, 2002, "Plover", "Ranked tonight?"}};
  script.board = {{3001, "Harrier", 2480, {41, 1310, 96}}, {2001, "Osprey", 2210, {38, 1150, 80}},
                  {3002, "Merlin", 1990, {35, 1020, 77}},  {3003, "Hobby", 1760, {30, 990, 61}},
                  {2002, "Plover", 1540, {27, 930, 58}},   {1001, "Sample", 1320, {22, 870, 40}},
                  {1002, "Marten", 1100, {19, 800, 33}}};
  // The appearance board (type 4) counts cosmetics owned; the player is not on it.
  script.boards[4] = {{3001, "Harrier", 9, {6, 2, 1}}, {2002, "Plover", 7, {5, 1, 1}}};
  script.playerId = 1001;
  return script;
}

// With more, the list also holds the daily slots' entry (1, two of its slots sent, the rest filled in by the
// client) and the main activity (2), and entry 10 carries a claimed reward beside its locked one.
peers::LobbyPeer::SessionDataScript SampleEntries(bool more) {
  peers::LobbyPeer::SessionDataScript script;
  using Rewards = std::vector<std::pair<int64_t, int64_t>>;
  auto listed = [](int64_t id, const Rewards& rewards) {
    auto record = std::make_shared<net::LobbyRecord098>();
    record->SetField0(id);
    std::vector<std::shared_ptr<net::LobbyRecord099>> list;
    for (auto [rewardId, state] : rewards) {
      list.push_back(std::make_shared<net::LobbyRecord099>());
      list.back()->SetField0(rewardId);
      list.back()->SetField1(state);
      list.back()->SetField2(1);
    }
    record->SetField2(list);
    return record;
  };
  auto list = std::make_shared<net::Lobby1097Request>();
  // The exchange entry 20's groups: what each still holds.
  auto exchange = listed(20, {{200, 4}});
  std::vector<std::shared_ptr<net::LobbyRecord100>> groups;
  for (auto [group, held] : {std::pair<const char*, int64_t>{"1", 3}, {"2", 1}}) {
    groups.push_back(std::make_shared<net::LobbyRecord100>());
    groups.back()->SetField0(group);
    groups.back()->SetField1(held);
  }
  exchange->SetField3(groups);
  if (more) {
    list->SetField0({listed(1, {{10001, 3}, {10000, 5}}), listed(2, {{500, 3}}), listed(10, {{102, 5}, {100, 3}}),
                     exchange, listed(30, {{101, 4}})});
  } else {
    list->SetField0({listed(10, {{100, 3}}), exchange, listed(30, {{101, 4}})});
  }
  script.activities = list;
  auto state = std::make_shared<net::Lobby1095Request>();
  std::vector<std::shared_ptr<net::LobbyRecord097>> counts;
  for (auto [item, count] : {std::pair<int64_t, int64_t>{7, 5}, {9, 1}}) {
    counts.push_back(std::make_shared<net::LobbyRecord097>());
    counts.back()->SetField0(item);
    counts.back()->SetField1(count);
  }
  state->SetField1(counts);
  script.taskState = state;
  return script;
}

}  // namespace

namespace {

// The battle camera the readers of the manager reach, and the server's cull distances on it.
std::string DescribeBattleCamera() {
  const battle::BattleManager* manager = battle::BattleManager::GetInstance();
  engine::Ref<engine::GameObject> object = manager ? manager->GetBattleCamera() : nullptr;
  if (!object) return "the battle manager has no battle camera";
  const battle::BattleContext* context = battle::ActiveBattle::GetContext();
  const bool root = context && context->GetRootObject().get() == object.get();
  const engine::Camera* camera = object->GetComponent<engine::Camera>().get();
  int culled = 0;
  float farthest = 0;
  if (camera) {
    for (float d : camera->layerCullDistances()) {
      if (d > 0) ++culled;
      farthest = std::max(farthest, d);
    }
  }
  char far[32];
  std::snprintf(far, sizeof far, "%.0f", farthest);
  return "the battle camera " + object->name() + (root ? " (the battle's root object)" : " (not the battle's root object)") +
         ", " + std::to_string(culled) + " of 32 layers culled nearer than the far plane (at most " + far + " m)";
}

// The world cameras' off-screen target, read while the battle scene still stands.
std::string DescribeRenderTarget() {
  const render::CameraRenderTarget* target = render::CameraRenderTarget::GetInstance();
  if (!target) return "the battle scene has no render target";
  const bool rigProvides = dynamic_cast<const render::SceneCaptureRig*>(target->GetTargetProvider()) != nullptr;
  // The rig stands beside the battle manager; the capture level decides whether it provides.
  const render::SceneCaptureRig* rig = nullptr;
  if (const battle::BattleManager* manager = battle::BattleManager::GetInstance()) {
    rig = manager->GetComponentInChildren<render::SceneCaptureRig>(true).get();
  }
  const render::IntPair size = target->GetResolution();
  std::string out = "the world cameras' render target " + std::to_string(size.x) + "x" + std::to_string(size.y) +
                    ", provider " + (rigProvides ? "the scene capture rig" : target->GetTargetProvider() ? "another" : "none") +
                    ", " + std::to_string(render::CameraRenderTarget::CameraCount()) + " camera(s) listed, blit " +
                    (target->IsBlitActive() ? "on" : "off");
  if (rig) {
    const engine::Camera* capture = rig->GetCaptureCamera().get();
    out += "; capture level " + std::to_string(render::SceneCaptureRig::captureLevel()) + ", capture mode " +
           (rig->captureMode ? "on" : "off") + ", the capture camera rendered " +
           std::to_string(capture ? capture->frameRenderCount() : 0) + " frame(s)";
  }
  return out;
}

}  // namespace

ClientStage::ClientStage() = default;
ClientStage::~ClientStage() { Stop(); }

bool ClientStage::Start(HostContext& context, std::string& error) {
  context_ = &context;
  const HostOptions& options = context.Options();
  if (options.serveBattlePort) {
    servingOnly_ = true;
    return StartMatchServer(options.serveBattlePort, error);
  }
  if (options.walkerScene) {
    walkerScene_ = std::make_unique<WalkerScene>();
    return walkerScene_->Start(context, error);
  }

  engine::ApplicationSettings settings;
  settings.dataPath = context.DataDir();
  std::error_code ec;
  fs::path builtStreaming = BuiltDataDir() / "StreamingAssets";
  if (!fs::is_directory(fs::path(context.DataDir()) / "StreamingAssets", ec) && fs::is_directory(builtStreaming, ec)) {
    settings.streamingAssetsPath = builtStreaming;
  }
  if (!options.persistentDir.empty()) {
    settings.persistentDataPath = fs::absolute(options.persistentDir, ec);
    // The run's caches (the web pictures) stay in its own folder, not in the working folder.
    settings.temporaryCachePath = settings.persistentDataPath / "cache";
  }
  engine::Application::Configure(settings);
  // Installed updates and preferences live there: a folder that cannot be
  // written fails the run now instead of every write failing later.
  if (!UsableFolder(engine::Application::persistentDataPath(), error)) {
    error = "the persistent data folder " + engine::Application::persistentDataPath() + " cannot be used: " + error;
    return false;
  }

  // The device's keychain and user defaults outlive a run, in the persistent folder.
  fs::path stores = fs::path(engine::Application::persistentDataPath()) / "device";
  platform::Keychain::Install(std::make_shared<platform::KeyValueStoreStandIn>(stores / "keychain.json"));
  platform::UserDefaults::Install(std::make_shared<platform::KeyValueStoreStandIn>(stores / "userdefaults.json"));
  // No screen here: a native alert is answered by its default button, as the player would.
  platform::Alerts::Install(std::make_shared<platform::HeadlessAlertPresenter>());
  if (options.noNetwork) networkWait_.Begin();
  if (options.appEvents) platform::Alerts::Install(std::make_shared<PlayerAlerts>());

  // This machine names no graphics device, so the device tier would choose the
  // lowest quality, where the battle places no impact marks; the host plays at
  // the highest unless the player saved a choice.
  if (!engine::PlayerPrefs::HasKey(render::QualityManager::kOptionKey))
    engine::PlayerPrefs::SetInt(render::QualityManager::kOptionKey, kHostQualityOption);

  // The application controller sees the launch before the engine starts; the
  // SDK facade's service hooks are filled first, so the launch reaches them.
  platform::sdk::InstallSdkServiceHooks();
  platform::sdk::MainAppController::Register();
  controller_ = engine::AppController::Create();
  controller_->DidFinishLaunchingWithOptions({});

  player_ = std::make_unique<engine::Player>();
  player_->SetInputSource([this] { InputFrame(); });
  // The frame's touches reach the interface under them, as on the device.
  engine::TouchInput::Enable();
  if (options.bot) {
    botCharacter_ = ChosenCharacter(options);
    const std::string path =
        !options.botPlan.empty() ? options.botPlan
        : options.side == 2      ? (fs::path(context.DataDir()) / "bots" / "sidetwo.json").string()
                                 : DefaultBotPlan(context.DataDir(), botCharacter_);
    // A bad plan leaves the player idle; the run goes on without it.
    if (std::string planError; !LoadBotPlanFile(path, planError))
      Log::Error("bot: " + planError + "; the bot stays idle");
  }
  // Mesh jobs run beside the frame; tests keep the default of running them inline.
  engine::JobSystem::SetWorkerCount(2);
  app::ClientBoot::RegisterTypes();
  app::StartupUpdate::RegisterTypes();
  // The launcher switches the engine console off at start-up, so module
  // progress is reported through the host's own lines.
  app::AppLauncher::SetInitObserver([this](int32_t priority, IModule& module) {
    ++modulesStarted_;
    context_->Progress("init " + std::to_string(priority) + " " + TypeName(typeid(module)));
  });
  if (!app::ClientBoot::Configure(context.DataDir(), error)) return false;
  // A developer build's settings: the start-up places the debug prefab.
  if (options.testerTools) {
    if (engine::Ref<app::ClientSettings> settings = app::AppContext::GetInstance().GetSettings()) settings->DebugPanel = true;
  }
  // Before anything is loaded: an install that a crash cut short is finished (or dropped).
  switch (app::ReleaseInstall::FinishInterrupted()) {
    case app::ReleaseInstall::Recovery::Finished:
      context.Progress("finished an update install that was cut short");
      break;
    case app::ReleaseInstall::Recovery::Cleared:
      context.Progress("dropped an update install that was cut short and cannot be finished");
      break;
    case app::ReleaseInstall::Recovery::Nothing:
      break;
  }
  // The battle server: the one given, else the loopback match for the lobby's match or --battle.
  if (!options.battleHost.empty()) {
    battleServer_ = options.battleHost + ":" + std::to_string(options.battlePort);
  } else if (options.battle || (!options.noLobby && !options.noMatch && options.lobbyHost.empty())) {
    if (!StartMatchServer(0, error)) return false;
  }
  if (!StartLobby(error)) return false;

  if (options.noUpdate) {
    if (!app::ClientBoot::LoadStartThenMain(error)) return false;
    context.Progress("loaded the start scene, then the main scene (no update)");
    reportedMainScene_ = true;
    return true;
  }
  return StartUpdate(error);
}

bool ClientStage::StartLobby(std::string& error) {
  const HostOptions& options = context_->Options();
  app::LobbyEndpoint::Clear();
  if (options.noLobby) return true;
  if (!options.lobbyHost.empty()) {
    app::LobbyEndpoint::Set(options.lobbyHost, options.lobbyPort);
    return true;
  }
  lobbyPeer_ = std::make_unique<peers::LobbyPeer>();
  int port = 0;
  try {
    port = lobbyPeer_->Start();
    // A busy lobby server takes the connection but does not answer it yet.
    if (options.lobbyStall) lobbyPeer_->SetSilent(true);
  } catch (const std::exception& e) {
    error = std::string("cannot start the loopback lobby peer: ") + e.what();
    return false;
  }
  // Each region the lobby peer lists is one more loopback battle peer that echoes the latency pings.
  peers::LobbyPeer::SignInScript signIn;
  // The sample account is granted its first character, which the lobby announces in an alert.
  signIn.granted = {1};
  // Its record carries a value C, so the sign-in puts the player in the player cache.
  signIn.recordValue4 = 1;
  signIn.storedValues = SampleStoredValues();
  // The lobby's match request the scripts keep for the match flow.
  signIn.matchRequest = {10, 11, 12, 13, 14, 15};
  signIn.namedValues = SampleNamedValues();
  signIn.valueGroups = SampleValueGroups();
  // The lobby tour's player holds both special items (kinds 2 and 1).
  if (options.lobbyTour) {
    signIn.specialItems = {{"2", 40}, {"1", 3}};
    // The player's first value goes online (5) and offline (3) before it settles back where the sign-in put it.
    signIn.valueChanges = {{7, 5}, {7, 3}, {7, 8}};
    // The script events the lobby switches on: rows 2 and 40 of the switch table, and row 5, which it lacks.
    signIn.featureMask = (uint64_t{1} << 1) | (uint64_t{1} << 4) | (uint64_t{1} << 39);
    // The lobby's three values the scripts keep (1052); the last one is wider than 32 bits.
    signIn.values1052 = {4, 5, int64_t{6} << 32};
  }
  if (options.noName) signIn.playerName.clear();
  for (auto& region : signIn.regions) {
    auto peer = std::make_unique<peers::BattlePeer>();
    peer->SetMessageClass(1, [] { return std::make_unique<net::BattleMessage1B>(); });
    peer->SetResponder(1, [](const peers::BattlePeer::Received& received) {
      auto reply = std::make_shared<net::BattleMessage2B>();
      reply->Data.Field1 = static_cast<const net::BattleMessage1B&>(*received.message).Data.Field1;
      return std::vector<std::shared_ptr<net::IBattleMessage>>{reply};
    });
    region.endpoint = "127.0.0.1:" + std::to_string(peer->Start());
    regionPeers_.push_back(std::move(peer));
  }
  lobbyPeer_->EnableSignIn(signIn);
  const peers::LobbyPeer::SessionDataScript entries = SampleEntries(options.activityRewards);
  lobbyPeer_->EnableActivities(entries);
  EnableSampleLobbyExtras(*lobbyPeer_, signIn.playerId, options.partyRefusal ? kPartyMoveRefusal : 0);
  lobbyPeer_->EnableSocial(SampleSocial());
  lobbyPeer_->EnableNewItems(SampleNewItems());
  lobbyPeer_->EnableRequest115();
  if (options.lobbyTour) {
    // The ladder's standing the scripts ask for: the step reached, the progress and the claimed mask.
    lobbyPeer_->SetResponder(118, [](const peers::LobbyPeer::Request&) {
      auto reply = std::make_unique<net::Lobby118Response>();
      reply->SetField0(1);
      reply->SetField1(1500);
      reply->SetField2(0);
      return reply;
    });
    // The reward track's pair the scripts send: kept as sent.
    lobbyPeer_->SetResponder(1113, [](const peers::LobbyPeer::Request& request) {
      auto reply = std::make_unique<net::Lobby1113Response>();
      reply->SetField0(0);
      if (auto* pair = dynamic_cast<net::Lobby1113Request*>(request.body.get())) {
        reply->SetField1(pair->GetField0());
        reply->SetField2(pair->GetField1());
      }
      return reply;
    });
  }
  if (options.resultActions) {
    // The result pages' action buttons (and the battle entry's own 418) are answered; the answer's
    // one number is the scripts'.
    lobbyPeer_->SetResponder(418, [answers = resultActionAnswers_](const peers::LobbyPeer::Request&) {
      ++*answers;
      auto reply = std::make_unique<net::Lobby418Response>();
      reply->SetField0(1);
      return reply;
    });
    lobbyPeer_->SetResponder(417, [answers = resultActionAnswers_](const peers::LobbyPeer::Request&) {
      ++*answers;
      auto reply = std::make_unique<net::Lobby417Response>();
      reply->SetField0(1);
      return reply;
    });
  }
  app::LobbyEndpoint::Set("127.0.0.1", port);
  context_->Progress("loopback lobby peer at 127.0.0.1:" + std::to_string(port));
  return true;
}

bool ClientStage::FollowSignIn(std::string& error) {
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (login.LastRefusal() != 0) {
    error = "the lobby refused the session text (result " + std::to_string(login.LastRefusal()) + ")";
    return false;
  }
  // Before the first sign-in no reconnect follows a failure (the game would
  // ask the player through its connection dialog): the run ends there.
  if (!reportedSignIn_ && login.GetState() == app::LoginManager::kCannotSignIn) {
    error = login.LastReportRefusal() != 0
                ? "the lobby refused the sign-in report (result " + std::to_string(login.LastReportRefusal()) + ")"
                : std::string("there is no sign-in text for the lobby");
    return false;
  }
  // A stalled lobby is the road's own: there the player retries from the watchdog's dialog.
  if (!reportedSignIn_ && !context_->Options().lobbyStall && app::GameFlow::GetInstance().WatchdogFirings() > 0) {
    error = std::string("the lobby sign-in did not finish within 7 s (") +
            (net::LobbyConnectionManager::GetInstance().IsConnected() ? "the lobby server did not answer"
                                                                      : "no connection to the lobby server") +
            ")";
    return false;
  }
  if (!reportedSignIn_ && login.GetState() == app::LoginManager::kSignedIn) {
    reportedSignIn_ = true;
    const session::PlayerData& player = session::PlayerData::GetInstance();
    context_->Progress("lobby: signed in (account " + std::to_string(login.GetAccountNumber()) + ") as player " +
                       std::to_string(player.GetPlayerId()) + " \"" + player.GetName() + "\"");
    // A player in a party hears its seats once signed in.
    if (lobbyPeer_) lobbyPeer_->PushParty();
  }
  return true;
}

bool ClientStage::StartUpdate(std::string& error) {
  const HostOptions& options = context_->Options();
  std::string root = options.updateAddress;
  if (root.empty()) {
    // No update server given: serve the bundles of this build from a loopback peer.
    updatePeer_ = std::make_unique<peers::UpdatePeer>();
    if (!updatePeer_->Start()) {
      error = "cannot start the loopback update peer";
      return false;
    }
    app::StartupUpdate::ServerLayout server = app::StartupUpdate::Layout();
    peers::ReleaseLayout layout;
    layout.remoteFolderPath = server.remoteFolderPath;
    layout.filesFolder = server.filesFolder;
    layout.versionFileName = server.versionFileName;
    layout.noticeFileName = server.noticeFileName;
    fs::path bundles = fs::path(engine::Application::streamingAssetsPath()) / "bundles" / "main";
    auto files = peers::ReadReleaseFolder(bundles.string(), server.bundleFolder);
    peers::ReleaseVersion version;
    if (options.updateFault == "app") {
      // The server's release needs a newer application, which its store page offers.
      version.major = 2;
      version.storeAddress = updatePeer_->Url("store/kestrel");
    } else if (options.updateFault == "redirect") {
      version.movedVersionPath = layout.rootPath + "/moved/" + layout.versionFileName;
      movedVersionPath_ = version.movedVersionPath;
    }
    const std::string listHash = peers::PublishRelease(*updatePeer_, layout, files, version);
    root = peers::ReleaseRootAddress(*updatePeer_, layout);
    // A bad-input run: one byte of what the server sends is damaged on the way, or
    // the version file or the resource list cannot be had.
    if (options.updateFault == "list") {
      updatePeer_->SetFault(peers::ReleaseFilePath(layout, listHash), peers::UpdatePeer::Fault::WrongHash);
    } else if (options.updateFault == "file" && !files.empty()) {
      updatePeer_->SetFault(peers::ReleaseFilePath(layout, app::UpdateUtil::Md5OfBytes(files.front().bytes)),
                            peers::UpdatePeer::Fault::WrongHash);
    } else if (options.updateFault == "version") {
      updatePeer_->SetFault(peers::ReleaseVersionPath(layout), peers::UpdatePeer::Fault::ServerError);
    } else if (options.updateFault == "no-list") {
      updatePeer_->SetFault(peers::ReleaseFilePath(layout, listHash), peers::UpdatePeer::Fault::NotFound);
    } else if (options.updateFault == "refused-bytes" && files.size() > 1) {
      updatePeer_->SetFault(peers::ReleaseFilePath(layout, app::UpdateUtil::Md5OfBytes(files[0].bytes)),
                            peers::UpdatePeer::Fault::GetError);
      updatePeer_->SetFault(peers::ReleaseFilePath(layout, app::UpdateUtil::Md5OfBytes(files[1].bytes)),
                            peers::UpdatePeer::Fault::NoLengthGetError);
    } else if (options.updateFault == "no-length") {
      for (const auto& file : files) {
        const std::string path = peers::ReleaseFilePath(layout, app::UpdateUtil::Md5OfBytes(file.bytes));
        updatePeer_->SetFault(path, peers::UpdatePeer::Fault::NoLength);
        unsizedPaths_.push_back(path);
      }
    }
    if (options.updateFault == "version") {
      context_->Progress("loopback update peer: answering the version file with a server error");
    } else if (options.updateFault == "no-list") {
      context_->Progress("loopback update peer: serving no resource list");
    } else if (options.updateFault == "app") {
      context_->Progress("loopback update peer: its release asks for application version 2.0.0");
    } else if (options.updateFault == "no-length") {
      context_->Progress("loopback update peer: telling no file's size (" + std::to_string(files.size()) +
                         " file(s) sent whole, chunked)");
    } else if (options.updateFault == "refused-bytes") {
      context_->Progress("loopback update peer: telling the first file's size and not the second's, but "
                         "answering every request for the bytes of either with a server error");
    } else if (options.updateFault == "redirect") {
      context_->Progress("loopback update peer: the release's version file moved to " +
                         updatePeer_->Url(version.movedVersionPath));
    } else if (!options.updateFault.empty()) {
      context_->Progress("loopback update peer: damaging the " + options.updateFault);
    }
    // The players' pictures live beside the release on the same server; the lobby's pages ask for them.
    int pictures = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(fs::path(context_->DataDir()) / "pictures", ec)) {
      if (entry.path().extension() != ".png") continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      updatePeer_->PutFile(layout.rootPath + "/pictures/" + entry.path().filename().string(), std::move(bytes));
      ++pictures;
    }
    // The region reports go to the same server: the settings' report text names it for this run.
    updatePeer_->PutFile(layout.rootPath + "/" + kRegionReportPath, std::string());
    regionReportPath_ = layout.rootPath + "/" + kRegionReportPath;
    if (engine::Ref<app::ClientSettings> settings =
            engine::Resources::Load<app::ClientSettings>(app::ClientSettings::kResourcePath)) {
      settings->Text11 = updatePeer_->Url(regionReportPath_);
    }
    peerServesOn_ = true;
    context_->Progress("loopback update peer at " + root + " serving " + std::to_string(files.size()) + " file(s) and " +
                       std::to_string(pictures) + " player picture(s)");
  }
  engine::Scene start = engine::SceneManager::LoadScene(app::ClientBoot::kStartScene);
  if (!start.IsValid()) {
    error = "the start scene could not be loaded";
    return false;
  }
  update_ = std::make_unique<app::StartupUpdate>();
  app::StartupUpdateOptions updateOptions;
  updateOptions.rootAddress = root;
  if (options.updateTimeout) updateOptions.timeLimit = *options.updateTimeout;
  updateOptions.progress = [this](const std::string& line) {
    // The view starts with an empty status line; it says nothing.
    if (line.find_first_not_of(" :") == std::string::npos || line == "update: ") return;
    context_->Progress(line);
  };
  if (!update_->Start(updateOptions, error)) return false;
  std::string placed;
  for (const std::string& name : update_->scenePlaced()) placed += (placed.empty() ? "" : ", ") + name;
  context_->Progress("loaded the start scene (its update objects: " + (placed.empty() ? "none" : placed) +
                     "); checking for updates");
  return true;
}

FrameResult ClientStage::Frame(const FrameInfo& frame, std::string& error) {
  if (servingOnly_) return ServeFrame(error);
  if (walkerScene_) return walkerScene_->Frame(error);
  waitStep_ = std::clamp(frame.deltaTime, 0.0, kLongestWaitStep);
  player_->Tick();
  if (context_->Options().noNetwork) {
    networkWait_.Frame([this](const std::string& line) { context_->Progress(line); });
  }
  if (update_ && !reportedMainScene_) {
    switch (update_->status()) {
      case app::StartupUpdate::Status::Failed:
        // The failure prompt offers one button, which the player presses: it quits the application.
        if (engine::Ref<app::UpdateView> view = update_->view()) {
          // Not in the frame it appears: the dialog starts listening to its buttons in the next one.
          if (failurePromptFrames_++ == 0) return FrameResult::Continue;
          view->PressDialogButton(0);
          context_->Progress(std::string("update: the failure prompt's button ") +
                             (player_->quitRequested() ? "quits the application" : "does nothing"));
        }
        context_->Progress("update failed: " + update_->failure());
        error = "the start-up update failed: " + update_->failure();
        return FrameResult::Failed;
      case app::StartupUpdate::Status::AppUpdate:
        // The player takes the way the view offers: its store button.
        if (engine::Ref<app::UpdateView> view = update_->view()) {
          // As with the failure prompt: the button listens from the frame after it appears.
          if (appUpdateFrames_++ == 0) return FrameResult::Continue;
          const size_t before = engine::Application::OpenedUrls().size();
          view->PressAppUpdate();
          const std::vector<std::string> opened = engine::Application::OpenedUrls();
          context_->Progress("update: the store button opens " +
                             (opened.size() > before ? opened.back() : std::string("nothing")));
        }
        context_->Progress("update failed: the update server asks for a newer client");
        error = "the update server asks for a newer client";
        return FrameResult::Failed;
      case app::StartupUpdate::Status::MainScene:
        reportedMainScene_ = true;
        if (auto copy = update_->packageCopy()) {
          context_->Progress("update: the package's copy put " + std::to_string(copy->first) + " file(s) in place (" +
                             std::to_string(copy->second) + " left to the server by name)");
        }
        if (updatePeer_ && !movedVersionPath_.empty()) {
          context_->Progress("update: the version file was read at " + app::UpdatePaths::GetVersionFileAddress() +
                             " (asked " + std::to_string(updatePeer_->RequestCount(movedVersionPath_)) + " time(s))");
        }
        if (updatePeer_ && !unsizedPaths_.empty()) {
          // Without a size the downloader asks for each file once, whole: no request names a range.
          int whole = 0, ranged = 0;
          for (const std::string& path : unsizedPaths_) {
            for (const std::string& range : updatePeer_->RangesSeen(path)) ++(range.empty() ? whole : ranged);
          }
          context_->Progress("update: the files of untold size were asked for in " + std::to_string(whole) +
                             " whole request(s) (size queries included) and " + std::to_string(ranged) + " by range");
        }
        {
          // The start screen's logo clip plays while the update runs; at its end its still is switched on.
          const bool still = static_cast<bool>(engine::GameObject::Find("StartLogo/Still"));
          context_->Progress(std::string("update: the start screen's logo clip ") +
                             (still ? "ended and switched its still on" : "is still playing"));
          auto yes = [](bool b) { return std::string(b ? "yes" : "no"); };
          context_->Progress("update: the start screen let the main scene in at stage " +
                             std::to_string(app::StartScreen::GetStage()) + " (its time shown " +
                             yes(app::StartScreen::IsTimerDone()) + ", its view ready " +
                             yes(app::StartScreen::IsViewReady()) + ", the update ready " +
                             yes(app::StartScreen::IsUpdateReady()) + ")");
        }
        if (update_->updated()) {
          context_->Progress("update finished; loading the main scene");
        } else {
          context_->Progress("update skipped: " + update_->skipReason() + "; loading the main scene");
        }
        if (updatePeer_ && !peerServesOn_) {
          // Its work is done; its threads would only wake for nothing from here on.
          updatePeer_->Stop();
          updatePeer_.reset();
          context_->Progress("stopped the loopback update peer");
        }
        break;
      default:
        break;
    }
  }
  if (app::AppLauncher::startupFailed()) {
    error = "module start-up failed: " + app::AppLauncher::startupError();
    return FrameResult::Failed;
  }
  if (!reportedRunning_ && app::AppLauncher::status() == app::AppLauncher::kRunning) {
    reportedRunning_ = true;
    context_->Progress("start-up finished: " + std::to_string(modulesStarted_) + " modules running");
    if (controller_) controller_->DidBecomeActive();
  }
  if (reportedRunning_ && !reportedLobby_ && app::SceneFlow::IsLobby() &&
      app::AppContext::GetInstance().ScriptsBound()) {
    reportedLobby_ = true;
    context_->Progress("lobby reached; boot scripts bound");
    StartBattleLink();
  }
  if (reportedLobby_ && app::LobbyEndpoint::IsSet() && !FollowSignIn(error)) return FrameResult::Failed;
  FollowBattle();
  // The player reads the alert on screen a while and closes it.
  if (app::PrepScreens::DismissAlert(alertSeconds_, waitStep_, kAlertSeconds)) {
    context_->Progress("the player closed an alert");
  }
  if (context_->Options().lobbyDrop) FollowLobbyDrop();
  if (context_->Options().battleDrop) FollowBattleDrop();
  if (context_->Options().matchLobbyDrop || context_->Options().serviceClosed) FollowMatchLobbyDrop();
  if (context_->Options().matchRecheck) FollowMatchRecheck();
  if (context_->Options().sessionEnd) FollowSessionEnd();
  if (context_->Options().noName) FollowNoName();
  if (context_->Options().serverClosing) FollowServerClosing();
  if (context_->Options().lobbyBurst) FollowLobbyBurst();
  if (context_->Options().roomEvents) FollowRoomEvents();
  if (context_->Options().roomMatch && lobbyPeer_) {
    roomMatch_.SetRosterOnResults(context_->Options().resultsRoster);
    roomMatch_.Frame(*lobbyPeer_, reportedSignIn_, waitStep_, [this](const std::string& line) { context_->Progress(line); });
  }
  if (context_->Options().lobbyStall) FollowLobbyStall();
  if (context_->Options().sideValues && reportedSignIn_ && !askedSideValues_) {
    script::LuaHost::GetInstance().DoString("SideValuesAsked = true", "host");
    askedSideValues_ = true;
  }
  if (context_->Options().testerTools && lobbyPeer_) {
    testerTools_.Frame(reportedSignIn_, waitStep_, [this](const std::string& line) { context_->Progress(line); },
                       *lobbyPeer_);
  }
  if (context_->Options().appEvents && controller_) {
    appEvents_.Frame(*controller_, reportedSignIn_, [this](const std::string& line) { context_->Progress(line); });
  }
  if (context_->Options().lobbyTour) {
    // The tour also asks the sample scripts for their own small lobby requests.
    if (reportedSignIn_ && !askedLobbyAsks_) {
      script::LuaHost::GetInstance().DoString("LobbyAsksWanted = true", "host");
      askedLobbyAsks_ = true;
      // The lobby tells the signed-in player of the rewards it granted (the daily sign-in's).
      if (lobbyPeer_) {
        net::Lobby141Request notice;
        std::vector<std::shared_ptr<net::LobbyRecord004>> items;
        for (auto [item, amount] : {std::pair<int64_t, int64_t>{11001, 100}, {50370, 1}}) {
          items.push_back(std::make_shared<net::LobbyRecord004>());
          items.back()->SetField0(item);
          items.back()->SetField1(amount);
        }
        notice.SetField0(std::move(items));
        notice.SetField1(2);
        lobbyPeer_->Push(141, &notice);
      }
    }
    lobbyTour_.Frame(reportedSignIn_, waitStep_, [this](const std::string& line) { context_->Progress(line); });
    // Then the scripts' own pass over the rest of their interface, which closes the views it opens.
    if (lobbyTour_.Done() && !askedScriptTour_) {
      script::LuaHost::GetInstance().DoString("ScriptApiTourWanted = true", "host");
      askedScriptTour_ = true;
      // The loopback servers answer the scripts' echo pings at once (headless there is no echo).
      engine::Ping::SetResponder([](const std::string& address) -> std::optional<int> {
        if (address == "127.0.0.1") return 0;
        return std::nullopt;
      });
      // And the lobby pushes a list of records the scripts hear as an event of their own.
      if (lobbyPeer_) {
        auto record = std::make_shared<net::LobbyRecord014>();
        record->SetField0("tour");
        record->SetField1(7);
        net::Lobby142Request push;
        push.SetField0({record});
        lobbyPeer_->Push(142, &push);
      }
    }
  }
  if (context_->Options().sceneTour) FollowSceneTour();
  if (context_->Options().restart) FollowRestart();
  // --battle's battle runs without the scripted match, whose statuses would mark it left.
  if (reportedSignIn_ && lobbyPeer_ && !context_->Options().battle) FollowMatch();
  if (player_->quitRequested()) return FrameResult::Quit;
  // The loopback match's road ends back in the lobby; the run stops there,
  // or the next match begins.
  if (backInLobby_ && (lobbyPeer_ || match_)) {
    // A hostile lobby has its say once the last match is over.
    if (matchesDone_ >= context_->Options().matches && !HostileLobbyDone()) return FrameResult::Continue;
    if (matchesDone_ >= context_->Options().matches && !ResultActionsAnswered()) return FrameResult::Continue;
    if (matchesDone_ >= context_->Options().matches) return FrameResult::Quit;
    if (!NextMatch(error)) return FrameResult::Failed;
  }
  return FrameResult::Continue;
}

// The result pages' action requests go out once the player is back in the lobby; the run waits a moment
// for the lobby's answer, so the request's whole trip is seen.
bool ClientStage::ResultActionsAnswered() {
  constexpr double kMostWaitSeconds = 5.0;
  if (!resultActionsSent_ || resultActionsAnswered_) return true;
  // Only answers that came after the tap count: the battle entry's own 418 goes to the same responder.
  if (const int answered = *resultActionAnswers_ - resultActionAnswersAtTap_; answered > 0) {
    resultActionsAnswered_ = true;
    context_->Progress("the lobby answered the result pages' action request(s): " + std::to_string(answered));
    return true;
  }
  if ((resultActionWait_ += waitStep_) < kMostWaitSeconds) return false;
  resultActionsAnswered_ = true;
  context_->Progress("the lobby did not answer the result pages' action request(s)");
  return true;
}

// The loopback lobby closes the client's connection a while after its sign-in;
// the client is expected to connect and sign in again by itself.
void ClientStage::FollowLobbyDrop() {
  constexpr double kSecondsBeforeDrop = 2.0;
  if (!reportedSignIn_ || !lobbyPeer_ || lobbyDropSignedInAgain_) return;
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (!lobbyDropped_) {
    if ((lobbyDropSeconds_ += waitStep_) < kSecondsBeforeDrop) return;
    lobbyDropped_ = true;
    context_->Progress("lobby: the lobby server closes the client's connection");
    lobbyDropsDone_ = 1;
    // A server that keeps failing closes each new connection as it arrives: the peer does it on its
    // own thread, so a client quicker than this frame cannot sign in on one meant to fail.
    lobbyPeer_->CloseNextConnections(context_->Options().lobbyDrops - 1);
    lobbyPeer_->CloseClient();
    return;
  }
  while (lobbyDropsDone_ < 1 + lobbyPeer_->ClosedOnArrival()) {
    ++lobbyDropsDone_;
    context_->Progress("lobby: the lobby server closes the client's new connection (drop " +
                       std::to_string(lobbyDropsDone_) + " of " + std::to_string(context_->Options().lobbyDrops) +
                       ")");
  }
  // What the game flow shows the player while it reconnects.
  ui::ConnectionDialogView* dialog = ui::ViewManager::GetInstance().GetView<ui::ConnectionDialogView>();
  if (dialog && dialog->IsVisible() && dialog->GetData().message != lobbyDropDialog_) {
    lobbyDropDialog_ = dialog->GetData().message;
    context_->Progress("lobby: the connection dialog shows '" + lobbyDropDialog_ + "' (" +
                       (dialog->HasAction() ? "button '" + dialog->GetData().button + "'" : std::string("no button")) +
                       ")");
  }
  PressConnectionDialog("lobby");
  if (login.GetState() != app::LoginManager::kSignedIn) {
    lobbyDropSeenDown_ = true;
  } else if (lobbyDropSeenDown_) {
    lobbyDropSignedInAgain_ = true;
    context_->Progress("lobby: signed in again after the dropped connection (account " +
                       std::to_string(login.GetAccountNumber()) + ")");
  }
}

// The player reads a connection dialog that offers its button a while and presses it.
void ClientStage::PressConnectionDialog(const char* where) {
  ui::ConnectionDialogView* dialog = ui::ViewManager::GetInstance().GetView<ui::ConnectionDialogView>();
  if (!dialog || !dialog->IsVisible() || !dialog->HasAction()) {
    connectionDialogSeconds_ = 0;
    return;
  }
  if ((connectionDialogSeconds_ += waitStep_) < kAlertSeconds) return;
  connectionDialogSeconds_ = 0;
  context_->Progress(std::string(where) + ": the player presses the connection dialog's '" + dialog->GetData().button +
                     "'");
  dialog->Confirm();
}

// Reports the connection dialog's message each time it changes (`last` holds the one reported),
// and its closing when asked.
void ClientStage::ReportConnectionDialog(const char* where, std::string& last, const std::string& suffix,
                                         bool reportClosed) {
  const ui::ConnectionDialogView* dialog = ui::ViewManager::GetInstance().GetView<ui::ConnectionDialogView>();
  const std::string shown = dialog && dialog->IsVisible() ? dialog->GetData().message : std::string();
  if (shown == last) return;
  if (!shown.empty()) {
    context_->Progress(std::string(where) + ": the connection dialog shows '" + shown + "'" + suffix);
  } else if (reportClosed) {
    context_->Progress(std::string(where) + ": the connection dialog closed");
  }
  last = shown;
}

// The loopback battle match closes the client's battle connection in the first round's play; the
// game flow's link recovery is expected to connect it again, the scripts to log in again, and the
// battle to go on.
void ClientStage::FollowBattleDrop() {
  if (!match_) return;
  if (battleDropBack_) {
    // A link that keeps failing ends with the connection-lost dialog.
    ReportConnectionDialog("battle", battleDropDialog_,
                           " after " + std::to_string(match_->GetSummary().clientDrops) + " drop(s)", false);
    return;
  }
  const net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  if (!battleDropSeen_) {
    if (match_->GetSummary().clientDrops == 0) return;
    battleDropSeen_ = true;
    context_->Progress("battle: the battle server closes the client's battle connection mid-round");
  }
  ReportConnectionDialog("battle", battleDropDialog_, "", true);
  if (holder.GetStage() < 2) {
    if (!battleDropSeenDown_) context_->Progress("battle: the battle channel is lost (login stage 0); reconnecting");
    battleDropSeenDown_ = true;
    return;
  }
  if (!battleDropSeenDown_ || match_->GetSummary().clientReturns == 0) return;
  battleDropBack_ = true;
  context_->Progress("battle: logged in to the battle again after the dropped connection (round " +
                     std::to_string(match_->GetSummary().roundsPlayed + 1) + ", " +
                     std::to_string(app::GameFlow::GetInstance().GetReconnectCount()) + " drop(s) counted)" +
                     (battleDropDialog_.empty() ? ", no dialog open" : ", the dialog still open"));
}

// A real server's lobby link can drop while the battle link stays: the loopback lobby closes the
// client's lobby connection once in the first round's play; with --service-closed it keeps the
// connection and closes its service to the player instead (status 2).
void ClientStage::FollowMatchLobbyDrop() {
  if (!match_ || !lobbyPeer_) return;
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (!matchLobbyDropped_) {
    const auto summary = match_->GetSummary();
    if (summary.stage != peers::BattleMatch::Stage::Playing || summary.roundsPlayed != 0) return;
    matchLobbyDropped_ = true;
    if (context_->Options().serviceClosed) {
      // The connection stays: the status alone sends the player back to the sign-in.
      context_->Progress("lobby: the lobby server closes its service to the player mid-round (status 2, flow " +
                         app::GameApp::GetInstance().GetFlowState() + ")");
      lobbyPeer_->PushStatus(2);
      return;
    }
    context_->Progress("lobby: the lobby server closes the client's lobby connection mid-round (flow " +
                       app::GameApp::GetInstance().GetFlowState() + ")");
    lobbyPeer_->CloseClient();
    return;
  }
  ReportConnectionDialog("lobby", matchLobbyDialog_, "", true);
  PressConnectionDialog("lobby");
  if (!matchLobbyBack_ && context_->Options().serviceClosed) {
    // No drop: the connection stays, and the scripts take the player through the sign-in back to the lobby.
    if (app::GameApp::GetInstance().GetFlowState() != app::SessionNames::kFlowNameA) return;
    matchLobbyBack_ = true;
    context_->Progress("lobby: back in the lobby after the service closed (status " +
                       std::to_string(session::ServerStatusManager::GetInstance().GetStatus()) + ", battle stage " +
                       std::to_string(net::ConnectionHolder::GetInstance().GetStage()) + ", " +
                       std::to_string(lobbyPeer_->AcceptCount()) + " lobby connection(s))");
    return;
  }
  if (!matchLobbyBack_) {
    if (login.GetState() != app::LoginManager::kSignedIn || lobbyPeer_->AcceptCount() < 2) return;
    matchLobbyBack_ = true;
    context_->Progress("lobby: signed in again after the lobby drop (flow " +
                       app::GameApp::GetInstance().GetFlowState() + ", battle stage " +
                       std::to_string(net::ConnectionHolder::GetInstance().GetStage()) + ")");
    return;
  }
  // The match goes on on the server without the player; once it is over, the lobby puts the player's
  // status back to the lobby's (no result: the player left it).
  if (!matchLobbyOver_) {
    if (match_->GetSummary().stage != peers::BattleMatch::Stage::Ended) return;
    matchLobbyOver_ = true;
    context_->Progress("lobby: the match is over without the player; the lobby sends its status 1");
    lobbyPeer_->PushStatus(1);
    return;
  }
  const app::GameFlow& flow = app::GameFlow::GetInstance();
  if (!backInLobby_ && flow.IsSessionReady() && !flow.IsDialogShown() &&
      session::ServerStatusManager::GetInstance().IsStatusOne()) {
    ReturnToLobby();
  }
}

// The client signed in again while the lobby holds it in a match (status 6) asks whether its session
// survived (1043) and waits for the match's assignment (1014), which the lobby sends in answer.
void ClientStage::FollowMatchRecheck() {
  if (!recheckMatch_ || !lobbyPeer_ || recheckDone_) return;
  ReportConnectionDialog("lobby", recheckDialog_, "", true);
  PressConnectionDialog("lobby");
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (!recheckBack_) {
    if (login.GetState() != app::LoginManager::kSignedIn || lobbyPeer_->AcceptCount() < 2) return;
    recheckBack_ = true;
    context_->Progress("lobby: signed in again while in the match (status " +
                       std::to_string(session::ServerStatusManager::GetInstance().GetStatus()) + ")");
  }
  const app::LobbySessionMachine* machine = app::GameFlow::GetInstance().SessionMachine();
  if (recheckAnswered_) {
    if (!machine || machine->Waiting1014() || machine->GetState() != 4) return;
    recheckDone_ = true;
    context_->Progress("lobby: the assignment ends the session check; the lobby session is established again");
    return;
  }
  if (*recheckAsks_ == 0) return;
  recheckAnswered_ = true;
  context_->Progress(std::string("lobby: the client asks whether its session survived (1043") +
                     (machine && machine->Waiting1014() ? ", waiting for the assignment" : "") +
                     "); the lobby answers with the match's assignment");
  lobbyPeer_->StartMatch(*recheckMatch_);
}

bool ClientStage::LobbyStepDue(bool done, bool lobbyFlowOnly, double& seconds, double at) {
  if (done || !reportedSignIn_ || !lobbyPeer_) return false;
  if (lobbyFlowOnly && app::GameApp::GetInstance().GetFlowState() != app::SessionNames::kFlowNameA) return false;
  seconds += waitStep_;
  return seconds >= at;
}

// A real lobby ends a session it will not keep (reason 2: the account signed in elsewhere): the client
// forgets the lobby's address, so no reconnect follows; the game flow tells the player the connection is
// lost, and the player's retry starts the client again, which signs in anew.
void ClientStage::FollowSessionEnd() {
  constexpr double kSecondsBeforeEnd = 2.0;
  constexpr int64_t kSignedInElsewhere = 2;
  if (!LobbyStepDue(sessionEndSignedInAgain_, false, sessionEndSeconds_, sessionEnded_ ? 0 : kSecondsBeforeEnd)) return;
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (!sessionEnded_) {
    sessionEnded_ = true;
    context_->Progress("lobby: the lobby server ends the client's session (reason 2, signed in elsewhere)");
    lobbyPeer_->EndSession(kSignedInElsewhere);
    return;
  }
  ReportConnectionDialog("lobby", sessionEndDialog_, "", false);
  PressConnectionDialog("lobby");
  if (login.GetState() != app::LoginManager::kSignedIn) {
    if (!sessionEndSeenDown_) {
      context_->Progress(std::string("lobby: session over; the lobby's address is ") +
                         (net::LobbyConnectionManager::GetInstance().HasHost() ? "kept" : "forgotten"));
    }
    sessionEndSeenDown_ = true;
  } else if (sessionEndSeenDown_) {
    sessionEndSignedInAgain_ = true;
    context_->Progress("lobby: signed in again after the ended session (account " +
                       std::to_string(login.GetAccountNumber()) + ")");
  }
}

// A busy lobby server takes the first connection but does not answer its sign-in; the game flow's
// watchdog gives up on the step after 7 s and offers a retry, which the player presses once the
// server answers again: the client starts over and signs in.
void ClientStage::FollowLobbyStall() {
  if (!lobbyPeer_ || lobbyStallSignedIn_) return;
  if (!lobbyStallAnswered_) {
    const ui::ConnectionDialogView* dialog = ui::ViewManager::GetInstance().GetView<ui::ConnectionDialogView>();
    if (app::GameFlow::GetInstance().WatchdogFirings() == 0 || !dialog || !dialog->IsVisible()) return;
    lobbyStallAnswered_ = true;
    context_->Progress("lobby: the sign-in had no answer within 7 s; the connection dialog shows '" +
                       dialog->GetData().message + "' (button '" + dialog->GetData().button +
                       "'); the lobby server answers again");
    lobbyPeer_->SetSilent(false);
  }
  PressConnectionDialog("lobby");
  if (app::LoginManager::GetInstance().GetState() != app::LoginManager::kSignedIn) return;
  lobbyStallSignedIn_ = true;
  context_->Progress("lobby: signed in after the retry (account " +
                     std::to_string(app::LoginManager::GetInstance().GetAccountNumber()) + ", lobby connections " +
                     std::to_string(lobbyPeer_->AcceptCount()) + ")");
}

// A real lobby tells a signed-in player the lobby status (1); the game flow sends an account that has no
// name yet back to the entry screen (the scripts report it), from where the player goes on once the
// session is up.
void ClientStage::FollowNoName() {
  if (!LobbyStepDue(noNameStatusSent_, true, noNameSeconds_, 0)) return;
  noNameStatusSent_ = true;
  context_->Progress(std::string("lobby: the account has no name (") +
                     (session::PlayerData::GetInstance().IsNameMissing() ? "missing" : "set") +
                     "); the lobby sends its status 1");
  lobbyPeer_->PushStatus(1);
}

// The lobby says its service is closing (status 2) while the player is in the lobby: the game flow
// empties the party's slots, and the player stays signed in.
void ClientStage::FollowServerClosing() {
  constexpr double kSecondsBeforeStatus = 2.0;
  constexpr double kSecondsToApply = 1.0;
  constexpr int64_t kServiceClosing = 2;
  if (!LobbyStepDue(closingReported_, true, closingSeconds_,
                    closingSent_ ? kSecondsBeforeStatus + kSecondsToApply : kSecondsBeforeStatus)) {
    return;
  }
  auto holdsParty = [] {
    const app::PartySlots& party = app::PartySlots::GetInstance();
    return party.IsActive() || party.GetPartyName();
  };
  if (!closingSent_) {
    closingSent_ = true;
    context_->Progress(std::string("lobby: the lobby sends its status 2 (the service closing); the party's slots ") +
                       (holdsParty() ? "hold a party" : "hold no party"));
    lobbyPeer_->PushStatus(kServiceClosing);
    return;
  }
  closingReported_ = true;
  const bool signedIn = app::LoginManager::GetInstance().GetState() == app::LoginManager::kSignedIn;
  context_->Progress(std::string("lobby: after the status 2 the party's slots ") +
                     (holdsParty() ? "still hold a party" : "hold no party") +
                     "; the player is " + (signedIn ? "still signed in" : "signed out") + " (flow " +
                     app::GameApp::GetInstance().GetFlowState() + ")");
}

// A burst of the player-flag result push (143), more than the client's receive queue holds, once the
// player is in the lobby: the socket stops reading at the queue's bound and reads on from half of it,
// so the client takes every push, a frame's share at a time, and stays signed in.
void ClientStage::FollowLobbyBurst() {
  constexpr double kSecondsBeforeBurst = 2.0;
  constexpr double kSecondsToTake = 20.0;
  constexpr int kBurstTag = 143;
  constexpr size_t kBurst = 10 * net::LobbySocketBase::DefaultMaxQueuedPackets;
  if (!LobbyStepDue(burstReported_, true, burstSeconds_, burstSent_ ? 0 : kSecondsBeforeBurst)) return;
  battle::PlayerFlagListener& listener = battle::PlayerFlagListener::GetInstance();
  if (!burstSent_) {
    burstSent_ = true;
    burstBefore_ = listener.ReceivedCount(kBurstTag);
    net::Lobby143Request push;
    push.SetField0("burst");
    lobbyPeer_->Flood(kBurstTag, &push, kBurst);
    context_->Progress("lobby: the lobby sends a burst of " + std::to_string(kBurst) + " pushes (" +
                       std::to_string(kBurstTag) + "), " + std::to_string(kBurst / net::LobbySocketBase::DefaultMaxQueuedPackets) +
                       " times the client's receive queue");
    return;
  }
  const int taken = listener.ReceivedCount(kBurstTag) - burstBefore_;
  if (taken < static_cast<int>(kBurst) && burstSeconds_ < kSecondsBeforeBurst + kSecondsToTake) return;
  burstReported_ = true;
  const bool signedIn = app::LoginManager::GetInstance().GetState() == app::LoginManager::kSignedIn;
  context_->Progress("lobby: the client took " + std::to_string(taken) + " of the burst's " + std::to_string(kBurst) +
                     " pushes and is " + (signedIn ? "still signed in" : "signed out"));
}

// A signed-in player's room as the lobby tells it, push by push: the room flow files what each one
// carries (the room's state and value, the joining mate's record) and passes it on to the scripts.
void ClientStage::FollowRoomEvents() {
  constexpr double kSecondsBeforeRoom = 2.0;
  constexpr double kSecondsToRead = 1.0;
  if (!LobbyStepDue(roomEventsReported_, false, roomEventsSeconds_,
                    roomEventsPushed_ == 0 ? kSecondsBeforeRoom : kSecondsBeforeRoom + kSecondsToRead)) {
    return;
  }
  if (roomEventsPushed_ == 0) {
    peers::LobbyPeer::RoomScript room;
    room.ownerId = session::PlayerData::GetInstance().GetPlayerId();
    roomEventsPushed_ = lobbyPeer_->PushRoomLife(room);
    roomMateId_ = room.mateId;
    context_->Progress("lobby: the lobby tells the room's life (" + std::to_string(roomEventsPushed_) + " pushes)");
    return;
  }
  roomEventsReported_ = true;
  const session::LobbyStateHolder& state = session::LobbyStateHolder::GetInstance();
  const auto mate = session::PlayerInfoCache::GetInstance().TryGet(roomMateId_);
  context_->Progress("lobby: the room flow holds the room's status " + std::to_string(state.GetStatus()) + ", value " +
                     std::to_string(state.GetValue()) + ", owner " + std::to_string(state.GetIdC()) + "; the mate " +
                     std::to_string(roomMateId_) + (mate ? " known as \"" + mate->name + "\"" : " unknown"));
  const util::TeamRegistry& teams = app::AppContext::GetInstance().GetTeamRegistry();
  const std::shared_ptr<util::TeamEntry> entry = teams.FindEntry(roomMateId_);
  const auto* pending = std::any_cast<std::shared_ptr<net::Lobby1034Request>>(&teams.GetPendingMessage());
  context_->Progress(std::string("lobby: the room's teams hold the mate ") +
                     (entry ? std::string(entry->flag ? "ready" : "not ready") + (entry->lastFlag ? ", marked" : ", unmarked")
                            : "nowhere") +
                     "; the pending start " +
                     (pending && *pending ? "of room " + std::to_string((*pending)->GetField0()) : std::string("none")));
}

// While the scripts show the settings' first page, the player presses its restart button once; the
// client restarts in place (its session state reset) and is expected to sign in again by itself.
void ClientStage::FollowRestart() {
  if (!reportedSignIn_ || restartSignedInAgain_) return;
  const app::LoginManager& login = app::LoginManager::GetInstance();
  if (!restartPressed_) {
    const auto* settings = ui::ViewManager::GetInstance().GetView<ui::SettingsView>();
    if (!settings || !settings->IsVisible()) return;
    const auto* general = dynamic_cast<const ui::GeneralSettingsPage*>(settings->Current());
    const engine::Ref<engine::Transform> content = general ? general->content() : nullptr;
    const engine::Ref<engine::Transform> button =
        content ? content->Find(std::string(ui::GeneralSettingsPage::kAccountPath) + "/" +
                                ui::GeneralSettingsPage::kRestartPath)
                : nullptr;
    if (!button) return;
    restartPressed_ = true;
    context_->Progress("restart: the player presses the settings' restart button (account " +
                       std::to_string(login.GetAccountNumber()) + ")");
    engine::EventSystem::Click(button->gameObject());
    return;
  }
  if (login.GetState() != app::LoginManager::kSignedIn) {
    restartSeenDown_ = true;
  } else if (restartSeenDown_) {
    restartSignedInAgain_ = true;
    context_->Progress("restart: signed in again after the restart (account " +
                       std::to_string(login.GetAccountNumber()) + ", " +
                       std::to_string(session::SessionResetSteps::Count()) + " session reset steps)");
  }
}

void ClientStage::FollowSceneTour() {
  if (!reportedSignIn_ || sceneTourReported_) return;
  if (!askedSceneTour_) {
    script::LuaHost::GetInstance().DoString("SceneTourWanted = true", "host");
    askedSceneTour_ = true;
    sceneTourReleases_ = app::TransitionState::ReleaseCount();
    return;
  }
  // The scripts' tour ends back in the lobby after its second transition.
  const int released = app::TransitionState::ReleaseCount() - sceneTourReleases_;
  if (released < 4 || !app::SceneFlow::IsLobby()) return;
  sceneTourReported_ = true;
  // The transition's scene comes from the common bundle, which its request gives back once the scene is in.
  const std::shared_ptr<app::BundleRecord> common = app::BundleCache::GetInstance().FindRecord("common");
  context_->Progress("summary: scene tour: the transitions released unused assets " + std::to_string(released) +
                     " time(s); the scene flow is in state " + std::to_string(app::SceneFlow::GetInstance().current()) +
                     "; the common bundle " +
                     (common ? std::string(common->CurrentState->Name()) + " with " + std::to_string(common->RefCount) +
                                   " reference(s)"
                             : std::string("not in use")));
}

// What the client's router read and found no handler for (no route, or no scripts' handler after its
// route), by id, and apart from them the messages it knows and takes no action on.
std::string ClientStage::HostileDrops() const {
  const battle::BattleClient* router = battle::BattleClient::Current();
  if (!router) return {};
  const auto list = [](const std::map<uint32_t, int>& byId) {
    std::string ids;
    int total = 0;
    for (const auto& [id, count] : byId) {
      total += count;
      ids += (ids.empty() ? "" : " ") + std::to_string(id);
    }
    return std::to_string(total) + (total == 1 ? " message" : " messages") + (ids.empty() ? "" : " (ids " + ids + ")");
  };
  const int between = battle::routing::MessageRoutes::DroppedOutsideBattle();
  return "; the client's router found no handler for " + list(router->DroppedById()) +
         "; it read with no action to take " + list(router->NoActionById()) + "; with no battle running it dropped " +
         std::to_string(between) + (between == 1 ? " message" : " messages") + " it routes";
}

// The hostile lobby's faults, one per session: each must close the client's connection with an error,
// and the client must reconnect and sign in again before the next.
bool ClientStage::HostileLobbyDone() {
  static constexpr struct {
    peers::LobbyPeer::Fault fault;
    const char* what;
  } kFaults[] = {
      {peers::LobbyPeer::Fault::BadFields, "a malformed body"},
      {peers::LobbyPeer::Fault::TruncatedPacket, "a truncated packet"},
      {peers::LobbyPeer::Fault::OversizeLength, "an oversized frame"},
      {peers::LobbyPeer::Fault::BadPacking, "bytes that do not unpack"},
      {peers::LobbyPeer::Fault::CloseMidFrame, "half a frame and the connection closed"},
  };
  static_assert(std::size(kFaults) == std::size(HostileLobby{}.reported));
  // Each session's loss, reconnect and sign-in, however slow (the client waits out its reconnect window).
  static constexpr double kSecondsPerFault = 20.0;
  if (!context_->Options().hostilePeer || !lobbyPeer_) return true;
  const size_t count = std::size(kFaults);
  const bool signedIn = net::NetSend::IsLobbyConnected() &&
                        app::LoginManager::GetInstance().GetState() == app::LoginManager::kSignedIn;
  if (hostileLobby_.sent > 0 && !hostileLobby_.lost) hostileLobby_.lost = !net::NetSend::IsLobbyConnected();
  const bool answered = hostileLobby_.sent == 0 || (hostileLobby_.lost && signedIn);
  if (answered && hostileLobby_.sent > 0 && !hostileLobby_.reported[hostileLobby_.sent - 1]) {
    hostileLobby_.reported[hostileLobby_.sent - 1] = true;
    ++hostileLobby_.recovered;
    context_->Progress(std::string("hostile lobby: after ") + kFaults[hostileLobby_.sent - 1].what +
                       " the client reconnected and signed in again");
  }
  if (hostileLobby_.sent == count && answered) {
    context_->Progress("hostile lobby: " + std::to_string(hostileLobby_.recovered) + " of " + std::to_string(count) +
                       " faults answered by a new session");
    return true;
  }
  if (answered && signedIn) {
    lobbyPeer_->SendFault(kFaults[hostileLobby_.sent].fault);
    context_->Progress(std::string("hostile lobby: sent ") + kFaults[hostileLobby_.sent].what);
    ++hostileLobby_.sent;
    hostileLobby_.lost = false;
    hostileLobby_.seconds = 0;
    return false;
  }
  if ((hostileLobby_.seconds += waitStep_) < kSecondsPerFault) return false;
  context_->Progress(std::string("hostile lobby: no new session after ") + kFaults[hostileLobby_.sent - 1].what +
                     "; the run stops");
  hostileLobby_.sent = count;
  hostileLobby_.reported[count - 1] = true;
  hostileLobby_.lost = true;
  return true;
}

void ClientStage::FollowMatch() {
  const session::ServerDataManagerB& regions = session::ServerDataManagerB::GetInstance();
  const session::RegionListHandler& regionList = session::RegionListHandler::GetInstance();
  if (!reportedRegions_ && regions.GetCount() > 0 && regionList.ProbeStarts() > 0 && !regionList.HasProbe()) {
    reportedRegions_ = true;
    int measured = 0;
    regions.ForEachRegion([&](const session::RegionEntry& region) { measured += region.value >= 0 ? 1 : 0; });
    context_->Progress("lobby: " + std::to_string(regions.GetCount()) + " battle regions listed, " +
                       std::to_string(measured) + " measured; region " + std::to_string(regions.GetStoredInt()) +
                       " selected");
  }
  // The player closes the lobby's alert before looking for a match.
  if (!matchRequested_ && !context_->Options().noMatch && !app::PrepScreens::AlertShown()) {
    matchRequested_ = true;
    peers::LobbyPeer::MatchScript match;
    match.playerId = session::PlayerData::GetInstance().GetPlayerId();
    // The match's members by the ids the battle server gives them.
    const auto clientId = static_cast<uint32_t>(match.playerId);
    match.teammates = peers::PeerPlayers::SideIds(clientId, context_->Options().peerPlayers, 1);
    match.opponents = peers::PeerPlayers::SideIds(clientId, context_->Options().peerPlayers, 2);
    match.battleServer = battleServer_;
    match.matchId = matchId_;
    match.mapRow = kBattleMapRow;
    match.modeRow = context_->Options().markedMode ? kMarkedModeRow : kLobbyModeRow;
    match.answerMarks = context_->Options().markedMode;
    // The second of two matches is a flagged one.
    match.matchKind = matchesDone_ % 2 == 1 ? 1 : 0;
    match.matchText = matchText_;
    match.prepSteps = true;
    if (context_->Options().prepItems) {
      match.prepItemsA = {kPrepItemsA[0], kPrepItemsA[1]};
      match.prepItemsB = {kPrepItemsB[0], kPrepItemsB[1]};
    }
    // The sample player's two characters; the player keeps the first.
    match.characterChoices = {1, 2};
    if (context_->Options().matchRecheck && matchesDone_ == 0) {
      // The lobby has put the player in its match when the connection drops: the assignment waits for the
      // client's session check.
      recheckMatch_ = match;
      lobbyPeer_->SetResponder(net::kLobbySessionCheckTag, [asks = recheckAsks_](const peers::LobbyPeer::Request&) {
        ++*asks;
        return std::unique_ptr<net::TaggedMessage>();
      });
      lobbyPeer_->PushStatus(match.roomStatus);
      context_->Progress("lobby: the lobby puts the player in its match (status " + std::to_string(match.roomStatus) +
                         ") and closes the client's connection");
      lobbyPeer_->CloseClient();
    } else {
      lobbyPeer_->StartMatch(match);
    }
  }
  // The player's taps through the preparation steps; the server starts the
  // match once the last one is asked for.
  if (!reportedMatchStart_ && app::PrepScreens::Step() > 0 && ++prepFrames_ >= kPrepStepFrames) {
    const int step = app::PrepScreens::Step();
    if (step != prepStepShown_) {
      prepStepShown_ = step;
      context_->Progress("lobby: match preparation at step " + std::to_string(step));
    }
    // On the first step the player asks about the mode once a match with the screen's mode button.
    if (!askedMode_ && step == 1 && app::PrepScreens::AskMode()) askedMode_ = true;
    // On the loadout step the player changes an option of its weapon once a match before going on.
    std::string picked;
    if (!pickedOption_) picked = app::PrepScreens::PickOption();
    // In the third match the player also takes another start slot on the map, and works its weapon's cell
    // too: another option from its strip.
    std::optional<int> slot;
    if (!tappedSlot_ && matchesDone_ == 2 && step == 1) {
      const auto [markers, locked] = tappedMarkers_ ? std::pair{0, 0} : TapSlotMarkers();
      if (markers > 0) {
        tappedMarkers_ = true;
        context_->Progress("the player tapped " + std::to_string(markers) + " slot marker(s), " +
                           std::to_string(locked) + " of them locked");
      }
      slot = TapOtherSlot();
    }
    std::string tapped;
    if (picked.empty() && pickedOption_ && !tappedCell_ && matchesDone_ == 2) tapped = TapWeaponCell();
    // With the items offered, the player then equips another item from its cell.
    std::string item;
    if (context_->Options().prepItems && picked.empty() && pickedOption_ && !tappedItem_ && step == 3) {
      item = TapItemCell();
    }
    // Back on the slot step once from the next one, by its tab.
    const bool tab = !slot && tappedSlot_ && !tappedTab_ && step == 2 && TapStepTab(1);
    // Then, its weapon worked, it opens the roster overlay's panel once.
    const bool roster = !tab && !slot && picked.empty() && tapped.empty() && item.empty() && tappedCell_ && !tappedRoster_ &&
                        TapRosterButton();
    if (roster) {
      tappedRoster_ = true;
      context_->Progress("the player tapped the roster's open button");
      prepFrames_ = 0;
    } else if (tab) {
      tappedTab_ = true;
      context_->Progress("the player went back to step 1 by its tab");
      prepFrames_ = 0;
    } else if (slot) {
      tappedSlot_ = true;
      context_->Progress("the player asked for the start slot " + std::to_string(*slot));
      prepFrames_ = 0;
    } else if (!picked.empty()) {
      pickedOption_ = true;
      context_->Progress("the player picked the weapon option " + picked);
      prepFrames_ = 0;
    } else if (!item.empty()) {
      tappedItem_ = true;
      context_->Progress("the player equipped " + item + " from its cell");
      prepFrames_ = 0;
    } else if (!tapped.empty()) {
      tappedCell_ = true;
      context_->Progress("the player picked from its weapon cell's strip the option of " + tapped);
      prepFrames_ = 0;
    } else if (context_->Options().markedMode && step == 4 && markTaps_ < 2) {
      // On the ready step the player volunteers to be the marked player, then withdraws once the
      // lobby's answer has turned the button round.
      const std::string label = TapMarkButton(markLabel_);
      if (!label.empty()) {
        markLabel_ = label;
        ++markTaps_;
        context_->Progress("the player tapped the ready step's mark button (\"" + label + "\")");
        prepFrames_ = 0;
      }
    } else if (app::PrepScreens::Next()) {
      prepFrames_ = 0;
    }
  }
  const int status = session::ServerStatusManager::GetInstance().GetStatus();
  if (status != reportedStatus_) {
    reportedStatus_ = status;
    context_->Progress("lobby: status " + std::to_string(status));
  }
  const battle::CurrentObjectHolder& holder = battle::CurrentObjectHolder::GetInstance();
  if (!reportedAssignment_ && holder.GetCurrent() && holder.GetCurrent().get() != earlierAssignment_) {
    reportedAssignment_ = true;
    const auto& report = holder.GetReport();
    // A flagged assignment rebuilds the application's team table from its sides at once.
    std::string teams;
    if (holder.GetCurrent()->GetField0() == 1) {
      const util::TeamPair& pair = app::AppContext::GetInstance().GetTeamRegistry().GetTeams();
      teams = "; flagged: the team table holds " + std::to_string(pair.First().size()) + " and " +
              std::to_string(pair.Second().size()) + " players from it";
    }
    // The assignment names the map and the mode; the match's own id comes with its start.
    context_->Progress("lobby: match assigned (map row " + std::to_string(holder.GetCurrent()->GetField2()) +
                       ", mode row " + std::to_string(holder.GetCurrent()->GetField3()) + "; " +
                       std::to_string(report ? report->GetMembers().size() : 0) + " players in the report" + teams + ")");
  }
  const std::string& text = battle::LobbyPushHub::GetInstance().GetLastMatchText();
  if (!reportedMatchStart_ && text == matchText_) {
    reportedMatchStart_ = true;
    context_->Progress("lobby: match " + std::to_string(session::MatchIdHolder::GetInstance().Get()) + " started (\"" +
                       text + "\"); flow " + app::GameApp::GetInstance().GetFlowState() + "; battle server " +
                       (battleServer_.empty() ? std::string("none") : battleServer_));
    // The scripts connect channel 2 to the server the match start names and log in there.
    if (!battleServer_.empty() && battleStep_ == BattleStep::None) battleStep_ = BattleStep::LoggingIn;
  }
  if (!reportedBattleStart_ && world::GameMain::GetInstance().GetSession()) {
    reportedBattleStart_ = true;
    context_->Progress("battle started: the scripts made the battle session");
  }
}

bool ClientStage::LoadBotPlanFile(const std::string& path, std::string& planError) {
  std::optional<bot::BotPlan> plan = bot::LoadBotPlan(path, planError);
  if (!plan) return false;
  const uint64_t seed = context_->Options().botSeed;
  context_->Progress("bot: plan '" + plan->name + "' of " + std::to_string(plan->steps.size()) + " steps, seed " +
                     std::to_string(seed));
  // The peer's fire spares the local player while the plan may still run.
  botPlanSeconds_ = 0;
  for (const bot::BotStep& step : plan->steps) botPlanSeconds_ += step.seconds;
  botPlanSeconds_ *= 1.0 + std::max(0.0f, plan->jitter);
  botPlan_ = std::make_unique<bot::BotPlan>(*plan);
  bot_ = std::make_unique<bot::Bot>(std::move(*plan), seed);
  return true;
}

bool ClientStage::StartMatchServer(int port, std::string& error) {
  const HostOptions& options = context_->Options();
  peers::BattleMatch::Settings settings;
  // Each further match plays on from the next seed.
  settings.seed = options.seed + static_cast<uint64_t>(matchesDone_);
  // Once a match the peer's players take the client's player down near the first round's end;
  // the bot's plan waits for the next round, so the spare covers that wait too.
  // Rounds of the length the bot's plan is made for, unless asked for otherwise.
  const double roundSeconds = !options.roundSecondsGiven && botPlan_ && botPlan_->roundSeconds
                                  ? static_cast<double>(*botPlan_->roundSeconds)
                                  : options.roundSeconds;
  settings.prepSeconds = options.prepSeconds.value_or(peers::BattleMatch::kPrepSeconds);
  settings.strikeClientAt = std::max(0.5, roundSeconds - options.strikeLead);
  settings.strikeKillKind = options.strikeKind;
  settings.spareClientSeconds = botPlanSeconds_ + options.strikeLead + peers::BattleMatch::kRoundBreakSeconds +
                                settings.prepSeconds;
  if (!botPlan_ && roundSeconds >= kUnplannedStrikeRound) {
    // Early enough for the replay and the watching of a mate to follow within the round; the peer's
    // other fire leaves the fall to the strike.
    settings.strikeClientAt = kUnplannedStrikeAt;
    settings.spareClientSeconds =
        std::max(settings.spareClientSeconds, kUnplannedStrikeAt + 2 * settings.prepSeconds);
  }
  if (options.strikeAfterWire) {
    settings.strikeAfterWire = *options.strikeAfterWire;
    settings.strikeClientAt = -1;
  }
  if (options.strikeAfterBreaks) {
    settings.strikeAfterBreaks = *options.strikeAfterBreaks;
    settings.strikeClientAt = -1;
  }
  if (options.spareClient) {
    settings.strikeClientAt = -1;
    settings.strikeAfterWire = -1;
    settings.strikeAfterBreaks = -1;
    settings.spareClientSeconds = (roundSeconds + 2 * settings.prepSeconds) * std::max(1, options.rounds);
  }
  settings.rounds = options.rounds;
  settings.roundSeconds = roundSeconds;
  settings.peerPlayers = options.peerPlayers;
  settings.mapRow = kBattleMapRow;
  settings.modeRow = kBattleModeRow;
  // The battle hooks' road plays the objective points' mode: its scripts ask the variants to run again.
  if ((options.matches > 1 && matchesDone_ % 2 == 1) || options.battleHooks || options.variantB) {
    settings.modeRow = options.variantB ? kVariantModeRowB : kVariantModeRow;
    settings.variantSelected = kVariantSelected;
    settings.variantPrefab = (fs::path(context_->DataDir()) / kVariantPrefab).string();
  }
  for (int i = 0; i < 2; ++i) {
    settings.equipment[i] = kLoadoutEquipment[i];
    settings.items[i] = kLoadoutItems[i];
  }
  settings.clientCharacter = static_cast<uint32_t>(MatchCharacter(options, matchesDone_));
  settings.clientSide = options.side;
  if (settings.clientCharacter == kSecondCharacter) {
    settings.clientEquipment2 = kSecondCharacterWeapon;
    settings.clientItem2 = kSecondCharacterWeaponItem;
  }
  if (settings.clientCharacter == kScopeCharacter) {
    settings.clientEquipment1 = kScopeCharacterWeapon;
    settings.clientItem1 = kScopeCharacterWeaponItem;
    settings.clientEquipment2 = kScopeCharacterSecondWeapon;
    settings.clientItem2 = kScopeCharacterSecondWeaponItem;
  }
  if (settings.clientCharacter == kExtraGunCharacter) {
    settings.clientEquipment2 = kExtraGunCharacterWeapon;
    settings.clientItem2 = kExtraGunCharacterWeaponItem;
  }
  if (settings.clientCharacter == kBurstCharacter) {
    settings.clientEquipment1 = kBurstCharacterWeapon;
    settings.clientItem1 = kBurstCharacterWeaponItem;
    settings.clientEquipment2 = kBurstCharacterSecondWeapon;
    settings.clientItem2 = kBurstCharacterSecondWeaponItem;
  }
  // The second-hand gun first: the burst carbine in hand, the sidearm in use beside it; its kit's item
  // gets the server's use windows.
  settings.itemWindows = settings.clientCharacter == kInUseCharacter;
  if (settings.clientCharacter == kInUseCharacter) {
    settings.clientEquipment1 = kInUseCharacterWeapon;
    settings.clientItem1 = kInUseCharacterWeaponItem;
    settings.clientEquipment2 = kBurstCharacterWeapon;
    settings.clientItem2 = kBurstCharacterWeaponItem;
  }
  if (settings.clientCharacter == kLauncherCharacter) {
    settings.clientEquipment2 = kLauncherCharacterWeapon;
    settings.clientItem2 = kLauncherCharacterWeaponItem;
  }
  if (settings.clientCharacter == kStintCharacter) {
    settings.clientEquipment1 = kStintCharacterWeapon;
    settings.clientItem1 = kStintCharacterWeaponItem;
    settings.clientEquipment2 = kStintCharacterThrowable;
    settings.clientItem2 = kStintCharacterThrowableItem;
  }
  // On the second side one opponent is the server's bot (the sample bot row 1), shown by its row's name.
  if (options.side == 2) settings.serverBot = kServerBotRow;
  // The zone kit's match: an opponent throws a zone charge of its own too; so does one in the lobby's
  // match of the first character, as opponents with the sample kits use them.
  settings.peerZoneCharge = settings.clientCharacter == kZoneCharacter ||
                            (!options.battle && settings.clientCharacter == kFirstCharacter);
  // In the lobby's match early, before the fight thins out the opponents.
  if (settings.clientCharacter == kFirstCharacter) settings.peerZoneChargeAfter = kLobbyZoneChargeAfter;
  settings.peerTools = options.peerTools;
  settings.repeatRemovals = options.repeatRemovals;
  // The zone kit's match also has a bare plate slot walked through its stages by the server.
  settings.plateStages = settings.clientCharacter == kZoneCharacter;
  // And its opponents pick their carried objects up rather than let them go.
  settings.carriedPickUp = settings.clientCharacter == kZoneCharacter;
  // The surface device's kit: no device is out when its match begins.
  if (settings.clientCharacter == kSurfaceCharacter) settings.objectiveStart = 0;
  // The objective character's match: the same device, carried onto the depot's objective sites in the
  // objective mode, whose scene prefab the server reads the sites from as the client loads them.
  if (settings.clientCharacter == kObjectiveCharacter) {
    settings.objectiveStart = 0;
    settings.modeRow = kObjectiveModeRow;
    settings.objectivePrefab = (fs::path(context_->DataDir()) / kObjectivePrefab).string();
  }
  // The target device's kit: its match begins with an opponent's device placed in front of it.
  settings.targetDevice = settings.clientCharacter == kTargetCharacter;
  if (settings.targetDevice) settings.objectiveStart = peers::PeerTargetDevice::kPlaced;
  settings.targetContest = settings.targetDevice && options.targetContest;
  // The sensor's kit: its match begins with an opponent's sensor on the doorway in front of it.
  settings.volumeSensor = settings.clientCharacter == kSensorCharacter;
  // The dart kit's pick-up: a sensor device of its dart item lies in front of it to take back.
  settings.dartSensor = options.dartPickup && settings.clientCharacter == kDartCharacter;
  // The placeable device kit's notice: two of its devices out in front of it, given back after a while.
  settings.deviceNotice = options.deviceNotice && settings.clientCharacter == kPlaceableDeviceCharacter;
  settings.humEffect = options.humEffect;
  settings.peerThrow = options.peerThrow;
  settings.noticeFlood = options.noticeFlood;
  // A slow link's delivery of the battle's opening: the start and what follows it a few bytes at a time.
  if (options.trickledStart) settings.trickledStart = 800;
  settings.windowRefused = options.windowRefused;
  settings.carryAtStrike = options.carryAtStrike;
  settings.strikeRelays = options.strikeRelays;
  // The two-sided device's kit: an opponent has the server's area device out behind it each round.
  settings.peerAreaDevice = settings.clientCharacter == kTwoSidedCharacter;
  // The remote-view drone's kit: its car left out is kept for it and can be looked through from afar.
  settings.droneRemoteView = settings.clientCharacter == kDroneCharacter;
  // The reviver's kit: the downed mate lies beside the client's player until it is revived.
  settings.mateAwaitsRevive = settings.clientCharacter == kReviveCharacter;
  // The launcher kit's match: an opponent carries one too, and its round kills the client's player.
  settings.launchedStrike = settings.clientCharacter == kLauncherCharacter;
  // The tool kinds' kit: an opponent plays it too and takes its variant tool out now and then.
  settings.peerVariantTool = settings.clientCharacter == kToolKindsCharacter;
  settings.peerKitItem = static_cast<uint16_t>(options.peerKitItem);
  // Once the bot's plan is done, the server knocks its character down and gets it up again: the first
  // character's plan ends with its drone's leave; the second's is done well before the last round's end.
  // The scope and supply characters' plans are done well before the end too; the server tells their
  // agents they are downed and up again rather than sending the full state.
  settings.knockDownByNotices = settings.clientCharacter == kScopeCharacter ||
                                settings.clientCharacter == kSupplyCharacter || options.downForms;
  settings.knockDownChain = options.downForms;
  settings.knockDownMidway = options.downLyingDown   ? peers::BattleMatch::Settings::MidwayDown::LyingDown
                             : options.downGettingUp ? peers::BattleMatch::Settings::MidwayDown::GettingUp
                                                     : peers::BattleMatch::Settings::MidwayDown::Never;
  settings.knockDownClient = settings.clientCharacter == kSecondCharacter || settings.knockDownByNotices ||
                                     settings.droneRemoteView
                                 ? peers::BattleMatch::Settings::KnockDown::BeforeTheEnd
                                 : peers::BattleMatch::Settings::KnockDown::AfterDroneLeave;
  settings.clockMs = kBattleClockMs;
  // The map's walls, from the scene the client loads for the same map row.
  settings.mapScene = (fs::path(context_->DataDir()) / kBattleMapScene).string();
  // Its wall segments' blocks, from the same assets the client builds them from.
  settings.mapResources = (fs::path(context_->DataDir()) / app::ClientBoot::kResourcesFolder).string();
  // One of the server's players joins the running battle, as players do.
  settings.lateJoiner = true;
  settings.hostile = options.hostilePeer;
  if (options.midRoundJoin) settings.visitorJoinAfterStrike = 1.0;
  settings.peersLie = options.peersLie;
  settings.boardBreakReports = options.boardBreakReports;
  settings.lateBoardAnswer = options.lateBoardAnswer;
  settings.droneShotDriven = options.droneShotDriven;
  settings.droneDisabled = options.droneDisabled;
  settings.breakWatchedCamera = options.breakWatchedCamera;
  settings.woundWatchedMates = options.woundWatchedMates;
  settings.fellWatchedMates = options.fellWatchedMates;
  // Early in the first round's play, before the bot's plan has its character do much.
  if (options.battleDrop) {
    settings.dropClientAt = kBattleDropSeconds;
    settings.dropClientTimes = options.battleDrops;
    settings.dropWithUnknownMessage = options.battleDropUnknown;
  }
  match_ = std::make_unique<peers::BattleMatch>(settings);
  try {
    port = match_->Start(port, peers::BattlePeer::Mode::Enciphered);
  } catch (const std::exception& e) {
    error = std::string("cannot start the loopback battle match: ") + e.what();
    match_.reset();
    return false;
  }
  battleServer_ = "127.0.0.1:" + std::to_string(port);
  context_->Progress("loopback battle match at " + battleServer_ + " (" + std::to_string(settings.rounds) +
                     " rounds of " + RoundLength(settings.roundSeconds) + " s, " +
                     std::to_string(settings.peerPlayers) + " peer players per side, seed " +
                     std::to_string(settings.seed) + ")");
  return true;
}

void ClientStage::StartBattleLink() {
  // What the client hands to channel 2's socket, by kind, for the battle's summary.
  if (net::MessageChannelSet* channels = net::ConnectionHolder::GetInstance().GetChannelSet()) {
    channels->SetSentHook([this](int id, const net::IBattleMessage& message) {
      if (id == net::MessageChannelSet::BattleChannel) sent_.Count(message);
    });
    countingRequests_ = true;
  }
  // The client logs in before anything else on each connection.
  if (match_) match_->Peer().Audit().SetLoginFirst(true);
  // On before the battle's scene starts its probe, which makes its probe camera and job runner only then.
  if (context_->Options().culling && cullingSeconds_ < 0) {
    render::VisibilityProbe::CullingDisabled = false;
    cullingSeconds_ = 0;
    context_->Progress("battle: renderer culling on");
  }
  // The match road's channel 2 is the scripts' to connect, to the server the
  // match start names; --battle connects it here, straight after the sign-in.
  if (!context_->Options().battle) return;
  const size_t colon = battleServer_.rfind(':');
  if (colon == std::string::npos) return;
  const std::string host = battleServer_.substr(0, colon);
  const int port = std::atoi(battleServer_.c_str() + colon + 1);
  try {
    net::ConnectionHolder::GetInstance().ConnectBattle(host, port);
  } catch (const std::exception& e) {
    context_->Progress(std::string("battle channel could not connect: ") + e.what());
    battleStep_ = BattleStep::Done;
    return;
  }
  battleStep_ = BattleStep::Connecting;
  context_->Progress("connecting battle channel 2 to " + battleServer_);
  // The host stands in for the match start, which moves the flow to the battle's:
  // the lobby's result of the match opens the end screen only there.
  app::GameApp::GetInstance().SetFlowState(std::string(app::SessionNames::kFlowNameD));
}

namespace {

// The zones the client's rays named on the bodies they met: ", rays on bodies 4 (zone 0 x1, 2 x3)".
std::string ZonesText(const std::map<int, int>& zones) {
  int total = 0;
  std::string each;
  for (const auto& [zone, count] : zones) {
    total += count;
    each += (each.empty() ? "zone " : ", ") + std::to_string(zone) + " x" + std::to_string(count);
  }
  return ", rays on bodies " + std::to_string(total) + (each.empty() ? "" : " (" + each + ")");
}

// The level's grouped objects as the battle's phase changes find them: the
// live members of the groups 1, 3, 4 and 5, by object name.
std::string SceneGroupsLine() {
  if (!render::SceneGroupRegistry::Exists()) return "none registered";
  std::string line;
  for (int32_t group : {1, 3, 4, 5}) {
    std::string names;
    render::SceneGroupRegistry::ForEach(group, [&names](render::SceneGroupMember& m) {
      names += (names.empty() ? "" : ", ") + m.gameObject()->name();
    });
    line += (line.empty() ? "" : "; ") + std::to_string(group) + ": " + (names.empty() ? "none" : names);
  }
  return line;
}

std::string Plural(int n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

const char* FireModeName(int mode) {
  switch (mode) {
    case 1: return "automatic";
    case 2: return "bursts of three";
    case 4: return "single shots";
    case 8: return "bursts of two";
    case 16: return "safe";
    default: return "none";
  }
}

// What the server saw of the client's gun: its reloads, the rounds it loaded one by one and chambered.
std::string GunActionsLine(const peers::ClientGunActions::Counts& g) {
  return "summary: the client reloaded " + std::to_string(g.magazines) + " magazine(s) and " +
         std::to_string(g.roundsLoaded) + " round(s) one by one, chambered " + std::to_string(g.fromMagazine) +
         " round(s) from the magazine and " + std::to_string(g.fromSpare) + " from the spare rounds; its sight went up " + std::to_string(g.aimed) + " time(s) and down " +
         std::to_string(g.lowered) + " (gun actions " +
         std::to_string(g.begun) + ", cut short " + std::to_string(g.cutShort) + ", refused " +
         std::to_string(g.refused) + ")";
}

// The weapons the bot used beyond the first: the second loadout place's, and the reloads it began early.
void ReportBotWeapons(HostContext& context, const bot::BotStats& s) {
  context.Progress("bot: pulled the trigger " + std::to_string(s.secondWeaponPulls) +
                   " time(s) with its second weapon in hand (fire mode " + std::to_string(s.secondWeaponFireMode) +
                   ", " + FireModeName(s.secondWeaponFireMode) + "); reloads from a partial magazine " +
                   std::to_string(s.partialReloads) +
                   (s.partialReloads ? " (the last from " + std::to_string(s.partialReloadFrom) + " rounds)" : "") +
                   "; board button pressed " + std::to_string(s.boardPresses) + " time(s), thrown charge's " +
                   std::to_string(s.chargePresses) + "; shields put down " + std::to_string(s.shieldsPlaced) + ", wires laid " + std::to_string(s.wiresLaid) + ", planted charges put on a wall " + std::to_string(s.chargesPlanted) + " (set off " + std::to_string(s.chargesSetOff) + " with " + std::to_string(s.setOffPresses) + " trigger press(es)), supply packs put down " + std::to_string(s.suppliesPut) + ", interceptors mounted " + std::to_string(s.interceptorsMounted) + ", surface devices put down " + std::to_string(s.surfacesPut) + " (dropped at the feet " + std::to_string(s.surfacesDropped) + "), two-sided devices set up " + std::to_string(s.twoSidedPut) + ", mates revived " + std::to_string(s.revivesDone) + " of " + std::to_string(s.revivesBegun) + " begun, target devices worked " + std::to_string(s.worksDone) + " of " + std::to_string(s.worksBegun) + " begun");
  if (s.extraTakenOut + s.extraPutBack > 0)
    context.Progress("bot: the extra gun taken out with its panel toggle " + std::to_string(s.extraTakenOut) +
                     " time(s), put back " + std::to_string(s.extraPutBack));
  if (s.breaksBegun > 0)
    context.Progress("bot: boards in front broken with the item action key " + std::to_string(s.breaksDone) +
                     " of " + std::to_string(s.breaksBegun) + " begun");
}

// The bot's thumb against the kick, and what the gun in hand took of it.
void ReportRecoilPulls(HostContext& context, const bot::BotStats& s) {
  context.Progress("bot: pulled the aim down against the kick in " + Plural(s.recoilPulls, "frame", "frames") +
                   "; downward looks the gun took into its recoil (the view kept its pitch): " +
                   std::to_string(s.recoilTaken));
}

// The fourth sample character's kit as the bot used it.
void ReportBotKit(HostContext& context, const bot::BotStats& s) {
  if (!s.primedPresses && !s.bracePresses) return;
  context.Progress("bot: primed grenade button pressed " + std::to_string(s.primedPresses) + " time(s), wall brace's " +
                   std::to_string(s.bracePresses) + ", quick-use item's " + std::to_string(s.quickUsePresses));
}

// The alternate-row weapon as the bot used it: its button's presses and the swings the hands made.
void ReportBotSwings(HostContext& context, const bot::BotStats& s) {
  if (!s.swingPresses && !s.swingsSeen) return;
  context.Progress("bot: the alternate-row weapon's button pressed " + std::to_string(s.swingPresses) +
                   " time(s); swings seen " + std::to_string(s.swingsSeen));
}

// The two-sight rifle's sight switch as the bot used it.
void ReportBotSight(HostContext& context, const bot::BotStats& s) {
  if (!s.sightPresses) return;
  context.Progress("bot: the sight switch pressed " + std::to_string(s.sightPresses) +
                   " time(s); the rifle took the scoped sight " + std::to_string(s.scopedSwitches) +
                   " time(s) and the plain sight " + std::to_string(s.plainSwitches));
}

// Weapon switches the bot asked for with the sight raised, and those the hands took.
void ReportBotSightUpSwitches(HostContext& context, const bot::BotStats& s) {
  if (!s.sightUpSwitchPresses) return;
  context.Progress("bot: switched weapons with the sight up " + std::to_string(s.sightUpSwitches) + " time(s) (asked " +
                   std::to_string(s.sightUpSwitchPresses) + "); the aim gave way to the switch " +
                   std::to_string(character::AimLeftForSwitches()) + " time(s)");
}

// The strike step's quick action: the action button held for a frame, and what reached the held item.
void ReportQuickAction(HostContext& context, const bot::BotStats& s) {
  context.Progress("bot: struck with the action button " + std::to_string(s.strikesByButton) + " time(s) (with the key " +
                   std::to_string(s.strikesByKey) + "); the quick action reached the held item " +
                   std::to_string(character::QuickActionPresses()) + " time(s)");
}

// Stands by the screen's buttons: from a crouch the crouch button (its posture notice), from lying the prone one.
void ReportStandByButton(HostContext& context, const bot::BotStats& s) {
  if (!s.standsByButton && !s.standsFromProneByButton) return;
  context.Progress("bot: stood up with the screen's buttons: from a crouch " + std::to_string(s.standsByButton) +
                   " time(s), from lying " + std::to_string(s.standsFromProneByButton));
}

// The stance changes by their way, where the plan took any of them.
void ReportStanceWays(HostContext& context, const bot::BotStats& s) {
  if (!s.crouchedFromSprint && !s.proneFromSprint && !s.crouchedFromProne && !s.proneFromCrouch &&
      !s.sprintUpGoingDown && !s.sprintUpGoingToCrouch)
    return;
  context.Progress("bot: from a sprint its character crouched " + std::to_string(s.crouchedFromSprint) +
                   " and lay down " + std::to_string(s.proneFromSprint) + " time(s); from lying it crouched " +
                   std::to_string(s.crouchedFromProne) + ", from a crouch it lay down " +
                   std::to_string(s.proneFromCrouch) + "; the sprint key stood it up on the way down to lying " +
                   std::to_string(s.sprintUpGoingDown) + " time(s), on the way up to a crouch " +
                   std::to_string(s.sprintUpGoingToCrouch));
}

// The character's falls: off the ground, and down on its feet again.
void ReportFalls(HostContext& context, const bot::BotStats& s) {
  if (!s.leftGround) return;
  context.Progress("bot: its character left the ground " + std::to_string(s.leftGround) + " time(s) and landed " +
                   std::to_string(s.landed) +
                   (s.leftGroundSprinting ? " (off a ledge at a sprint " + std::to_string(s.leftGroundSprinting) + ")"
                                          : std::string()));
}

// The jumps pressed on the run at an opening.
void ReportRunningJumps(HostContext& context, const bot::BotStats& s) {
  if (!s.runningJumps) return;
  context.Progress("bot: jumped on the run at an opening " + std::to_string(s.runningJumps) +
                   " time(s), off its feet through it " + std::to_string(s.runningVaults));
}

// The reload steps' presses: the screen's reload button or the key.
void ReportReloadPresses(HostContext& context, const bot::BotStats& s) {
  if (!s.reloadsByButton && !s.reloadsByKey) return;
  context.Progress("bot: reloaded with the reload button " + std::to_string(s.reloadsByButton) +
                   " time(s) (with the key " + std::to_string(s.reloadsByKey) + ")");
}

// The control view's jump, interact and aim buttons the plan pressed.
void ReportMoveButtons(HostContext& context, const bot::BotStats& s) {
  context.Progress("bot: pressed the control view's jump button " + std::to_string(s.jumpsByButton) +
                   " time(s), its interact button " + std::to_string(s.interactsByButton) + ", its aim button " +
                   std::to_string(s.aimsByButton) + ", its lean buttons " + std::to_string(s.leansByButton) +
                   ", its fire area's double tap " + std::to_string(s.aimsByTap));
  if (s.ropeFlips)
    context.Progress("bot: turned on the rope with the stance key " + std::to_string(s.ropeFlips) + " time(s)");
  if (s.obstacleClimbs)
    context.Progress("bot: climbed onto a ledge with the jump " + std::to_string(s.obstacleClimbs) + " time(s)");
  if (s.stickWalks)
    context.Progress("bot: walked by the screen's stick " + std::to_string(s.stickWalks) +
                     " time(s), locked the run on its marker " + std::to_string(s.runLocks) +
                     ", took the lock off with the auto-run button " + std::to_string(s.runUnlocks));
  if (s.panelTaps) context.Progress("bot: tapped the control view's mode panel button " + std::to_string(s.panelTaps) + " time(s)");
  if (s.markTaps) context.Progress("bot: tapped the control view's mark button " + std::to_string(s.markTaps) + " time(s)");
  if (s.progressTaps)
    context.Progress("bot: tapped the control view's progress button " + std::to_string(s.progressTaps) +
                     " time(s) while its action ran");
  if (s.buttonDrags)
    context.Progress("bot: slid its finger across a held panel button " + std::to_string(s.buttonDrags) + " time(s)");
  if (s.contactTaps)
    context.Progress("bot: tapped the plain item's panel button " + std::to_string(s.contactTaps) + " time(s), spent " +
                     std::to_string(s.contactUsesSpent) + " use(s)");
  if (s.screenFires || s.sideFires)
    context.Progress("bot: fired by the screen's fire button " + std::to_string(s.screenFires) +
                     " time(s), by its side fire button " + std::to_string(s.sideFires) + "; the weapon spent " +
                     std::to_string(s.screenFireRounds) + " round(s) on the one and " +
                     std::to_string(s.sideFireRounds) + " on the other");
}

// What the sample lobby credits the player with after a match: a level up
// (to a level whose row gives no script reward on the first match), a star within the tier of a
// ranked match (points within it on every third) and a reward roll that wins nothing.
void SampleProgress(peers::LobbyPeer::MatchResult& result, int matchesDone, bool placement, bool loss) {
  // The reward the sample scripts name (their reward rows).
  constexpr int64_t kSampleReward = 5700;
  constexpr int64_t kRankedMatch = 2;
  result.kind = kRankedMatch;
  result.experience = peers::LobbyPeer::MatchResult::Experience{2, 50, 3, 20};
  result.rank = peers::LobbyPeer::MatchResult::RankChange{1003, 1004, 40, 70};
  result.roll = peers::LobbyPeer::MatchResult::Roll{0, 200, 300};
  // The match counts towards the timed entry's first goal, whose reward it unlocks.
  result.claimable = {{10, 100}};
  // It also finishes the reward track's second slot task.
  result.trackChanges = SampleTrackProgress();
  // The second match takes the player on from there, over the first tier's top into the next one,
  // and its roll wins the sample reward; its level up reaches a level whose row gives a script
  // reward, which the scripts' popup shows.
  if (matchesDone % 2 == 1) {
    result.experience = peers::LobbyPeer::MatchResult::Experience{3, 20, 4, 30};
    result.rank = peers::LobbyPeer::MatchResult::RankChange{1004, 2001, 70, 20};
    result.roll = peers::LobbyPeer::MatchResult::Roll{kSampleReward, 200, 300};
  }
  // The third keeps the new tier and its star and gains points within it.
  if (matchesDone % 3 == 2) result.rank = peers::LobbyPeer::MatchResult::RankChange{2001, 2001, 20, 45};
  // A player not yet placed: its first match keeps it unranked, the next places it in the first tier,
  // and the third gains it a star with the tier's bar full.
  if (placement) {
    using Change = peers::LobbyPeer::MatchResult::RankChange;
    static const Change kPlacement[] = {{5, 5, 0, 0}, {5, 1002, 0, 10}, {1002, 1003, 10, 100}};
    result.rank = kPlacement[matchesDone % 3];
  }
  // The first ranked match, whatever its score, takes the player from the second tier's first star down to the first tier's top star.
  if (loss && matchesDone == 0) result.rank = peers::LobbyPeer::MatchResult::RankChange{2001, 1004, 20, 70};
}

// The result's roster, as a lobby files it from its battle server's report: every
// player with a score from its kills, its kills and deaths, and the client's new rank
// on its own row.
constexpr int64_t kScorePerKill = 100;

void ResultRoster(peers::LobbyPeer::MatchResult& result, const peers::BattleMatch::Summary& summary,
                  int64_t clientPlayerId) {
  for (const peers::BattleMatch::Summary::RosterLine& line : summary.roster) {
    peers::LobbyPeer::MatchResult::Member member;
    member.playerId = line.playerId;
    member.score = line.kills * kScorePerKill;
    member.kills = line.kills;
    member.deaths = line.deaths;
    if (line.playerId == clientPlayerId && result.rank) member.rankBadge = result.rank->newRank;
    result.members.push_back(member);
  }
}

}  // namespace

FrameResult ClientStage::ServeFrame(std::string& error) {
  const peers::BattleMatch::Summary summary = match_->GetSummary();
  if (static_cast<int>(summary.stage) != servedStage_) {
    servedStage_ = static_cast<int>(summary.stage);
    context_->Progress(std::string("battle server: ") + peers::StageName(summary.stage));
  }
  // The server's part ends once its battle is over and the client has gone.
  const bool over = summary.stage == peers::BattleMatch::Stage::Ended &&
                    match_->Peer().WaitForClientGone(std::chrono::milliseconds(0));
  if (!over) return FrameResult::Continue;
  ++servedMatches_;
  servedOver_ = true;
  if (servedMatches_ >= context_->Options().matches) return FrameResult::Quit;
  // The next battle on the same port, for the client's next match.
  ReportSummary();
  reportedSummary_ = false;
  servedStage_ = -1;
  servedOver_ = false;
  const int port = match_->Port();
  match_->Stop();
  match_.reset();
  matchesDone_ = servedMatches_;
  return StartMatchServer(port, error) ? FrameResult::Continue : FrameResult::Failed;
}

void ClientStage::WatchSceneSwitch() {
  static constexpr const char* kGate = "DrillGate";
  battle::SceneObjectSwitch* sceneSwitch = battle::SceneObjectSwitch::GetInstance();
  engine::Ref<engine::Transform> gate = sceneSwitch ? sceneSwitch->transform()->Find(kGate) : nullptr;
  if (!gate) return;
  const int up = gate->gameObject()->activeSelf() ? 1 : 0;
  if (seen_.gate == -1) {
    context_->Progress("battle: the scene switch holds " + std::to_string(sceneSwitch->Count()) + " object(s); " + kGate +
                       (up ? " is up" : " is down"));
  } else if (up != seen_.gate) {
    context_->Progress(std::string("battle: the scene switch turned ") + kGate + (up ? " on again" : " off"));
  }
  seen_.gate = up;
}

// The end screen, as the battle's round-end presenter, hands back the summary it showed; the main
// game keeps it and the round is flagged as ended.
void ClientStage::ReportRoundEndSummary() {
  const std::shared_ptr<void>& kept = world::GameMain::GetInstance().GetResultSummary();
  if (!kept || kept == presentedSummary_) return;
  presentedSummary_ = kept;
  const auto& summary = *std::static_pointer_cast<battle::MatchSummaryData>(kept);
  battle::BattleContext* context = battle::ActiveBattle::GetContext();
  context_->Progress("battle: the end screen presented the round's end: side 1 " + std::to_string(summary.first) +
                     ", side 2 " + std::to_string(summary.second) + ", own side " + std::to_string(summary.ownSide) +
                     (context ? ", round flag " + std::to_string(context->GetRoundFlag()) : std::string()));
}

void ClientStage::WatchBattle() {
  if (battle::BattleClient* router = battle::BattleClient::Current()) {
    seen_.routed = 0;
    seen_.kinds = 0;
    for (const auto& [id, count] : router->ReceivedCounts()) {
      const int fresh = count - (receivedBefore_.count(id) ? receivedBefore_.at(id) : 0);
      if (fresh <= 0) continue;
      ++seen_.kinds;
      seen_.routed += fresh;
    }
  }
  battle::BattleSession* session = world::GameMain::GetInstance().GetSession();
  if (!session) return;
  if (battle::BattleSession::RoundState* round = session->GetRoundState()) {
    if (round->phase == 1 && seen_.lastPhase != 1) {
      ++seen_.rounds;
      seen_.lastDecided = false;
    }
    seen_.lastPhase = round->phase;
    if (round->result && !seen_.lastDecided && round->phase == 2) {
      seen_.lastDecided = true;
      if (*round->result == 1) ++seen_.roundsWon;
      if (*round->result == 2) ++seen_.roundsLost;
    }
  }
  battle::BattleContext* context = session->GetContext();
  if (!context) return;
  battle::IBattleAgent* local = context->GetLocalAgent();
  int players = 0;
  // The context's player table holds the other players; the local one is its own agent.
  std::vector<std::pair<int, battle::IBattleAgent*>> agents(context->GetPlayers().begin(),
                                                                   context->GetPlayers().end());
  if (local && local->GetCharacter()) seen_.localSeat = local->GetCharacter()->GetCharacterId();
  if (local && local->GetCharacter() && !context->GetPlayers().count(local->GetCharacter()->GetCharacterId()))
    agents.emplace_back(local->GetCharacter()->GetCharacterId(), local);
  for (const auto& [id, agent] : agents) {
    const battle::IBattleCharacter* character = agent ? agent->GetCharacter() : nullptr;
    if (!character) continue;
    ++players;
    const auto seat = static_cast<uint8_t>(id);
    const bool dead = character->IsDead();
    bool& wasDead = seen_.dead[seat];
    if (dead && !wasDead) ++seen_.deaths;
    if (!dead && wasDead) ++seen_.revives;
    wasDead = dead;
    const bool flag = character->GetServerFlag();
    bool& flagBefore = seen_.serverFlag[seat];
    if (flag && !flagBefore) {
      ++seen_.serverFlagsUp;
      if (agent == local || id == seen_.localSeat) ++seen_.serverFlagsUpOnOwn;
    }
    if (!flag && flagBefore) ++seen_.serverFlagsDown;
    flagBefore = flag;
    if (agent == local || id == seen_.localSeat) continue;
    if (const battle::CharacterSpawnInfo* spawn = character->GetSpawnInfo(); spawn && spawn->GetMessage().Field2)
      seen_.botNames[seat] = spawn->GetDisplayName();
    // What the server's attribute writes left on the board of each other player's character.
    const float slow = character->GetAttribute(battle::StatusBoard::kSlowed, 0.0f);
    float& slowBefore = seen_.slow[seat];
    if (slow != 0 && slowBefore == 0) ++seen_.slowSet;
    if (slow == 0 && slowBefore != 0) ++seen_.slowLifted;
    slowBefore = slow;
    const engine::Vector3 at = character->GetPosition();
    auto [first, added] = seen_.firstPosition.try_emplace(seat, at.x, at.z);
    const float dx = at.x - first->second.first, dz = at.z - first->second.second;
    if (!added && dx * dx + dz * dz > 1.0f) seen_.moved.insert(seat);
  }
  seen_.players = std::max(seen_.players, players);
}

void ClientStage::StepCulling() {
  constexpr double kCullingSeconds = 8.0;
  if (cullingDone_ || cullingSeconds_ < 0) return;
  cullingSeconds_ += engine::Time::deltaTime();
  if (cullingSeconds_ < kCullingSeconds) return;
  EndCulling();
}

// The culling switch is the whole process's: a battle ended early does not leave it on for what follows.
void ClientStage::EndCulling() {
  if (cullingDone_ || cullingSeconds_ < 0) return;
  const render::VisibilityProbe::Tally& probe = render::VisibilityProbe::GetTally();
  render::VisibilityProbe::CullingDisabled = true;
  render::VisibilityProbe::ShowAllTargets();
  cullingDone_ = true;
  context_->Progress("battle: renderer culling off after " + std::to_string(probe.raysCast) + " ray(s), " +
                     std::to_string(render::VisibilityProbe::Targets().size()) + " character view(s) shown; " +
                     std::to_string(probe.volumes) + " culling volume(s) with " + std::to_string(probe.volumeRenderers) +
                     " renderer(s), seen " + std::to_string(probe.volumeSightings) + " time(s), hidden " +
                     std::to_string(probe.volumeHides) + " time(s); occlusion zones joined " +
                     std::to_string(probe.zonesJoined));
}

// Each change of the local character's lean and sight, as the toggling lean buttons and the held aim
// button leave them.
void ClientStage::FollowControls() {
  const auto* agent = dynamic_cast<const character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
  if (!agent) return;
  if (agent->GetLeanState() != leanSeen_) {
    leanSeen_ = agent->GetLeanState();
    const char* side = leanSeen_ == 2 ? "left" : leanSeen_ == 3 ? "right" : "upright";
    context_->Progress(std::string("battle: the character leans ") + side + " (lean state " + std::to_string(leanSeen_) + ")");
  }
  if (agent->IsAiming() != aimSeen_) {
    aimSeen_ = agent->IsAiming();
    context_->Progress(std::string("battle: the character's sight is ") + (aimSeen_ ? "up" : "down"));
  }
}

void ClientStage::FollowCrosshair() {
  const auto* view = ui::ViewManager::GetInstance().GetView<ui::BattleControlView>();
  const ui::PanelSwitcher* switcher = view ? view->crosshair() : nullptr;
  const auto* panel = switcher ? dynamic_cast<const ui::CrosshairPanel*>(switcher->current()) : nullptr;
  const ui::CrosshairWidget* widget = panel ? &panel->widget() : nullptr;
  const int id = widget ? widget->id : 0;
  const bool shown = widget && ui::UIHelper::IsShownByScale(widget->gameObject()->transform());
  if (id == crosshairSeen_ && shown == crosshairShown_) return;
  crosshairSeen_ = id;
  crosshairShown_ = shown;
  if (!widget) {
    context_->Progress("battle: no crosshair");
    return;
  }
  context_->Progress("battle: crosshair " + std::to_string(id) + (shown ? " shown" : " hidden"));
}

void ClientStage::FollowThrownMarker() {
  const auto* view = ui::ViewManager::GetInstance().GetView<ui::BattleMarkerView>();
  if (!view) return;
  const auto& markers = view->markers();
  if (thrownMarker_) {
    if (std::find(markers.begin(), markers.end(), thrownMarker_) != markers.end()) return;
    thrownMarker_.reset();
    thrownMarkerDone_ = true;
    context_->Progress("battle: the thrown object's marker left with its entry");
    return;
  }
  for (const auto& marker : markers) {
    auto* thrown = dynamic_cast<ui::NetObjectMarker*>(marker.get());
    const config::ThrowableRow* row = thrown ? thrown->marker().data().row() : nullptr;
    if (!row) continue;
    thrownMarker_ = marker;
    context_->Progress("battle: the heads-up marks a thrown " + row->GetColumn1() + " (throwable " +
                       std::to_string(row->GetColumn0()) + ")");
    return;
  }
}

void ClientStage::FollowLookTarget() {
  auto* agent = dynamic_cast<character::LocalCharacterAgent*>(battle::BattleSession::GetLocalAgent());
  // Held by its handle: a target destroyed and another made at its place are two targets.
  const engine::Ref<engine::Transform> target = agent ? agent->GetLookTarget() : engine::Ref<engine::Transform>();
  const bool holding = static_cast<bool>(target);
  if (holding) ++lookTargetFrames_;
  if (holding == lookTargetHeld_ && target == lookTargetSeen_) return;
  if (lookTargetHeld_) ++lookTargetsDropped_;
  if (holding && ++lookTargetsTaken_ == 1) context_->Progress("battle: the look assist took its first target");
  lookTargetSeen_ = target;
  lookTargetHeld_ = holding;
}

void ClientStage::FollowBattle() {
  auto& holder = net::ConnectionHolder::GetInstance();
  battle::BattleClient* router = battle::BattleClient::Current();
  if (!router || battleStep_ == BattleStep::None || battleStep_ == BattleStep::Done) return;
  if (!reportedLocalAgent_) {
    if (battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent()) {
      const battle::IBattleCharacter* character = agent->GetCharacter();
      const uint32_t playerId = holder.GetSessionInfo() ? holder.GetSessionInfo()->GetPlayerId() : 0;
      context_->Progress("battle: local agent for player " + std::to_string(playerId) + " (battle id " +
                         std::to_string(character ? character->GetCharacterId() : 0) + ")");
      reportedLocalAgent_ = true;
      // The road's battle asks the sample scripts for their hooks now that the player is in it.
      if (context_->Options().battleHooks) script::LuaHost::GetInstance().DoString("BattleHooksAsked = true", "host");
      // The player's control settings: the lean buttons' tap mode (0) and the aim button's hold mode (1).
      if (context_->Options().controlModes) {
        if (util::SettingsStore* store = app::AppContext::GetInstance().GetSettingsStore()) {
          store->Record().general.choiceA = 0;
          store->Record().general.choiceB = 1;
          context_->Progress("battle: the lean buttons are toggles, the aim button is held");
        }
      }
      // The player's automatic action choice, which lets the stowed rope throw by itself.
      if (context_->Options().autoRope) {
        if (util::SettingsStore* store = app::AppContext::GetInstance().GetSettingsStore()) {
          store->Record().general.autoAction = true;
          context_->Progress("battle: the automatic action is on");
        }
      }
      // The designers' other look assist: the asset the battle reads is the loaded one, so the change holds
      // for the rest of the run.
      if (context_->Options().lookTracking) {
        if (engine::Ref<settings::BattleSettings> s =
                engine::Resources::Load<settings::BattleSettings>(settings::BattleSettings::kResourcePath)) {
          s->AimAssistSwitches.OnlyWhileFiring = false;
          context_->Progress("battle: the look assist tracks its target, searched every " +
                             RoundLength(s->AimAssistSwitches.CheckInterval) + " s");
        } else {
          Log::Error("host: --look-tracking: no battle settings asset to change");
        }
      }
    }
  }
  if (context_->Options().controlModes && reportedLocalAgent_) FollowControls();
  if (context_->Options().lookTracking && reportedLocalAgent_) FollowLookTarget();
  if (reportedLocalAgent_) FollowCrosshair();
  if (reportedLocalAgent_ && !thrownMarkerDone_) FollowThrownMarker();
  if (context_->Options().skipReplay && !replaySkipped_) {
    const auto* replay = ui::ViewManager::GetInstance().GetView<ui::ReplayImageView>();
    const engine::Ref<engine::Button> skip = replay && replay->IsVisible() ? replay->skip() : nullptr;
    if (skip && skip->gameObject()->activeInHierarchy()) {
      replaySkipped_ = true;
      context_->Progress("battle: the player taps the kill replay's skip button");
      engine::EventSystem::Click(skip->gameObject());
    }
  }
  // From the frame the scripts are asked for their hooks, so the gate is seen up before they switch it.
  if (context_->Options().battleHooks && reportedLocalAgent_) WatchSceneSwitch();
  if (context_->Options().culling && reportedLocalAgent_) StepCulling();
  switch (battleStep_) {
    case BattleStep::Connecting: {
      if (!holder.IsBattleChannelConnected()) return;
      // The sign-in resets the server status (the battle counts as left), so the battle waits for it.
      if (lobbyPeer_ && !reportedSignIn_) return;
      context_->Progress("battle channel 2 connected (enciphered handshake)");
      // The scripts' battle login, as the lobby's match flow would call it.
      const auto playerId = static_cast<uint32_t>(session::PlayerData::GetInstance().GetPlayerId());
      try {
        script::ScriptApi::SendBattleLogin(playerId, "");
      } catch (const std::exception& e) {
        context_->Progress(std::string("no battle login: ") + e.what());
        battleStep_ = BattleStep::Done;
        return;
      }
      context_->Progress("battle login sent");
      battleStep_ = BattleStep::LoggingIn;
      return;
    }
    case BattleStep::LoggingIn: {
      const auto& start = world::GameMain::GetInstance().GetStartData();
      if (!start || start.get() == earlierStartData_) return;
      context_->Progress("the battle server accepted the login and sent the battle start");
      battleStep_ = BattleStep::Handshake;
      return;
    }
    case BattleStep::Handshake:
      if (ReceivedThisMatch(net::BattleMessage1014::MessageId) == 0) return;  // the build check has not come back
      context_->Progress(router->BuildCheckFailures() == 0
                             ? "battle channel 2 connected (enciphered handshake); build check passed"
                             : "battle channel 2 connected (enciphered handshake); the build check failed");
      battleStep_ = BattleStep::Loading;
      return;
    case BattleStep::Loading: {
      world::GameMain& game = world::GameMain::GetInstance();
      // The host stands in for the loading view, which ticks the scripts' loading.
      const auto& loading = game.GetBattleLoading();
      if (!game.GetSession() || !loading || !loading->Update()) return;
      context_->Progress("the scripts started the battle; loading finished (the server is told the client is ready)");
      battleStep_ = BattleStep::Clock;
      return;
    }
    case BattleStep::Clock: {
      battle::BattleSession* session = world::GameMain::GetInstance().GetSession();
      if (!session || !session->IsStarted()) return;
      context_->Progress("battle session started by the server's clock at " + std::to_string(kBattleClockMs / 1000) +
                         " s");
      if (const config::ConfigRow54* map = session->GetRow54()) {
        battleScene_ = map->GetColumn4() + ": " + world::LevelCensus::OfScene(map->GetColumn4()).Describe();
        context_->Progress("battle scene " + battleScene_);
        context_->Progress("battle scene groups: " + SceneGroupsLine());
      }
      battleSteps_ = 0;
      lastStepCount_ = engine::Physics::stepCount();
      physicsPeak_ = {};
      battle::LevelActivity::Reset();
      world::WallSegment::ResetTally();
      world::DestructibleProp::ResetBrokenCount();
      world::DestructibleProp::ResetUseCounts();
      world::ImpactThrowable::ResetTally();
      world::HeldThrowable::ResetTally();
      world::AlignedThrowableWrapper::ResetTally();
      world::AreaDevice::ResetTally();
      battleStep_ = BattleStep::Running;
      return;
    }
    case BattleStep::Running: {
      ++battleFrames_;
      battleSeconds_ += waitStep_;
      {
        // The count starts again with each scene's simulation.
        const int64_t steps = engine::Physics::stepCount();
        battleSteps_ += steps >= lastStepCount_ ? steps - lastStepCount_ : steps;
        lastStepCount_ = steps;
        const engine::Physics::Membership now = engine::Physics::membership();
        physicsPeak_.colliders = std::max(physicsPeak_.colliders, now.colliders);
        physicsPeak_.triggers = std::max(physicsPeak_.triggers, now.triggers);
        physicsPeak_.controllers = std::max(physicsPeak_.controllers, now.controllers);
        physicsPeak_.bodies = std::max(physicsPeak_.bodies, now.bodies);
        physicsPeak_.dynamicBodies = std::max(physicsPeak_.dynamicBodies, now.dynamicBodies);
      }
      const bool battleEnded = ReceivedThisMatch(net::BattleMessage1009::MessageId) > 0;
      if (bot_ && !botReported_ && (bot_->Finished() || battleSeconds_ >= kBotSecondsLimit || battleEnded)) {
        botReported_ = true;
        const bot::BotStats& stats = bot_->Stats();
        context_->Progress("bot: " + std::string(bot_->Finished() ? "finished" : "stopped in") + " its plan after " +
                           std::to_string(battleFrames_) + " battle frames (" + std::to_string(stats.stepsStarted) +
                           " steps, " + std::to_string(stats.stepsSkipped) + " skipped, " +
                           std::to_string(stats.keyPresses) + " key presses, " +
                           std::to_string(stats.triggerPulls) + " trigger pulls, " +
                           std::to_string(stats.buttonPresses) + " button presses, took back " +
                           std::to_string(stats.takenBack) + "; waited " +
                           Plural(static_cast<int>(stats.framesWaiting), "frame", "frames") +
                           " while its character was down; pressed again after a refusal " +
                           std::to_string(stats.retries) + ", put off " + std::to_string(stats.deferred) +
                           ", begun again " + std::to_string(stats.resumed) + ", stepped aside " +
                           std::to_string(stats.detours) + ")");
        context_->Progress("bot: drove the drone " + Plural(static_cast<int>(stats.droneFrames), "frame", "frames") +
                           " (put down " + std::to_string(stats.dronesPlaced) + ", views " +
                           std::to_string(stats.droneViews) + ", left " + std::to_string(stats.droneLeaves) + ")");
        if (stats.droneHops > 0)
          context_->Progress("bot: tapped the jump key " + Plural(stats.droneHops, "time", "times") +
                             " while driving the drone");
        if (stats.droneOwnKeys > 0)
          context_->Progress("bot: tapped its character's own stance and lean keys " +
                             Plural(stats.droneOwnKeys, "time", "times") + " while driving the drone");
        if (stats.droneSprintFrames > 0)
          context_->Progress("bot: held its character's own sprint key " + std::to_string(stats.droneSprintFrames) +
                             " frame(s) while driving the drone; its character ran in " +
                             std::to_string(stats.droneSprintRunFrames));
        if (stats.droneRemotePresses + stats.dronesFetched > 0)
          context_->Progress("bot: pressed the drone's remote-view key " + std::to_string(stats.droneRemotePresses) +
                             " time(s), saw " + std::to_string(stats.droneCountdowns) + " countdown(s) (at most " +
                             std::to_string(stats.droneCountdownMost) + " tick(s)), took " +
                             std::to_string(stats.dronesFetched) + " car(s) back");
        if (stats.cameraRequests > 0)
          context_->Progress("bot: panned a map camera " +
                             Plural(static_cast<int>(stats.cameraFrames), "frame", "frames") + " (asked " +
                             std::to_string(stats.cameraRequests) + ", views " + std::to_string(stats.cameraViews) +
                             ", left " + std::to_string(stats.cameraLeaves) + ")");
        context_->Progress("bot: its character crouched " + std::to_string(stats.crouched) + ", lay down " +
                           std::to_string(stats.wentProne) + " and stood up " + std::to_string(stats.stoodUp) +
                           " time(s) (straight up from lying " + std::to_string(stats.stoodFromProne) + ")");
        if (stats.stanceChangedMidway > 0)
          context_->Progress("bot: its character changed its mind half-way between two stances " +
                             std::to_string(stats.stanceChangedMidway) + " time(s)");
        ReportBotWeapons(*context_, stats);
        ReportBotKit(*context_, stats);
        ReportBotSwings(*context_, stats);
        ReportRecoilPulls(*context_, stats);
        ReportBotSight(*context_, stats);
        ReportBotSightUpSwitches(*context_, stats);
        ReportQuickAction(*context_, stats);
        ReportStandByButton(*context_, stats);
        ReportStanceWays(*context_, stats);
        ReportRunningJumps(*context_, stats);
        ReportFalls(*context_, stats);
        ReportReloadPresses(*context_, stats);
        ReportMoveButtons(*context_, stats);
      }
      if (battleFrames_ == kControllersFrame) {
        // The local player's items once the battle runs.
        if (const battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent()) {
          const std::vector<std::string> controllers = agent->DescribeControllers();
          context_->Progress("battle: " + std::to_string(controllers.size()) + " item controllers");
          for (const std::string& line : controllers) context_->Progress("battle:   item " + line);
        }
      }
      const int roundsBefore = seen_.rounds;
      const bool decidedBefore = seen_.lastDecided;
      WatchBattle();
      seen_.variant.Frame([this](std::string_view line) { context_->Progress(line); });
      seen_.objective.Frame([this](std::string_view line) { context_->Progress(line); });
      if (seen_.rounds != roundsBefore) context_->Progress("battle: round " + std::to_string(seen_.rounds) + " started");
      if (seen_.lastDecided && !decidedBefore) {
        context_->Progress("battle: round " + std::to_string(seen_.rounds) + " ended (" +
                           std::to_string(seen_.roundsWon) + " won, " + std::to_string(seen_.roundsLost) + " lost)");
      }
      if (!battleEnded) return;
      context_->Progress("battle ended after " + Plural(seen_.rounds, "round", "rounds") + " (" +
                         std::to_string(seen_.roundsWon) + " won, " + std::to_string(seen_.roundsLost) + " lost)");
      battleStep_ = BattleStep::Ended;
      if (battle::BattleSession* session = world::GameMain::GetInstance().GetSession()) {
        context_->Progress("battle: the local agent ran " + std::to_string(session->GetLocalAgentFrames()) + " frames");
      }
      context_->Progress("battle: " + DescribeRenderTarget());
      context_->Progress("battle: " + DescribeBattleCamera());
      ReportBattleSummary();
      // The lobby's result of the match; with a battle server of its own the
      // host only knows what the client saw.
      if (lobbyPeer_) {
        peers::LobbyPeer::MatchResult result;
        const int64_t playerId = session::PlayerData::GetInstance().GetPlayerId();
        result.listedPlayers = {playerId};
        // The player has the room to itself: it owns it, and the end screen's script action is its own.
        result.roomOwner = playerId;
        SampleProgress(result, matchesDone_, context_->Options().rankPlacement, context_->Options().rankLoss);
        if (match_) {
          const peers::BattleMatch::Summary summary = match_->GetSummary();
          result.ownScore = summary.roundsWon[1];
          result.otherScore = summary.roundsWon[2];
          ResultRoster(result, summary, playerId);
        } else {
          result.ownScore = seen_.roundsWon;
          result.otherScore = seen_.roundsLost;
        }
        context_->Progress("the lobby's result of the match lists " + Plural(static_cast<int>(result.members.size()),
                                                                             "player", "players"));
        lobbyPeer_->FinishMatch(result);
      }
      return;
    }
    case BattleStep::Ended: {
      ++endedFrames_;
      endedSeconds_ += waitStep_;
      WatchBattle();
      ReportRoundEndSummary();
      const auto& held = session::HeldLobbyMessage::GetInstance().GetMessage();
      const bool lobbyDone =
          !lobbyPeer_ || (held && held != earlierResult_ && session::ServerStatusManager::GetInstance().IsStatusOne());
      // The battle's end screen goes up after the result delay: the player looks at it before going on.
      if (endScreenUpAt_ < 0 &&
          endedSeconds_ >= settings::BattleSettings::GetInstance().InterfaceSettings.ResultViewDelay)
        endScreenUpAt_ = endedFrames_;
      const bool endScreenSeen =
          endedSeconds_ >= kResultSeconds && endScreenUpAt_ >= 0 && endedFrames_ >= endScreenUpAt_ + kEndScreenMargin;
      // The player owns its room: the end screen offers the scripts' action, which it takes once; the end
      // scene's objects come back when the scripts hand back.
      if (endActionAt_ < 0 && continuedAt_ < 0 && app::ResultScreens::TapEndAction()) {
        endActionAt_ = endedFrames_;
        const auto [up, all] = app::ResultScreens::EndSceneObjectsUp();
        context_->Progress("the player took the end screen's script action: the end scene keeps " + std::to_string(up) +
                           " of its " + std::to_string(all) + " object(s) up meanwhile");
      } else if (endActionAt_ >= 0 && !endActionBack_) {
        const auto [up, all] = app::ResultScreens::EndSceneObjectsUp();
        if (up == all) {
          endActionBack_ = true;
          context_->Progress("the end screen's script action handed back after " +
                             Plural(endedFrames_ - endActionAt_, "frame", "frames") + "; the end scene's " +
                             std::to_string(all) + " object(s) up again");
        }
      }
      if (!endScreenSeen || (!lobbyDone && endedSeconds_ < kResultWaitSeconds)) return;
      if (!lobbyDone && continuedAt_ < 0) context_->Progress("the lobby sent no result of the match");
      // On the match whose level up it watches, the bot's player also stays on the end screen until its
      // showcase has named the first of its players.
      if (lobbyDone && lobbyDoneAt_ < 0) lobbyDoneAt_ = endedSeconds_;
      const bool watchesShowcase = bot_ && matchesDone_ % 2 == 1;
      if (watchesShowcase && continuedAt_ < 0 && lobbyDoneAt_ >= 0 && endedSeconds_ < lobbyDoneAt_ + kShowcaseWatchSeconds)
        return;
      // A player who looks at the end screen a while before going on.
      if (const auto& linger = context_->Options().resultLinger; continuedAt_ < 0 && linger && endedSeconds_ < *linger)
        return;
      const int announced = app::ResultScreens::EndShowcaseAnnouncements();
      // The player's taps: on from the battle's end screen, a while on the
      // match result pages, then out of them.
      if (continuedAt_ < 0 && app::ResultScreens::Continue()) {
        continuedAt_ = endedSeconds_;
        if (watchesShowcase)
          context_->Progress("the player watched the end screen's showcase: it named its first player " +
                             Plural(announced, "time", "times"));
        return;
      }
      if (continuedAt_ >= 0 && endedSeconds_ < continuedAt_ + kResultSeconds) return;
      if (continuedAt_ >= 0 && !actedOnRosters_) {
        actedOnRosters_ = true;
        if (const std::string acted = app::ResultScreens::ActOnRosters(); !acted.empty())
          context_->Progress("the player acted on the result rosters: " + acted);
      }
      // The experience page seen to its end (on the bot's road, shown again): the player looks at
      // the rank detail.
      if (continuedAt_ >= 0 && !openedRankDetail_) {
        if (const int rank = app::ResultScreens::OpenRankDetail()) {
          openedRankDetail_ = true;
          context_->Progress("the player opened the rank detail of rank " + std::to_string(rank));
        }
      }
      // The bot's player taps through the pages' animations, except after every second match, whose
      // level up it watches to its end (the level reached gives a reward the scripts' popup shows), and
      // the third, whose points within the tier it watches.
      const bool tapsThrough = bot_ && matchesDone_ % 2 == 0 && matchesDone_ % 3 != 2;
      if (continuedAt_ >= 0 && app::ResultScreens::SkipToExperience()) {
        context_->Progress("the player went on to the experience page");
        if (tapsThrough) {
          tappedAt_ = endedSeconds_;
          taps_ = 0;
          return;
        }
      }
      // The bot's player does not wait for the fill, the rank change and the roll: it taps on to the
      // roll, back and on again, and the pages shown again show their ends.
      if (tapsThrough && continuedAt_ >= 0 && tappedAt_ >= 0) {
        if (endedSeconds_ < tappedAt_ + kTapSeconds) return;
        if (app::ResultScreens::TapThrough()) {
          tappedAt_ = endedSeconds_;
          ++taps_;
          return;
        }
        context_->Progress("the player tapped through the result pages' animations (" + std::to_string(taps_) +
                           " taps)");
        tappedAt_ = -1;
      }
      if (continuedAt_ >= 0 && app::ResultScreens::SkipToRoll()) context_->Progress("the player went on to the reward roll");
      if (continuedAt_ >= 0 && app::ResultScreens::Settling()) {
        if (endedSeconds_ < continuedAt_ + kResultSettleSeconds) return;
        context_->Progress("the match result pages did not settle; left as they were");
      }
      if (const std::string reward = app::ResultScreens::WonReward(); !reward.empty())
        context_->Progress("the reward roll won '" + reward + "'");
      if (context_->Options().resultActions) {
        const int answersBefore = *resultActionAnswers_;
        if (const std::string sent = app::ResultScreens::TapActionButtons(); !sent.empty()) {
          context_->Progress("the player tapped the result pages' action buttons: " + sent);
          resultActionsSent_ = true;
          resultActionAnswersAtTap_ = answersBefore;
        }
      }
      seen_.resultRosters = app::ResultScreens::DescribeRosters();
      if (!seen_.resultRosters.empty()) context_->Progress("the match result pages list " + seen_.resultRosters);
      app::ResultScreens::Leave();
      ReportFinalKill();
      ReturnToLobby();
      battleStep_ = BattleStep::Done;
      return;
    }
    default:
      return;
  }
}

void ClientStage::ReportFinalKill() {
  if (servingOnly_) return;
  const battle::KillReplayStats::Final& f = battle::GetKillReplayStats().final;
  context_->Progress("summary: final-kill replays " + std::to_string(f.started) + " (not replayed: no final kill " +
                     std::to_string(f.noKill) + ", a mode without replays " + std::to_string(f.notInMode) +
                     ", too short for one " + std::to_string(f.tooShort) + "); shown in slow motion " +
                     std::to_string(f.slowMotion) + " (to its end " + std::to_string(f.slowMotionDone) + ")");
}

namespace {

// What the item views did beyond attaching: the weapon's parts, their drivers, the stowing.
std::string DescribeItemViews() {
  const presentation::ItemViewCounts& c = presentation::ItemViewCounters();
  return "item views: parts shown " + std::to_string(c.partsShown) + " (their renderers " +
         std::to_string(c.partRenderers) + "), part levels of detail forced " + std::to_string(c.lodSwitchesApplied) +
         ", aim material drivers bound " + std::to_string(c.aimDriversBound) + "; stowed " +
         std::to_string(c.stowsBegun) + " (settled " + std::to_string(c.stowsSettled) + "), taken out of the stow " +
         std::to_string(c.stowsStopped) + "; actions pushed into item animators " + std::to_string(c.actionPushes) +
         ", posture layers turned to " + std::to_string(c.postureLayers) + " (motion states followed " +
         std::to_string(c.postureFollows) + "); weapon animators: posture blends " +
         std::to_string(c.weaponPostureBlends) + ", aim fed " + std::to_string(c.weaponAimFeeds) +
         "; second models attached " + std::to_string(c.secondModelsAttached) + ", shown " +
         std::to_string(c.secondModelsShown) + "; delayed triggers set " + std::to_string(c.delayedTriggersSet) +
         ", fired " + std::to_string(c.delayedTriggersFired) + "; level renderers shown " +
         std::to_string(c.levelRenderersShown);
}

}  // namespace

void ClientStage::ReportHeadsUp() {
  std::string glances;
  if (bot_) {
    std::string floors;
    for (const std::string& floor : bot_->Stats().mapFloorsTapped) floors += (floors.empty() ? "" : ", ") + floor;
    glances = " (the bot's looks " + std::to_string(bot_->Stats().mapOpened) + ", closed " +
              std::to_string(bot_->Stats().mapClosed) + ", floors chosen: " + (floors.empty() ? "none" : floors) +
              ")";
  }
  const battle::BuffCounts& buffs = battle::GetBuffCounts();
  std::string overlays;
  for (const auto& [row, shown] : ui::BuffOverlay::LastShown()) {
    char line[96];
    std::snprintf(line, sizeof line, "%srow %d at value %.2f, progress %.2f", overlays.empty() ? "" : "; ", row,
                  shown.value, shown.progress);
    overlays += line;
  }
  context_->Progress("summary: the heads-up showed the full map " + std::to_string(ui::BattleMapPanel::FullMapsOpened()) +
                     " time(s), back to the mini map " + std::to_string(ui::BattleMapPanel::FullMapsClosed()) +
                     ", floors chosen on it " + std::to_string(ui::BattleMapPanel::FloorsChosen()) + glances +
                     "; timed effects given " + std::to_string(buffs.added) + " (renewed " +
                     std::to_string(buffs.updated) + ", taken off " + std::to_string(buffs.removed) +
                     "), on the status panel " + std::to_string(ui::StatusEffectView::EffectsShown()) + " (ended " +
                     std::to_string(ui::StatusEffectView::EffectsEnded()) + ")" +
                     (overlays.empty() ? std::string() : ", their overlays last showed: " + overlays));
  if (buffs.soundsStarted + buffs.motionRows > 0) {
    char level[32];
    std::snprintf(level, sizeof level, "%.1f", buffs.screenLevel);
    context_->Progress("summary: the timed effects' sounds began " + std::to_string(buffs.soundsStarted) +
                       " time(s) and ended " + std::to_string(buffs.soundsStopped) + ", motion speed rows taken " +
                       std::to_string(buffs.motionRows) + ", the screen's effect level up to " + level);
  }
  context_->Progress("summary: the battle map marked " + std::to_string(ui::MapParticipants::MarkersMade()) +
                     " participant(s) of the local team");
  context_->Progress("summary: the map's authored objects: spot checks " +
                     std::to_string(settings::SpotCheckSystem::ChecksRun()) + " (seen " +
                     std::to_string(settings::SpotCheckSystem::MarksSet()) + "), turns to the battle camera " +
                     std::to_string(settings::FaceRootSystem::Turns()) + ", zone announcements " +
                     std::to_string(settings::ZoneAnnouncer::Announced().first) + " of characters and " +
                     std::to_string(settings::ZoneAnnouncer::Announced().second) + " of drones");
  const settings::InteractionCheckTally& checks = settings::GetInteractionCheckTally();
  context_->Progress("summary: the map's interaction checks: sight " + std::to_string(checks.sight) + " (clear " +
                     std::to_string(checks.sightClear) + "), path " + std::to_string(checks.path) + " (clear " +
                     std::to_string(checks.pathClear) + "), occlusion " + std::to_string(checks.occlusion) +
                     " (free " + std::to_string(checks.occlusionFree) + "), held item " +
                     std::to_string(checks.heldItem) + " (passed " + std::to_string(checks.heldItemPass) + ")");
  context_->Progress("summary: the battle's player list held " + std::to_string(battle::BattlePlayerList::LastFilled()) +
                     " player(s) at its start (left since " + std::to_string(battle::BattlePlayerList::LastLeft()) + ")");
  if (const int frames = character::GetRemoteActionStats().watchedViewFrames; frames > 0) {
    context_->Progress("summary: the battle camera sat where a watched player's view put it for " +
                       std::to_string(frames) + " frame(s)");
  }
  context_->Progress("summary: the spectate panel showed the loadout of " +
                     std::to_string(ui::SpectatePanelView::LoadoutsShown()) + " watched mate(s)" +
                     (bot_ ? "; the bot stepped on to the next mate " + std::to_string(bot_->Stats().spectateNext) +
                                 " time(s) and back " + std::to_string(bot_->Stats().spectatePrevious)
                           : std::string()));
}

// The client's player looking through the map's cameras (a side-two player's viewing device).
void ClientStage::ReportClientCameras(const peers::SideTwoCameras::Counts& c) {
  if (c.takes == 0 && c.refused == 0 && ui::SideTwoControlView::TimesShown() == 0) return;
  const auto angle = [](const std::optional<float>& a) { return a ? std::to_string(static_cast<int>(*a)) : std::string("-"); };
  context_->Progress("summary: the client's map cameras: the server put it in " + std::to_string(c.takes) +
                     " (moved over " + std::to_string(c.switches) + "), took " + std::to_string(c.looks) +
                     " look(s) (the last at yaw " + angle(c.lastYaw) + ", pitch " + angle(c.lastPitch) +
                     "), let it out at its request " + std::to_string(c.leaves) + " (at the round's end " +
                     std::to_string(c.endedByRound) + ", refused " + std::to_string(c.refused) + ", late " +
                     std::to_string(c.stale) + "); the camera control view shown " +
                     std::to_string(ui::SideTwoControlView::TimesShown()) + ", hidden " +
                     std::to_string(ui::SideTwoControlView::TimesHidden()) + "; its scans taken " +
                     std::to_string(c.scans) + " (finding " + std::to_string(c.scanFinds) + " player(s))");
}

void ClientStage::ReportQuickMessages(const peers::PeerQuickMessages::Counts& q) {
  const std::string bot = bot_ ? " (the bot's " + std::to_string(bot_->Stats().quickMessages) + ")" : std::string();
  context_->Progress("summary: quick messages: the client sent " + std::to_string(app::QuickMessagesSent()) + bot +
                     "; the battle server took " + std::to_string(q.taken) + " (refused " + std::to_string(q.refused) +
                     "), its team line for " + std::to_string(q.relayed) + " mate(s), a mate's answer " +
                     std::to_string(q.answered) + "; team lines shown " + std::to_string(app::TeamLinesShown()) + " (the notice feed's lines took " +
                     std::to_string(ui::NoticeFeed::NoticesTaken()) + ", gone by time " +
                     std::to_string(ui::NoticeFeed::NoticesExpired()) + ")");
}

void ClientStage::ReturnToLobby() {
  // The host stands in for the result screen's button: the battle ends,
  // channel 2 closes and the flow is the lobby's again.
  app::AppContext::GetInstance().EndBattle();
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  if (holder.IsBattleChannelConnected()) holder.CloseChannel(net::ConnectionHolder::BattleChannel);
  app::GameApp::GetInstance().SetFlowState(std::string(app::SessionNames::kFlowNameA));
  const session::ServerStatusManager& status = session::ServerStatusManager::GetInstance();
  const auto& held = session::HeldLobbyMessage::GetInstance().GetMessage();
  std::string result = "no result";
  if (held && held->GetField0()) {
    const auto& record = *held->GetField0();
    result = "result " + std::to_string(record.GetField0()) + ":" + std::to_string(record.GetField1()) +
             (record.GetField0() > record.GetField1()   ? " (won)"
              : record.GetField0() < record.GetField1() ? " (lost)"
                                                        : " (drawn)");
  }
  seen_.lobbyState = "flow " + app::GameApp::GetInstance().GetFlowState() + ", status " +
                     std::to_string(status.GetStatus()) + ", " + result + ", battle " +
                     (battle::ActiveBattle::IsEmpty() ? "left" : "still running") + ", channel 2 " +
                     (net::ConnectionHolder::GetInstance().IsBattleChannelConnected() ? "open" : "closed");
  context_->Progress("back in the lobby: " + seen_.lobbyState);
  backInLobby_ = true;
  ++matchesDone_;
}

int ClientStage::ReceivedThisMatch(uint32_t id) const {
  const battle::BattleClient* router = battle::BattleClient::Current();
  if (!router) return 0;
  auto before = receivedBefore_.find(id);
  return router->ReceivedCount(id) - (before == receivedBefore_.end() ? 0 : before->second);
}

bool ClientStage::NextMatch(std::string& error) {
  ReportSummary();
  // What the router and the main game keep from this match is not the next one's.
  if (const battle::BattleClient* router = battle::BattleClient::Current()) receivedBefore_ = router->ReceivedCounts();
  earlierStartData_ = world::GameMain::GetInstance().GetStartData().get();
  earlierAssignment_ = battle::CurrentObjectHolder::GetInstance().GetCurrent().get();
  earlierResult_ = session::HeldLobbyMessage::GetInstance().GetMessage();
  continuedAt_ = -1;
  lobbyDoneAt_ = -1;
  tappedAt_ = -1;
  endActionAt_ = -1;
  endActionBack_ = false;
  actedOnRosters_ = false;
  openedRankDetail_ = false;
  battleStep_ = BattleStep::None;
  battleFrames_ = 0;
  battleSeconds_ = 0;
  endedFrames_ = 0;
  endedSeconds_ = 0;
  endScreenUpAt_ = -1;
  backInLobby_ = false;
  reportedSummary_ = false;
  seen_ = Seen{};
  matchRequested_ = false;
  prepFrames_ = 0;
  prepStepShown_ = 0;
  pickedOption_ = false;
  tappedCell_ = false;
  tappedItem_ = false;
  tappedSlot_ = false;
  tappedMarkers_ = false;
  markTaps_ = 0;
  markLabel_.clear();
  replaySkipped_ = false;
  tappedTab_ = false;
  tappedRoster_ = false;
  askedMode_ = false;
  alertSeconds_ = 0;
  reportedStatus_ = 0;
  reportedAssignment_ = false;
  reportedMatchStart_ = false;
  reportedBattleStart_ = false;
  reportedLocalAgent_ = false;
  sent_ = net::RequestTally{};
  reportedBattleSummary_ = false;
  botReported_ = false;
  travelled_ = 0;
  lastPosition_.reset();
  if (botPlan_) bot_ = std::make_unique<bot::Bot>(*botPlan_, context_->Options().botSeed);
  // A match of another character plays that character's own plan.
  if (const int character = MatchCharacter(context_->Options(), matchesDone_);
      botPlan_ && context_->Options().botPlan.empty() && character != botCharacter_) {
    botCharacter_ = character;
    if (std::string planError; !LoadBotPlanFile(DefaultBotPlan(context_->DataDir(), character), planError))
      Log::Error("bot: " + planError + "; the bot plays the last match's plan");
  }
  // The next match of the lobby: an id and a text of its own, on the same map (every second one in
  // the objective points' mode, see StartMatchServer).
  ++matchId_;
  matchText_ = "sample-match-" + std::to_string(matchesDone_ + 1);
  if (match_) {
    match_->Stop();
    match_.reset();
    if (!StartMatchServer(0, error)) return false;
    match_->Peer().Audit().SetLoginFirst(true);
  }
  context_->Progress("match " + std::to_string(matchesDone_ + 1) + " of " +
                     std::to_string(context_->Options().matches) + " begins");
  return true;
}

void ClientStage::ReportSummary() {
  if (reportedSummary_ || (battleStep_ == BattleStep::None && !servingOnly_)) return;
  reportedSummary_ = true;
  const int matches = context_->Options().matches;
  if (matches > 1) {
    // The one ended last, or the one still running.
    const int number = servingOnly_ ? servedMatches_ + (servedOver_ ? 0 : 1) : matchesDone_ + (backInLobby_ ? 0 : 1);
    context_->Progress("summary: match " + std::to_string(number) + " of " + std::to_string(matches));
  }
  const int routed = seen_.routed;
  const int kinds = seen_.kinds;
  if (!servingOnly_) context_->Progress("summary: battle of " + Plural(seen_.players, "player", "players") + ", " +
                     Plural(seen_.rounds, "round", "rounds") + " (" + std::to_string(seen_.roundsWon) + " won, " +
                     std::to_string(seen_.roundsLost) + " lost), " + Plural(seen_.deaths, "death", "deaths") +
                     " and " + std::to_string(seen_.revives) + " back up seen, " + std::to_string(seen_.moved.size()) + " of " +
                     std::to_string(seen_.firstPosition.size()) + " remote players seen moving");
  if (!servingOnly_) {
    const character::RemoteActionStats& remote = character::GetRemoteActionStats();
    context_->Progress("summary: other players' handling applied: reloads " + std::to_string(remote.reloads) +
                       ", crouched " + std::to_string(remote.crouches) + ", stood up " +
                       std::to_string(remote.standUps) + ", item switches " + std::to_string(remote.switches));
    if (remote.thrownMade > 0)
      context_->Progress("summary: other players' thrown objects made in their hands " +
                         std::to_string(remote.thrownMade) + ", their throws played " +
                         std::to_string(remote.throwsStarted));
    const character::ReactiveBody::Tally& shaken = character::ReactiveBody::GetTally();
    if (shaken.started > 0)
      context_->Progress("summary: blasts shook the characters: reactions taken " + std::to_string(shaken.started) +
                         " (last level " + std::to_string(shaken.lastLevel) + "), played to their clip's end " +
                         std::to_string(shaken.finished));
    const world::BodyQuery::ProneRoomCounts& prone = world::BodyQuery::GetProneRoomCounts();
    if (prone.checks > 0)
      context_->Progress("summary: lying bodies checked their room " + Plural(prone.checks, "time", "times") + ", " +
                         std::to_string(prone.blocked) + " of them with the room taken");
    const world::PhysicsQuery::PushOutCounts& push = world::PhysicsQuery::GetPushOutCounts();
    if (push.searches > 0)
      context_->Progress("summary: placements that overlapped something searched sideways " +
                         Plural(push.searches, "time", "times") + ": moved aside " + std::to_string(push.moved) +
                         ", pinched " + std::to_string(push.pinched) + ", corners seen " +
                         std::to_string(push.corners));
    context_->Progress("summary: other players' ropes applied: throws " + std::to_string(remote.ropeThrows) +
                       ", grabs " + std::to_string(remote.ropeGrabs) + ", climbs out " +
                       std::to_string(remote.ropeClimbsOut) + ", window entries " + std::to_string(remote.ropeWindows) +
                       ", blended moves " + std::to_string(remote.blendedMoves));
    if (context_->Options().lookTracking)
      context_->Progress("summary: the look assist took " + Plural(lookTargetsTaken_, "target", "targets") +
                         " and dropped " + std::to_string(lookTargetsDropped_) + ", holding one " +
                         Plural(lookTargetFrames_, "frame", "frames"));
    if (context_->Options().autoRope) {
      const character::RopeController::Tally& rope = character::RopeController::GetTally();
      context_->Progress("summary: the stowed rope showed a rope point to the running player " +
                         std::to_string(rope.shownRunning) + " frame(s) and threw by itself " +
                         std::to_string(rope.autoThrows) + " time(s)");
    }
    if (const int noTarget = character::RopeController::GetTally().noTarget; noTarget > 0)
      context_->Progress("summary: the rope came out with no rope point in view " + std::to_string(noTarget) +
                         " time(s) and went back for the slot item");
    const character::RopeThrowCancelState::Tally& ropeCancel = character::RopeThrowCancelState::GetTally();
    context_->Progress("summary: the client's player called off " + std::to_string(ropeCancel.entered) +
                       " rope throw(s) and stood up after " + std::to_string(ropeCancel.stoodUp));
    const character::DownedTally& down = character::GetDownedTally();
    context_->Progress("summary: the client's player knocked down " + std::to_string(down.knockDowns) +
                       ", in the downed form " + std::to_string(down.downed) + ", up again " +
                       std::to_string(down.upAgain) + "; down out of a crouch " + std::to_string(down.fromCrouch) +
                       ", out of lying " + std::to_string(down.fromProne));
    if (const int held = character::ExtraWeaponToggle::GetTally().heldByMovement; held > 0)
      context_->Progress("summary: the extra weapon's toggle was held shut by the character's movement " +
                         std::to_string(held) + " frame(s)");
    if (down.onWayDown + down.onWayUp > 0)
      context_->Progress("summary: the client's player knocked down on its way down to lying " +
                         std::to_string(down.onWayDown) + ", on its way up from it " + std::to_string(down.onWayUp));
    context_->Progress("summary: the client's player heard the server's downed notices: downed " +
                       std::to_string(down.notices.downed) + ", second form " +
                       std::to_string(down.notices.secondForm) + ", back to the main form " +
                       std::to_string(down.notices.mainForm) + ", up " + std::to_string(down.notices.revived) +
                       "; its character in the second downed form " + std::to_string(down.secondForm) +
                       " time(s), the third " + std::to_string(down.thirdForm) + "; downed on the rope " +
                       std::to_string(down.notices.onRope) + ", on the mounted gun " +
                       std::to_string(down.notices.onMountedGun));
    if (const character::LocalCharacterAgent::QuietWalkTally& quiet = character::LocalCharacterAgent::GetQuietWalkTally();
        quiet.frames > 0)
      context_->Progress("summary: the client's player walked with the quiet-walk input " + std::to_string(quiet.frames) +
                         " frame(s); it changed the movement state " + std::to_string(quiet.stateChanges) + " time(s)");
    if (const character::ItemSlotOperation::ContactTally& contacts = character::ItemSlotOperation::GetContactTally();
        contacts.entered > 0)
      context_->Progress("summary: the client's item buttons passed on " + std::to_string(contacts.entered) +
                         " trigger contact(s) of its player and " + std::to_string(contacts.left) + " leaving of one");
    context_->Progress("summary: other players' climbs and leaps applied: anchors entered " +
                       std::to_string(remote.anchorsEntered) + ", left " + std::to_string(remote.anchorsLeft) +
                       ", leaps " + std::to_string(remote.leaps) + ", climbs onto an obstacle " +
                       std::to_string(remote.timedMoves));
  }
  if (!servingOnly_) {
    const battle::BattleSession::LocalLife& life = battle::BattleSession::GetLocalLife();
    char watched[32];
    std::snprintf(watched, sizeof watched, "%.1f", life.watchedSeconds);
    context_->Progress("summary: the client was hit " + Plural(life.hits, "time", "times") + ", died " +
                       std::to_string(life.deaths) + ", spectated " + watched + " s, back up " +
                       std::to_string(life.returns) + ", hits marked from their source " +
                       std::to_string(ui::DamageDirectionView::GetSourcedHits()) + ", shots passing close marked " +
                       std::to_string(ui::DamageDirectionView::GetNearShots()) + ", hit indicator played " +
                       std::to_string(ui::DamageDirectionView::GetHitAnimations()));
    const battle::KillReplayStats& replays = battle::GetKillReplayStats();
    char replaySeconds[64];
    std::snprintf(replaySeconds, sizeof replaySeconds, "%.1f s shown, %.1f s played", replays.seconds,
                  replays.playedSeconds);
    context_->Progress("summary: kill replays " + std::to_string(replays.started) + " (killer camera kind " +
                       std::to_string(replays.cameraKind) + (replays.cameraFocused ? " in its own view, " : " through the director, ") +
                       replaySeconds + "), back to live time " +
                       std::to_string(replays.finished) + ", too short for one " + std::to_string(replays.tooShort) +
                       ", cut short by the next round's start " + std::to_string(replays.cutByRound) +
                       ", undecided at the next round's start " + std::to_string(replays.undecided));
    context_->Progress("summary: the dead player asked for a device to watch through " +
                       std::to_string(replays.control.requested) + " time(s), the server answered " +
                       std::to_string(replays.control.answered));
    context_->Progress("summary: commands taken back for replays " + battle::DescribePreparedForReplay(replays));
    const auto& f = world::ThrowableObjectWrapper::GetRemoteFlights();
    context_->Progress("summary: remote throws seen " + std::to_string(f.thrown) + " (flight reports " +
                       std::to_string(f.reports) + ", landed " + std::to_string(f.landed) + ", placed where the server said " +
                       std::to_string(f.placed) + ", gone " +
                       std::to_string(f.gone) + ")");
  }
  if (!servingOnly_) {
    context_->Progress("summary: item views attached " + std::to_string(character::ItemViewsAttached()));
    const character::ClipPlaneTarget::Tally& clip = character::ClipPlaneTarget::GetTally();
    context_->Progress("summary: the characters' wall clip planes: targets " + std::to_string(clip.enabled) +
                       ", updates " + std::to_string(clip.updates) + " (visible and clipping " +
                       std::to_string(clip.planesComputed) + ", wall casts " + std::to_string(clip.wallCasts) +
                       ", planes through a wall " + std::to_string(clip.planesFound) + ")");
    const auto& placement = character::PlacementViewObject::GetTally();
    context_->Progress("summary: placement views made from the items' tool configs " + std::to_string(placement.made) +
                       " (through the commands: shown " + std::to_string(placement.shown) + ", hidden " +
                       std::to_string(placement.hidden) + ", moved " + std::to_string(placement.moved) +
                       "); placement previews made " + std::to_string(character::PlaceableItemBase::GetPreviewTally().made) +
                       ", shown " + std::to_string(character::PlaceableItemBase::GetPreviewTally().shown) + " time(s)");
    const presentation::CharacterLocalView::Tally& own = presentation::CharacterLocalView::GetTally();
    char peakMove[32];
    std::snprintf(peakMove, sizeof peakMove, "%.2f", own.peakMoveSpeed);
    context_->Progress("summary: the client's character in its own view: attached " + std::to_string(own.attached) +
                       ", frames " + std::to_string(own.ticks) + ", motion states " + std::to_string(own.motionStates) +
                       ", actions " + std::to_string(own.actions) + ", peak move speed " + peakMove);
    ReportHeadsUp();
    context_->Progress("summary: " + DescribeGraphRunStats());
    const auto& shown = presentation::WeaponView::Shown();
    context_->Progress("summary: weapon views showed " + std::to_string(shown.shots) + " shots (muzzle effects " +
                       std::to_string(shown.muzzleEffects) + ", shells " + std::to_string(shown.shells) + ")");
    const battle::HitProbe::Tally& probed = battle::HitProbe::GetTally();
    context_->Progress("summary: the client's shot probes ran " + std::to_string(probed.shots) + " ray(s), impacts " +
                       std::to_string(probed.impacts) + ", bullet holes placed " +
                       std::to_string(battle::BulletHolePool::GetPlacedTotal()));
    context_->Progress("summary: " + DescribeItemViews());
  }
 if (!servingOnly_) context_->Progress("summary: the client received " + Plural(routed, "battle message", "battle messages") + " of " +
                     Plural(kinds, "kind", "kinds"));
  if (match_) {
    const peers::BattleMatch::Summary m = match_->GetSummary();
    context_->Progress("summary: the battle server played " + Plural(m.roundsPlayed, "round", "rounds") + " (side 1 won " +
                       std::to_string(m.roundsWon[1]) + ", side 2 " + std::to_string(m.roundsWon[2]) + "), " +
                       Plural(m.kills, "kill", "kills") + " (the client's " + std::to_string(m.clientKills) +
                       ", its deaths " + std::to_string(m.clientDeaths) + ", hits on it " +
                       std::to_string(m.clientHitsTaken) + "), the client's shots " +
                       std::to_string(m.clientShots) + " (hits " + std::to_string(m.clientHits) + ZonesText(m.clientZones) + "), decoded " +
                       std::to_string(m.decoded) + " client messages, " + std::to_string(m.decodeErrors) +
                       " undecodable, " + std::to_string(m.outOfOrder) + " out of order");
    int sent = 0;
    std::string byKind;
    for (const auto& [id, count] : m.sentById) {
      sent += count;
      byKind += (byKind.empty() ? "" : ", ") + std::to_string(id) + " x" + std::to_string(count);
    }
    if (m.hostileEarlyMessages > 0 || m.hostileMessages > 0 || m.hostileOversized)
      context_->Progress("summary: the hostile battle server sent " +
                         Plural(m.hostileEarlyMessages, "message", "messages") + " before the battle start and " +
                         Plural(m.hostileMessages, "message", "messages") +
                         " in its first round, naming nothing of the battle" +
                         (m.hostileOversized ? ", then one past the longest text at its close" : "") +
                         HostileDrops());
    if (!m.matchFlowSignals.empty()) {
      std::string signals;
      for (const std::string& signal : m.matchFlowSignals) signals += (signals.empty() ? "" : ", ") + signal;
      context_->Progress("summary: the battle server read the client's match flow signals " + signals);
    }
    if (m.visitorJoins > 0)
      context_->Progress("summary: " + Plural(m.visitorJoins, "visitor", "visitors") +
                         " joined the running round; replays held joined players out " +
                         Plural(battle::PlayerRemovals::HeldPlayers(), "time", "times") + ", keeping " +
                         Plural(battle::PlayerRemovals::KeptCommands(), "command", "commands") +
                         " aimed at their parts");
    if (m.hostileAimedMessages > 0)
      context_->Progress("summary: the hostile battle server aimed " +
                         Plural(m.hostileAimedMessages, "report", "reports") + " at player " +
                         std::to_string(m.hostileAimedSeat) + "'s gun that its client never makes");
    if (m.hostileOwnMessages > 0)
      context_->Progress("summary: the hostile battle server answered " +
                         Plural(m.hostileOwnMessages, "time", "times") + " about the client's gun unasked");
    if (m.lieDowns > 0)
      context_->Progress("summary: the battle server's players lay down " + Plural(m.lieDowns, "time", "times") +
                         " at the stops of their routes");
    if (m.matesWounded > 0)
      context_->Progress("summary: the battle server wounded the client's mates " +
                         Plural(m.matesWounded, "time", "times") + " while its player was down");
    if (m.matesFelled > 0)
      context_->Progress("summary: the battle server felled " + Plural(m.matesFelled, "mate", "mates") +
                         " of the client's player while it was down");
    if (m.watchedCamerasBroken > 0)
      context_->Progress("summary: the battle server broke the camera the client's player watched through " +
                         Plural(m.watchedCamerasBroken, "time", "times"));
    context_->Progress("summary: the battle server sent " + Plural(sent, "message", "messages") + " of " +
                       Plural(static_cast<int>(m.sentById.size()), "kind", "kinds") + " (" + byKind + "); sides switched " +
                       Plural(m.sideSwitches, "time", "times") + ", " + Plural(m.throws, "grenade", "grenades") +
                       " thrown by its players, " + Plural(m.revives, "player", "players") + " revived, " +
                       std::to_string(m.blockedByWalls) + " sight lines and shots stopped by " +
                       std::to_string(m.walls) + " walls, " + Plural(m.routes, "route", "routes") + " round them (" +
                       std::to_string(m.routesWalledIn) + " walled in), the client's item reports answered " +
                       std::to_string(m.itemUsesAnswered) + ", window entries answered " +
                       std::to_string(m.windowEntriesAnswered) + " (turned away " +
                       std::to_string(m.windowEntriesRefused) + "), thrown objects taken " +
                       std::to_string(m.clientObjectsTaken) + ", players' states sent on request " +
                       std::to_string(m.statesSent) + " and at round starts " + std::to_string(m.spawnStatesSent) +
                       "; peer placed " + std::to_string(m.peerObjectsPlaced) + ", took back " +
                       std::to_string(m.peerObjectsRecalled) + " (device reports " +
                       std::to_string(m.peerDeviceReports) + "), boards put up " +
                       std::to_string(m.peerBarricadesPutUp) + ", broken " + std::to_string(m.peerBarricadesBroken) +
                       ", builders refused out of reach " + std::to_string(m.peerBarricadesOutOfReach) +
                       "; the client's boards put up " + std::to_string(m.clientBoards) + ", refused " +
                       std::to_string(m.clientBoardsRefused) + "; the client's wall braces begun " +
                       std::to_string(m.clientBracesBegun) + " (cancelled " + std::to_string(m.clientBracesCancelled) +
                       ", finished " + std::to_string(m.clientBracesFinished) + ", refused " +
                       std::to_string(m.clientBracesRefused) + ")");
    if (const character::BarricadeOperateState::Tally& builds = character::BarricadeOperateState::GetTally();
        builds.completed + builds.stopped > 0)
      context_->Progress("summary: the client's own board builds: run to their end " +
                         std::to_string(builds.completed) + ", stopped first by the slot's change " +
                         std::to_string(builds.stopped));
    if (m.clientWeaponHeldReports + m.clientWeaponAwayReports > 0)
      context_->Progress("summary: the client's reports of its reporting weapon in the hands " +
                         std::to_string(m.clientWeaponHeldReports) + ", out of them " +
                         std::to_string(m.clientWeaponAwayReports) + " (the last: " +
                         (m.clientWeaponHeld ? "in the hands" : "out of them") + ")");
    if (m.clientStrikes + m.clientStrikesRefused > 0)
      context_->Progress("summary: the client's gun strikes " + std::to_string(m.clientStrikes) + " (at a target " +
                         std::to_string(m.clientStrikesOnTarget) + ", refused " +
                         std::to_string(m.clientStrikesRefused) + ")");
    if (const int extraShots = character::ExtraWeaponController::ShotsFired(); extraShots > 0)
      context_->Progress("summary: the client's extra gun fired " + std::to_string(extraShots) +
                         " shot(s), the client's shots in all " + std::to_string(m.clientShots));
    if (const int ready = character::ExtraWeaponController::ReadyHolds(),
        waited = character::ExtraWeaponController::ShotsWaited();
        ready + waited > 0)
      context_->Progress("summary: the client's extra gun waited ready in the hands " + std::to_string(ready) +
                         " time(s); its shots that waited on the run " + std::to_string(waited));
    if (m.clientBoardsBroken + m.clientBreaksRefused > 0)
      context_->Progress("summary: the client's breaks of a board sent down to every player " +
                         std::to_string(m.clientBoardsBroken) + ", refused " + std::to_string(m.clientBreaksRefused));
    context_->Progress(GunActionsLine(m.gunActions));
    const battle::routing::TuningHandlers::BuffRowTally effectRows = battle::routing::TuningHandlers::BuffRows();
    context_->Progress("summary: the client's state events relayed to every player " +
                       std::to_string(m.stateEventsRelayed) + " (blend flags the client's characters took " +
                       std::to_string(character::Character::BlendFlagChanges()) +
                       "); the timed effects' rows the mode tuned " + std::to_string(m.effectRowsTuned) +
                       " and gave back " + std::to_string(m.effectRowsBack) + " (the client changed " +
                       std::to_string(effectRows.changed) + ", put back " + std::to_string(effectRows.givenBack) +
                       ")");
    context_->Progress("summary: the client's placed objects " + std::to_string(m.clientObjectsPlaced) +
                       ", taken back " + std::to_string(m.clientObjectsRecalled) +
                       " (the server's relays of take-backs its placing tools heard " +
                       std::to_string(character::DeployableToolController::TotalReleasesHeard()) + ")");
    context_->Progress("summary: the client's placing tools gave up " +
                       std::to_string(character::DeployableToolController::TotalCancels()) +
                       " placement(s) before the tool went down");
    const ui::BattleMarkerView::Tally& placedMarkers = ui::BattleMarkerView::Totals();
    context_->Progress("summary: the heads-up's markers of the own side's placed devices: icons " +
                       std::to_string(placedMarkers.placedIcons) + ", models " +
                       std::to_string(placedMarkers.placedModels) + ", placed on screen " +
                       std::to_string(ui::PlacedObjectMarker::PlacedTicks()) + " time(s), let go with their device " +
                       std::to_string(placedMarkers.letGo));
    context_->Progress("summary: the client's planted charges the server placed " +
                       std::to_string(m.clientChargesPlanted));
    ReportPlantedCharges(m.plantedCharges);
    if (m.clientHeatCharges + m.heatCharges.triggered + m.heatCharges.refused > 0) {
      context_->Progress("summary: the client's heat charges the server placed " + std::to_string(m.clientHeatCharges));
      ReportPlantedCharges(m.heatCharges, "heat charges");
    }
    if (character::VariantToolItem::ViewsBound() > 0)
      context_->Progress("summary: the client's variant tools bound " +
                         std::to_string(character::VariantToolItem::ViewsBound()) + " variant view(s); their action sounds started " +
                         std::to_string(presentation::ItemViewCounters().variantActionSounds) + " time(s)");
    ReportMarkerGrenades(m.markerGrenades);
    context_->Progress("summary: the client's supply packs the server placed " +
                       std::to_string(m.clientSupplyPacks) + "; supply boxes shown " +
                       std::to_string(world::SupplyBoxView::RefreshedCount()) + " time(s), the last with " +
                       std::to_string(world::SupplyBoxView::LastShownPieces()) + " piece(s); pieces taken " +
                       std::to_string(world::SupplyBoxWrapper::TakenCount()) + " (the last left " +
                       std::to_string(world::SupplyBoxWrapper::LastPiecesLeft()) + ")");
    context_->Progress("summary: the client's interceptors the server mounted " +
                       std::to_string(m.clientInterceptors));
    if (const character::InterceptorController::Tally& put = character::InterceptorController::GetTally(); put.onWall > 0)
      context_->Progress("summary: the client's interceptors put against a wall " + std::to_string(put.onWall) +
                         ", on the floor " + std::to_string(put.onFloor));
    if (m.clientSurfaceDevices + m.clientObjectiveValues + m.clientQuickDrops > 0)
      context_->Progress("summary: the client's surface devices the server placed " +
                         std::to_string(m.clientSurfaceDevices) + ", dropped at its feet " +
                         std::to_string(m.clientQuickDrops) + ", picked up " + std::to_string(m.clientPickUps) +
                         "; the objective values it set " + std::to_string(m.clientObjectiveValues) + " (the last " +
                         std::to_string(m.clientObjectiveLast) + ")");
    if (m.targetDevice.placed > 0)
      context_->Progress("summary: the opponent's device the server put out " + std::to_string(m.targetDevice.placed) +
                         "; the client's works on it finished " + std::to_string(m.targetDevice.worked) +
                         " (refused " + std::to_string(m.targetDevice.refused) + ")" +
                         (m.targetDevice.contested > 0
                              ? "; works set back as they began " + std::to_string(m.targetDevice.contested) +
                                    ", handed back by the client " +
                                    std::to_string(character::TargetDeviceOperateState::HandBacks())
                              : std::string()));
    if (const character::DeviceTargetTracker::GoneTally& gone = character::DeviceTargetTracker::GetGoneTally();
        gone.heard > 0)
      context_->Progress("summary: the device tools' target trackers heard " + std::to_string(gone.heard) +
                         " object(s) of the battle destroyed (their own target " + std::to_string(gone.ownTarget) + ")");
    if (m.volumeSensors > 0) {
      const engine::Vector3 box = world::VolumeSensorView::LastFittedSize();
      char fitted[64];
      std::snprintf(fitted, sizeof fitted, "%.2f x %.2f x %.2f", box.x, box.y, box.z);
      context_->Progress("summary: the opponent's sensors the server put out " + std::to_string(m.volumeSensors) +
                         "; the client's world spawned " + std::to_string(world::ObjectFactory::SlotDevicesSpawned()) +
                         " from its owner's item, on a mount volume " + std::to_string(world::VolumeSensor::MountedCount()) +
                         ", its trigger box fitted " + std::to_string(world::VolumeSensorView::Fits()) + " time(s) to " +
                         fitted + "; the client's character walked into another team's sensor " +
                         std::to_string(world::CharacterSensorContact::TotalTouches()) + " time(s)");
    }
    if (m.clientTwoSidedDevices > 0)
      context_->Progress("summary: the client's two-sided devices the server placed " +
                         std::to_string(m.clientTwoSidedDevices) + ", in the world at the end " +
                         std::to_string(m.clientTwoSidedHeld));
    context_->Progress("summary: the client's ground kind reported " + std::to_string(m.clientGroundReports) +
                       " (changes " + std::to_string(m.clientGroundChanges) + ", last kind " +
                       std::to_string(m.clientGroundKind) + ")");
    if (m.clientMarks > 0 || world::MarkTotals().placed + world::MarkTotals().missed > 0) {
      context_->Progress("summary: the client's marks on the map: placed " +
                         std::to_string(world::MarkTotals().placed) + " (rays that met nothing " +
                         std::to_string(world::MarkTotals().missed) + "), put on every player's markers by the server " +
                         std::to_string(m.clientMarks));
    }
    context_->Progress("summary: the client's world made " +
                       std::to_string(world::SpawnedPhysicsObject::MadeCount()) +
                       " physics object(s) from their rows; the server's word took " +
                       std::to_string(world::SpawnedPhysicsObject::WithdrawnCount()) + " out of it" +
                       (m.clientWiresSettled > 0
                            ? "; the server moved " + std::to_string(m.clientWiresSettled) + " laid wire(s) by their entity"
                            : std::string()) +
                       "; their parts at rest from their local moves " +
                       std::to_string(world::SpawnedPhysicsObject::SettledPartCount()) + ", on the ground " +
                       std::to_string(world::SpawnedPhysicsObject::GroundedCount()));
    context_->Progress("summary: the client's scout drone: cars put down " + std::to_string(m.droneCarsPlaced) +
                       ", views given " + std::to_string(m.droneViews) + ", poses " + std::to_string(m.dronePoses) +
                       ", scans " + std::to_string(m.droneScans) + ", leaves " + std::to_string(m.droneLeaves));
    if (m.droneJumps > 0)
      context_->Progress("summary: the client's scout drone jumped " + Plural(m.droneJumps, "time", "times") +
                         " while driven");
    if (m.droneDisablings > 0)
      context_->Progress("summary: the client's player disabled while driving its drone " +
                         std::to_string(m.droneDisablings) + " time(s); the client reported the blocked drive " +
                         std::to_string(m.droneBlockedReports) + " time(s) and left the drone under the effect " +
                         std::to_string(m.droneDisabledLeaves));
    if (m.droneReadyNotices + m.droneRemoteUses + m.droneRemoteRefused + m.droneTakenBack + m.droneAnchorPlacements > 0) {
      const character::ScoutDroneController::Tally& d = character::ScoutDroneController::GetTally();
      context_->Progress("summary: the client's drone remote view: the server reported it ready " +
                         std::to_string(m.droneReadyNotices) + ", took " + std::to_string(m.droneRemoteUses) +
                         " use(s) (refused " + std::to_string(m.droneRemoteRefused) + ") and took back " +
                         std::to_string(m.droneTakenBack) + " car(s); the client's drone heard ready " +
                         std::to_string(d.readyNotices) + ", showed its button " + std::to_string(d.buttonShown) +
                         ", opened the view " + std::to_string(d.remoteOpened) + " (use reported " +
                         std::to_string(d.remoteDone) + "), countdowns " + std::to_string(d.countdowns) + " of " +
                         std::to_string(d.countdownTicks) + " tick(s), ticks run " + std::to_string(d.ticksRun) +
                         "; take-backs from the switch " + std::to_string(d.takeBackSwitches) + ", taken back " +
                         std::to_string(d.takenBack) + ", cars returned to the kit " + std::to_string(d.carsReturned) +
                         "; the server put a car out at the map's anchor " + std::to_string(m.droneAnchorPlacements) +
                         " time(s), the client's drone placed " + std::to_string(d.anchorPlacements) + " there");
      const battle::DeviceFocusTally& f = battle::GetDeviceFocusTally();
      context_->Progress("summary: the battle camera looked through a device " + std::to_string(f.focused) +
                         " time(s); the look ended " + std::to_string(f.ended) + " time(s)");
    }
    ReportClientCameras(m.clientCameras);
    ReportQuickMessages(m.quickMessages);
    ReportImpactGrenades(m.blasts);
    ReportHeldThrowables(m.clientObjectsTaken, m.primedGrenades);
    ReportSensorDarts(m.sensorDarts);
    ReportPlaceableDevices(m.placeableDevices);
    ReportAreaDevices(m.areaDevices);
    ReportRemoteItemRelays(m.throws, m.throwActions, m.peerDeviceReports);
    ReportRemoteScope(m.scope);
    ReportCharacterEmitters();
    ReportAnimationEvents();
    ReportRemoteSupplyPack(m.peerSupplyPack);
    if (context_->Options().peerTools) ReportRemotePlacedTools(m.peerInterceptor, m.peerWire);
    ReportRemoteRayShots(m.missesRelayed);
    ReportThrownCharges(m.thrownCharges);
    ReportZoneCharges(m.zoneCharges);
    ReportRemoteZoneCharge(m.peerZoneCharge);
    ReportPlateStages(m.plateStages);
    ReportClientMounts(m.clientMounts);
    ReportClientGuns(m.clientGuns);
    if (m.clientMelee.reports + m.clientMelee.refused > 0)
      context_->Progress("summary: the client's melee swings: the server took " + std::to_string(m.clientMelee.reports) +
                         " hit test(s) (hits " + std::to_string(m.clientMelee.hits) + ", misses " +
                         std::to_string(m.clientMelee.reports - m.clientMelee.hits) + "), refused " +
                         std::to_string(m.clientMelee.refused));
    ReportLaunches(m.clientLaunches);
    ReportLaunchedStrike(m.launchedStrike);
    if (m.clientSupplyUses + m.clientSupplyUsesRefused > 0)
      context_->Progress("summary: the client's uses of its supply pack where it lies: the server took " +
                         std::to_string(m.clientSupplyUses) + ", refused " + std::to_string(m.clientSupplyUsesRefused));
    context_->Progress("summary: the client's quick uses begun " +
                       std::to_string(character::QuickUseItemController::UsesBegun()) + "; the server took " +
                       std::to_string(m.clientQuickUses) + ", refused " + std::to_string(m.clientQuickUsesRefused));
    if (const peers::ClientSightModes::Counts& sights = m.clientSights; sights.on + sights.off + sights.refused > 0)
      context_->Progress("summary: the client's sight switches: the server took " + std::to_string(sights.on) +
                         " to the scoped sight and " + std::to_string(sights.off) + " back, refused " +
                         std::to_string(sights.refused) + " (last mode " + std::to_string(sights.lastMode) + ")");
    context_->Progress("summary: the battle server's hunter took " + std::to_string(m.hunterStands) +
                       " stands in sight of the client's player");
    if (m.variantPoints) {
      context_->Progress("summary: the battle server ran " + Plural(static_cast<int>(m.variantPoints), "objective point", "objective points") +
                         ": captures begun " + std::to_string(m.variant.captureStarts) + ", broken off " +
                         std::to_string(m.variant.captureStops) + ", taken " + std::to_string(m.variant.taken) +
                         (m.variant.owner ? " by seat " + std::to_string(m.variant.owner) : std::string()));
    }
    if (m.objectiveSites) {
      context_->Progress("summary: the battle server kept " + Plural(static_cast<int>(m.objectiveSites), "objective site", "objective sites") +
                         ": named the active ones in " + std::to_string(m.objective.roundsNamed) + " round(s), sent " +
                         std::to_string(m.objective.states) + " site states (" + std::to_string(m.objective.announced) +
                         " announced), named the site holding the device " + std::to_string(m.objective.held) +
                         " time(s), began the device phase in " + std::to_string(m.objectiveDevicePhases) +
                         " round(s) and gave the device its state " + std::to_string(m.objectiveDeviceStates) + " time(s)");
    }
  }
  if (seen_.variant.Seen()) {
    context_->Progress("summary: " + seen_.variant.Describe());
    const settings::RouteGuide::Tally& routes = settings::RouteGuide::GetTally();
    context_->Progress("summary: the route guide: the bot asked the way " +
                       std::to_string(bot_ ? bot_->Stats().routesAsked : 0) + " time(s); routes shown " +
                       std::to_string(routes.shown) + " (the last over " + std::to_string(routes.lastLinks) +
                       " link(s)), hidden at their target " + std::to_string(routes.dropped) + ", asked off " +
                       std::to_string(routes.toggledOff));
  }
  if (seen_.objective.Seen()) context_->Progress("summary: " + seen_.objective.Describe());
  if (!servingOnly_) ReportRoutes();
  if (!battleScene_.empty()) {
    context_->Progress("summary: battle scene " + battleScene_);
    context_->Progress("summary: the battle's physics: " + Plural(static_cast<int>(battleSteps_), "step", "steps") +
                       ", at most " + Plural(physicsPeak_.colliders, "collider", "colliders") + ", " +
                       Plural(physicsPeak_.triggers, "trigger", "triggers") + ", " +
                       Plural(physicsPeak_.controllers, "character controller", "character controllers") + " and " +
                       Plural(physicsPeak_.bodies, "rigid body", "rigid bodies") + " (" +
                       std::to_string(physicsPeak_.dynamicBodies) + " moved by the steps) at once");
    context_->Progress("summary: the level saw " + battle::LevelActivity::Current().Describe() +
                       ", rope walls with collision shapes " +
                       std::to_string(world::LevelCollisionShapes::LastWallCount()));
    ReportLevelParts();
  }
  if (!seen_.lobbyState.empty()) context_->Progress("summary: lobby after the match: " + seen_.lobbyState);
  if (!seen_.resultRosters.empty())
    context_->Progress("summary: the match result pages listed " + seen_.resultRosters);
}

void ClientStage::ReportLevelParts() {
  const render::ObjectPool::Tally& pools = render::ObjectPool::GetTally();
  context_->Progress("summary: object pools: start-up preloads " + std::to_string(pools.startupPreloads) +
                     " (instances parked " + std::to_string(pools.preloaded) + "), spawns " +
                     std::to_string(pools.spawns) + " (from parked instances " + std::to_string(pools.reused) +
                     "); scene object views " + std::to_string(world::PhysicsObjectUtil::GetViewTally().spawned) +
                     " (with their meshes " + std::to_string(world::PhysicsObjectUtil::GetViewTally().withMeshes) + ")");
  const render::VisibilityProbe::Tally& probe = render::VisibilityProbe::GetTally();
  context_->Progress("summary: the battle camera's visibility probe: started " + std::to_string(probe.starts) + " (" +
                     std::to_string(probe.samplePoints) + " sample points), culling " +
                     (render::VisibilityProbe::CullingDisabled ? "off" : "on") + ": probe cameras " +
                     std::to_string(probe.probeCameras) + ", rays cast " + std::to_string(probe.raysCast) +
                     "; torn down " + std::to_string(probe.teardowns));
  const battle::ColorGradingCamera::Tally& grading = battle::ColorGradingCamera::GetTally();
  const battle::ScreenEffectCamera::Tally& effects = battle::ScreenEffectCamera::GetTally();
  context_->Progress("summary: the battle camera's image: colour grading enabled " + std::to_string(grading.enables) +
                     " (with settings " + std::to_string(grading.withSettings) +
                     (grading.lastSettings.empty() ? "" : ", the last " + grading.lastSettings) + "), tables baked " +
                     std::to_string(grading.tablesBaked) + ", plain copies " + std::to_string(grading.plainCopies) +
                     "; screen effect cameras started " + std::to_string(effects.starts) + " (with a compositor " +
                     std::to_string(effects.withCompositor) + "), frames collected " +
                     std::to_string(effects.collections) + " (with an effect shown " +
                     std::to_string(effects.shownFrames) + "), images composed " + std::to_string(effects.compositions));
  const world::WallSegment::Tally& t = world::WallSegment::GetTally();
  context_->Progress("summary: the level's walls: segments hit " + std::to_string(t.hits) + ", broken " +
                     std::to_string(t.segmentsBroken) + " (blocks broken " + std::to_string(t.blocksBroken) +
                     "); cameras broken " + std::to_string(world::DestructibleProp::BrokenCount()) +
                     ", uses begun " + std::to_string(world::DestructibleProp::UsesBegun()) + " (looks relayed " +
                     std::to_string(world::DestructibleProp::LooksReceived()) + ")");
  context_->Progress("summary: broken objects stood again for replays " +
                     std::to_string(world::BreakableSceneObject::RestoredCount()));
  const render::MeshCopySet::Tally& copies = render::MeshCopySet::GetTally();
  context_->Progress("summary: the walls' mesh copies: sets " + std::to_string(copies.sets) + ", copies made " +
                     std::to_string(copies.copies) + ", slots borrowed " + std::to_string(copies.borrowed) +
                     ", given back " + std::to_string(copies.givenBack));
  const render::FrameFlash::Tally& flashes = render::FrameFlash::GetTally();
  const render::QualityGate::Tally& gates = render::QualityGate::GetTally();
  context_->Progress("summary: the effects' flashes shown " + std::to_string(flashes.shown) + " (collapsed " +
                     std::to_string(flashes.collapsed) + "); quality gates started " + std::to_string(gates.started) +
                     " (switched their object off " + std::to_string(gates.switchedOff) + ")");
  if (!match_) return;
  const peers::BattleMatch::Summary m = match_->GetSummary();
  context_->Progress("summary: the battle server broke " + std::to_string(m.level.blockHits) +
                     " wall blocks the client's shots met (segments left without one " +
                     std::to_string(m.level.segmentsBroken) + "), props " + std::to_string(m.level.propsBroken) +
                     ", blocks its blasts broke " + std::to_string(m.level.blastBlocks) + " (sheltered " +
                     std::to_string(m.level.blastSheltered) + "); its rope climber threw " + std::to_string(m.rope.throws) + ", grabbed " +
                     std::to_string(m.rope.grabs) + ", climbed out " + std::to_string(m.rope.climbsOut) +
                     " (gave up " + std::to_string(m.rope.givenUp) + "); its window climber threw " +
                     std::to_string(m.ropeWindow.throws) + ", grabbed " + std::to_string(m.ropeWindow.grabs) +
                     ", tried the window " + std::to_string(m.ropeWindow.windowEntries) + " (refused " +
                     std::to_string(m.ropeWindow.refused) + ", gave up " +
                     std::to_string(m.ropeWindow.givenUp) + "); its dock climber entered the anchor " +
                     std::to_string(m.traversal.anchorsEntered) + ", left it " +
                     std::to_string(m.traversal.anchorsLeft) + ", leapt " + std::to_string(m.traversal.leaps) +
                     " (gave up " + std::to_string(m.traversal.givenUp) + "); its wall climber climbed onto it " +
                     std::to_string(m.vault.climbs) + ", leapt off " + std::to_string(m.vault.leaps) + " (gave up " +
                     std::to_string(m.vault.givenUp) + "); it knocked the client's player down " +
                     std::to_string(m.knockDown.downs) + " and got it up " + std::to_string(m.knockDown.ups) +
                     " (left down at the round's end " + std::to_string(m.knockDown.leftDown) + ", too late in the round " +
                     std::to_string(m.knockDown.noTime) + ")");
  if (m.midwayDown.downs > 0)
    context_->Progress("summary: the battle server knocked the client's player down on its way between stances " +
                       std::to_string(m.midwayDown.downs) + " time(s) and got it up " + std::to_string(m.midwayDown.ups));
  context_->Progress("summary: the battle server's downed notices to the client's player: second form " +
                     std::to_string(m.knockDown.secondForms) + ", back to the main form " +
                     std::to_string(m.knockDown.mainForms) + ", downed again " +
                     std::to_string(m.knockDown.downedAgain) + ", up before the last " +
                     std::to_string(m.knockDown.upsBetween));
  {
    // A mate downed by the server's agent states: what it sent, and the forms the client's remote agents took.
    const character::RemoteActionStats& remote = character::GetRemoteActionStats();
    context_->Progress("summary: the battle server's downed notices to another player: downed " +
                       std::to_string(m.mateDowned.downed) + ", second form " +
                       std::to_string(m.mateDowned.secondForms) + ", back to the main form " +
                       std::to_string(m.mateDowned.mainForms) + ", up " + std::to_string(m.mateDowned.ups) +
                       " (gave up " + std::to_string(m.mateDowned.givenUp) + "); the client's other characters downed " +
                       std::to_string(remote.downed) + ", in the second form " +
                       std::to_string(remote.downedSecondForms) + ", back in the main form " +
                       std::to_string(remote.downedMainForms) + ", up " + std::to_string(remote.downedUp));
    if (m.mateDowned.reviveStarts + m.mateDowned.reviveAbandons + m.mateDowned.reviveRefused > 0)
      context_->Progress("summary: the client's revives of the downed mate: the server took " +
                         std::to_string(m.mateDowned.reviveStarts) + " start(s), " +
                         std::to_string(m.mateDowned.reviveAbandons) + " abandonment(s) (refused " +
                         std::to_string(m.mateDowned.reviveRefused) + "), got the mate up by them " +
                         std::to_string(m.mateDowned.revived) + "; reports after the mate was up " +
                         std::to_string(m.mateDowned.reviveLate));
  }
  if (m.peerGun.stepsUp + m.peerGun.givenUp > 0) {
    // Another player on the map's gun: what the server relayed, and what the client's remote agents and
    // the gun's view made of it.
    const character::RemoteActionStats& remote = character::GetRemoteActionStats();
    context_->Progress("summary: another player on the map's mounted gun: the server relayed " +
                       std::to_string(m.peerGun.stepsUp) + " step(s) up, " + std::to_string(m.peerGun.mounts) +
                       " mount(s), " + std::to_string(m.peerGun.shots) + " round(s) from the gun, " +
                       std::to_string(m.peerGun.leaves) + " leave(s) (gave up " + std::to_string(m.peerGun.givenUp) +
                       "); the client's other characters approached " + std::to_string(remote.stationApproaches) +
                       ", mounted " + std::to_string(remote.stationMounts) + " (settled " +
                       std::to_string(remote.stationMountsFinished) + "), left " + std::to_string(remote.stationLeaves) +
                       "; the gun's item given a module " + std::to_string(remote.stationSubModules) +
                       " time(s), its rounds heard " + std::to_string(remote.stationWeaponEvents));
    // The client's own turns on the gun report the hand-overs with them.
    if (m.clientGuns.stepsUp + m.clientGuns.refused == 0) {
      const character::OperatorItem::HandOvers hands = character::OperatorItem::GetHandOvers();
      context_->Progress("summary: the mounted guns' hand-overs: taken over by a character's link " +
                         std::to_string(hands.taken) + " time(s), let go " + std::to_string(hands.letGo));
    }
  }
  {
    // A mate's board: the builder's board action relayed with each board the peer put up, and what the
    // client's remote agents replayed of it.
    const character::RemoteActionStats& remote = character::GetRemoteActionStats();
    context_->Progress("summary: another player's board: the server relayed " +
                       std::to_string(m.peerBarricadesPutUp) + " board action(s) with their boards; the client "
                       "replayed " + std::to_string(remote.boardActions) + " on the builder's character, its board "
                       "up on the opening " + std::to_string(remote.boardsUp) + " time(s)");
    if (m.peerBreaksReported > 0)
      context_->Progress("summary: an opponent's break of the board: the server relayed " +
                         std::to_string(m.peerBreaksReported) + " break action(s) ahead of the board going down; "
                         "the client replayed " + std::to_string(remote.boardBreaks) +
                         " to the end with the board's breaker");
  }
  {
    // Another player's drone: what the server relayed, and what this client made of it.
    const world::RemoteCarTally& car = world::GetRemoteCarTally();
    context_->Progress("summary: another player's drone: the server launched " + std::to_string(m.flight.launched) +
                       ", relayed poses " + std::to_string(m.flight.poses) + ", took it back " +
                       std::to_string(m.flight.ended) + " (cut short " + std::to_string(m.flight.cutShort) +
                       "); the client saw it appear " + std::to_string(car.placed) + ", took poses " +
                       std::to_string(car.poses) + ", saw it go " + std::to_string(car.gone) + " (moved off " +
                       std::to_string(car.movedOff) + "); its scans relayed " + std::to_string(m.flight.scans) +
                       " finding " + std::to_string(m.flight.revealed) + ", the client's map marked " +
                       std::to_string(ui::BattleMapPanel::RevealsMarked()) + " revealed position(s)");
    // The flier's hands: what the server relayed, and the drone item the client put out of its hand and back.
    const character::RemoteActionStats& hands = character::GetRemoteActionStats();
    context_->Progress("summary: another player's drone in hand: the server relayed it taken in hand " +
                       std::to_string(m.flight.inHand) + ", its place action " +
                       std::to_string(m.flight.placeActions) + " and its take-back action " +
                       std::to_string(m.flight.takeBackActions) + "; the client put the item out of its hand " +
                       std::to_string(hands.delayedHides) + " and back " + std::to_string(hands.delayedShows) +
                       " time(s)");
    context_->Progress("summary: the client's drone car left out: the server's players shot it down " +
                       std::to_string(m.carShot.shot) + " (let go " + std::to_string(m.carShot.letGo) +
                       "); the client saw " + std::to_string(car.broken) + " car(s) broken by the server's take, " +
                       std::to_string(car.takeSounds) + " take sound(s); the server used up its item " +
                       std::to_string(m.carShot.usedUp) + " time(s), the client's controllers of confirmed uses ended " +
                       std::to_string(character::ItemUseController::GetTally().ended) + " (never confirmed " +
                       std::to_string(character::ItemUseController::GetTally().endedUnconfirmed) + ")");
  }
  {
    // A map camera's scan by a player of the other side: the side-one reveal list the client's scoreboard and map take.
    context_->Progress("summary: the map camera's scans: the server relayed " + std::to_string(m.cameraScans) +
                       " finding " + Plural(m.cameraRevealed, "player", "players") +
                       " of the client's side; the client took " +
                       std::to_string(ReceivedThisMatch(net::BattleMessage102::MessageId)) +
                       " side-one reveal list(s); characters looked through a camera " +
                       std::to_string(character::CharacterAgent::GetAnchorTally().anchored) + " time(s), left one " +
                       std::to_string(character::CharacterAgent::GetAnchorTally().left) +
                       " (the last kept its scene id " +
                       std::to_string(character::CharacterAgent::GetAnchorTally().lastKeptId) + ")");
  }
  if (!seen_.botNames.empty()) {
    // Players the server plays as its own bots: the client names them by their bot rows.
    std::string names;
    for (const auto& [seat, name] : seen_.botNames) names += (names.empty() ? "" : ", ") + std::to_string(seat) + " '" + name + "'";
    context_->Progress("summary: the server's bots among the client's opponents: " + names);
  }
  {
    // The map area the battle camera is in, which the battle views name.
    const character::CameraAreaTracker& areas = character::CameraAreaTracker::GetInstance();
    context_->Progress("summary: the battle camera's map area changed " + std::to_string(areas.Changes()) +
                       " time(s) (the last area " + std::to_string(areas.Current()) + ")");
  }
  {
    // The client's own drone carries a weapon: what it did while the client looked through the drone.
    const character::DeviceWeapon::Tally& gun = character::DeviceWeapon::GetTally();
    context_->Progress("summary: the client's drone weapon: " + std::to_string(gun.frames) +
                       " frame(s) looked through, at most " + std::to_string(gun.mostTargets) +
                       " target(s) on screen, fired " + std::to_string(gun.shots) + " (with no target " +
                       std::to_string(gun.noTarget) + "); the server told of " + std::to_string(m.droneGunShots) +
                       " shot(s) reaching " + std::to_string(m.droneGunHits) + " player(s), its hunter standing ahead of the drone " +
                       std::to_string(m.hunterCarStands) + " time(s)");
  }
  {
    // The server's flag on the client's player (with its hint) and on an opponent, as the characters took it.
    const peers::PeerServerFlag::Counts& flags = m.serverFlag;
    context_->Progress("summary: the server's flag on characters: raised " + std::to_string(flags.raised) +
                       " (on the client's player " + std::to_string(flags.onClient) + "), lowered " +
                       std::to_string(flags.lowered) + "; the client's characters took it up " +
                       std::to_string(seen_.serverFlagsUp) + " time(s) (its own player " +
                       std::to_string(seen_.serverFlagsUpOnOwn) + "), down " + std::to_string(seen_.serverFlagsDown));
  }
  {
    // Another player's toxin removal: the relayed signal, and the auxiliary item's use its character played.
    const peers::PeerToxinRemoval::Counts& removal = m.toxinRemoval;
    context_->Progress("summary: another player's toxin removal: the server relayed " +
                       std::to_string(removal.signals) + " (the gun back " + std::to_string(removal.done) +
                       ", cut short " + std::to_string(removal.cutShort) + ", let go " +
                       std::to_string(removal.skipped) + "); the client played " +
                       std::to_string(character::GetRemoteActionStats().auxiliaryUses) +
                       " auxiliary item use(s) on their characters; the remover slowed " +
                       std::to_string(removal.slowed) + " time(s), the slow lifted " + std::to_string(removal.unslowed) +
                       " (the client's boards of the others' characters took the slow " + std::to_string(seen_.slowSet) +
                       " time(s), lifted " + std::to_string(seen_.slowLifted) + ")");
  }
}

void ClientStage::ReportRemoteItemRelays(int throws, int throwActions, int deviceReports) {
  // What the server relayed of the peer's throwers' hands, and what the client's remote agents played of it.
  const character::RemoteActionStats& remote = character::GetRemoteActionStats();
  context_->Progress("summary: another player's throws: the server relayed " + std::to_string(throws) +
                     " throw(s) with " + std::to_string(throwActions) +
                     " action state(s) of its throwers' hands (holds and throws); the client played " +
                     std::to_string(remote.actionStates) + " relayed action state(s) on their characters, " +
                     "their grenades put out of the hand by the throw " + std::to_string(remote.timedHides) +
                     " time(s)");
  context_->Progress("summary: another player's items: its charge's device reports relayed " +
                     std::to_string(deviceReports) + " (the deploy, its phase, the recall); the client handed " +
                     std::to_string(remote.useStages) + " use stage(s) to their items' modules and " +
                     std::to_string(remote.devicePhases) + " device phase(s) to their active modules");
}

void ClientStage::ReportAnimationEvents() {
  const engine::AnimationEventTally& events = engine::GetAnimationEventTally();
  context_->Progress("summary: animation events sent " + std::to_string(events.sent) + " (taken by no component " +
                     std::to_string(events.unreceived) + "); the objects' sound groups played " +
                     std::to_string(battle::SoundGroupEmitter::PlayCount()) + " time(s), the interface's sound sources posted " +
                     std::to_string(ui::SoundEventSource::PostCount()));
}

void ClientStage::ReportCharacterEmitters() {
  // Every character's sounds play on its emitter object, which its follow component keeps at its view point.
  const character::CharacterFollowSystem::Tally& follow = character::CharacterFollowSystem::GetTally();
  const character::WeaponController::FireSoundTally& fire = character::WeaponController::GetFireSoundTally();
  context_->Progress("summary: the characters' sound emitters: made " + std::to_string(follow.emittersMade) +
                     " (the client's own " + std::to_string(follow.ownEmittersMade) + ", placed " +
                     std::to_string(follow.ownPlacements) + " time(s); follow objects of all characters " +
                     std::to_string(follow.objectsMade) + ", placed " + std::to_string(follow.placements) +
                     " time(s)); its trigger pulls set their fire sound parameters " + std::to_string(fire.set) +
                     " time(s) (without an emitter " + std::to_string(fire.noEmitter) + ")");
  const character::EquipmentController::InUseTally& inUse = character::EquipmentController::GetInUseTally();
  context_->Progress("summary: the client's item in use beside the hands: frame checks " +
                     std::to_string(inUse.checks) + ", waiting switches let go on " + std::to_string(inUse.resumed));
  const character::BurstTriggerMode::Tally& bursts = character::BurstTriggerMode::GetTally();
  context_->Progress("summary: the client's bursts begun: of three shots " + std::to_string(bursts.ofThree) +
                     ", of two " + std::to_string(bursts.ofTwo));
  // The battle camera hears the map's ambience zones and threat sources.
  const character::AmbientZoneSystem::Tally& zones = character::AmbientZoneSystem::GetTally();
  context_->Progress("summary: the battle's listener: ambience zones taken " + std::to_string(zones.taken) + " (left " +
                     std::to_string(zones.left) + "), threat warnings started " +
                     std::to_string(character::ThreatSoundSystem::GetInstance().loopsStarted) +
                     ", looping sounds played " + std::to_string(settings::LoopingSoundEmitter::PlayCount()));
  // Each rope-kit character draws its rope through a listener of its entries.
  const character::RopeLineView::Tally& ropes = character::RopeLineView::GetTally();
  context_->Progress("summary: the characters' rope lines: attached " + std::to_string(ropes.attached) + ", shown " +
                     std::to_string(ropes.shown) + " time(s)");
}

void ClientStage::ReportRemoteScope(const peers::PeerScope::Counts& scope) {
  // A mate's aim through its linked rifle's scope, and what the client's view of it set off: the
  // battle's equipment flag, which hides the suppressible buff overlays while it is on.
  context_->Progress("summary: another player's scope: the server relayed " + std::to_string(scope.aims) +
                     " aim(s) through it (seen through " + std::to_string(scope.done) + ", cut " +
                     std::to_string(scope.cut) + ", skipped " + std::to_string(scope.skipped) +
                     "); the client's remote linked rifles took " +
                     std::to_string(character::GetRemoteActionStats().sightSwitches) +
                     " sight switch(es); its scoped views raised the battle flag " +
                     std::to_string(presentation::ItemViewCounters().scopeFlagsRaised) +
                     " time(s), buff overlays hidden by it " + std::to_string(ui::BuffOverlay::SuppressedTicks()) +
                     " tick(s)");
}

void ClientStage::ReportRemoteSupplyPack(const peers::PeerSupplyPack::Counts& pack) {
  // Another player's placed tool: what the server relayed of its place action, and the marker the client showed.
  context_->Progress("summary: another player's supply pack: the server relayed " + std::to_string(pack.begun) +
                     " place action(s), placed " + std::to_string(pack.placed) + " pack(s), the gun back " +
                     std::to_string(pack.put) + " time(s) (let go " + std::to_string(pack.skipped) +
                     "); the client showed " + std::to_string(character::GetRemoteActionStats().releaseMarkers) +
                     " release marker(s) on their characters");
}

void ClientStage::ReportRemotePlacedTools(const peers::PeerPlacedTool::Counts& interceptor,
                                          const peers::PeerPlacedTool::Counts& wire) {
  // Other players' interceptor and wire: what the server relayed, and how often the client put the tool
  // away from their hands on the recall action.
  const auto line = [](const char* name, const peers::PeerPlacedTool::Counts& c) {
    return std::string(name) + " placed " + std::to_string(c.placed) + " of " + std::to_string(c.begun) +
           ", taken back " + std::to_string(c.taken) + " of " + std::to_string(c.recalls) + " (let go " +
           std::to_string(c.skipped) + ")";
  };
  context_->Progress("summary: other players' placed tools: the server relayed their " + line("interceptor", interceptor) +
                     "; " + line("wire", wire) + "; the client put " +
                     std::to_string(character::PlacedToolRemoteModule::RecallsShown()) +
                     " tool(s) away on their recall actions");
  const character::RemoteCharacterAgent::FollowTally& follow = character::RemoteCharacterAgent::GetFollowTally();
  context_->Progress("summary: other players' deploy pose flags: the server relayed " +
                     std::to_string(interceptor.poseFlags + wire.poseFlags) + "; the client held their bodies " +
                     std::to_string(follow.suspended) + " time(s) and let them follow again " +
                     std::to_string(follow.resumed) + " time(s)");
  const character::RemoteCharacterAgent::AnchoredTally& anchored = character::RemoteCharacterAgent::GetAnchoredTally();
  context_->Progress("summary: other players' deploy requests: the server relayed " +
                     std::to_string(interceptor.deployRelays + wire.deployRelays) +
                     " naming their anchored objects; the client handed " + std::to_string(anchored.named) +
                     " to their agents (" + std::to_string(anchored.found) + " in the world); operates of their anchored " +
                     "objects relayed " + std::to_string(interceptor.anchorOperates + wire.anchorOperates));
}

void ClientStage::ReportRemoteRayShots(int relayed) {
  const battle::RemoteShotTally& shots = battle::GetRemoteShotTally();
  context_->Progress("summary: another player's missed shots: the server relayed " + std::to_string(relayed) +
                     " as the shooters' rays; the client presented " + std::to_string(shots.relays) + " (rays " +
                     std::to_string(shots.rays) + ", impacts where they met the level " +
                     std::to_string(shots.impacts) + "), their tracers marked the shooters' recent fire " +
                     std::to_string(character::Character::GetRecentFireMarksSet()) + " time(s)");
  context_->Progress("summary: another player's hits: the client showed " + std::to_string(shots.hitsShown) +
                     " on the struck characters");
}

void ClientStage::ReportImpactGrenades(const peers::PeerBlasts::Counts& b) {
  const world::ImpactThrowable::Tally& t = world::ImpactThrowable::GetTally();
  context_->Progress("summary: impact grenades: the client threw " + std::to_string(b.clientThrows) + ", went off " +
                     std::to_string(t.goOffs) + " (another player's on the server's word " +
                     std::to_string(t.othersOnTheServersWord) + "; hit reports " + std::to_string(t.hitReports) + " naming " +
                     std::to_string(t.objectsNamed) + " objects); the server's blasts " +
                     std::to_string(b.clientGoOffs) + " hit " + Plural(b.playersHit, "player", "players") +
                     " (sheltered by walls " + std::to_string(b.sheltered) + "); the peer's players threw " +
                     std::to_string(b.peerThrows) + " (landed " + std::to_string(b.peerLandings) + ", went off " +
                     std::to_string(b.peerGoOffs) + " hitting " + std::to_string(b.peerBlastHits) + "); removed " +
                     std::to_string(b.removed));
}

void ClientStage::ReportSensorDarts(const peers::ClientSensorDarts::Counts& server) {
  const world::AlignedThrowableWrapper::Tally& t = world::AlignedThrowableWrapper::GetTally();
  if (t.spawned > 0 || server.thrown > 0)
    context_->Progress("summary: sensor darts: the client threw " + std::to_string(t.spawned) + " (the server took " +
                       std::to_string(server.thrown) + "), " + std::to_string(t.contacts) +
                       " met a surface and took its orientation, the owner's pose set " +
                       std::to_string(t.ownerPoses) + " time(s); the server took " + std::to_string(server.removed) +
                       " out with the round");
  if (server.laid == 0) return;
  const character::ThrownDeviceController::Tally& taken =
      character::ThrownDeviceController::GetTally(character::SensorDeviceController::kDeviceKind);
  context_->Progress("summary: sensor devices: the server laid " + std::to_string(server.laid) +
                     ", the client offered the take-back " + std::to_string(taken.offered) + " time(s), took " +
                     std::to_string(taken.retrieved) + " back (the server took " + std::to_string(server.takenBack) +
                     ")");
}

void ClientStage::ReportPlaceableDevices(const peers::ClientPlaceableDevices::Counts& server) {
  if (server.announced == 0) return;
  const character::PlaceableDeviceItem::Tally& t = character::PlaceableDeviceItem::GetTally();
  context_->Progress("summary: placeable devices: the server announced " + std::to_string(server.announced) +
                     " out, the client put " + std::to_string(t.placed) + " where the server placed them (" +
                     std::to_string(t.taken) + " taken for the notice); the server gave " +
                     std::to_string(server.givenBack) + " back, the client returned " + std::to_string(t.returned) +
                     " to its item");
}

void ClientStage::ReportAreaDevices(const peers::PeerAreaDevice::Counts& server) {
  const world::AreaDevice::Tally& t = world::AreaDevice::GetTally();
  if (t.added == 0 && server.made == 0) return;
  context_->Progress("summary: area devices: the server made " + std::to_string(server.made) + ", the client added " +
                     std::to_string(t.added) + " (their zones held by the battle " + std::to_string(t.zonesHeld) +
                     "); the server took " + std::to_string(server.removed) + " out, the client removed " +
                     std::to_string(t.removed));
}

void ClientStage::ReportHeldThrowables(int taken, const peers::ClientPrimedGrenades::Counts& server) {
  const world::HeldThrowable::Tally& t = world::HeldThrowable::GetTally();
  if (t.held == 0) return;
  context_->Progress("summary: primed grenades: the client held " + std::to_string(t.held) +
                     " in its hand (the server took " + std::to_string(taken) + " thrown object(s)), released " +
                     std::to_string(t.released) + ", reporting its flight " + std::to_string(t.poseReports) +
                     " time(s); the server saw " + std::to_string(server.thrown) + " thrown and took " +
                     std::to_string(server.removed) + " out (withdrawn " + std::to_string(server.withdrawn) +
                     "), the client removed " + std::to_string(t.removed));
}

void ClientStage::ReportPlantedCharges(const peers::ClientPlantedCharges::Counts& c, const char* what) {
  context_->Progress(std::string("summary: the client's ") + what + ": triggered " + std::to_string(c.triggered) +
                     "; the server set off " + std::to_string(c.setOff) + " (refused " + std::to_string(c.refused) +
                     "), hitting " + Plural(c.playersHit, "player", "players") + " (sheltered by walls " +
                     std::to_string(c.sheltered) + "), and released " + std::to_string(c.setOff));
}

void ClientStage::ReportThrownCharges(const peers::ClientThrownCharges::Counts& c) {
  context_->Progress("summary: the client's thrown charges: thrown " + std::to_string(c.thrown) + ", triggered " +
                     std::to_string(c.triggered) + " (with none out " + std::to_string(c.idle) + "); the server set off " +
                     std::to_string(c.wentOff) + ", hitting " + Plural(c.playersHit, "player", "players") +
                     " (sheltered by walls " + std::to_string(c.sheltered) + "), and released " +
                     std::to_string(c.released) +
                     (c.sticking ? "; of them sticking where they landed " + std::to_string(c.sticking) +
                                       " (their poses reported " + std::to_string(c.stickingPoses) + ")"
                                 : std::string()) +
                     (c.takenBack ? "; taken back by the thrower " + std::to_string(c.takenBack) : std::string()) +
                     (c.repeatedRemovals ? "; removals repeated after the release " + std::to_string(c.repeatedRemovals)
                                         : std::string()));
}

void ClientStage::ReportMarkerGrenades(const peers::ClientTriggerThrows::Counts& c) {
  if (c.thrown + c.refused == 0) return;
  context_->Progress("summary: the client's marker grenades: the server took " + std::to_string(c.thrown) +
                     " throw(s), " + std::to_string(c.poses) + " flight pose(s), " + std::to_string(c.rested) +
                     " at rest (refused " + std::to_string(c.refused) + "), removed with the round " +
                     std::to_string(c.removed));
}

void ClientStage::ReportClientGuns(const peers::ClientGuns::Counts& c) {
  if (c.stepsUp + c.refused == 0) return;
  const bot::BotStats* s = bot_ ? &bot_->Stats() : nullptr;
  context_->Progress("summary: the client's turns on the map's mounted guns: the server took " +
                     std::to_string(c.stepsUp) + " step(s) up, " + std::to_string(c.mounted) + " on the gun, " +
                     std::to_string(c.left) + " left (refused " + std::to_string(c.refused) + "), " +
                     std::to_string(c.shots) + " shot(s) from the gun, " + std::to_string(c.reloads) +
                     " magazine(s) reloaded on it; the bot saw " +
                     std::to_string(s ? s->gunsOperated : 0) + " operated, " + std::to_string(s ? s->gunRoundsFired : 0) +
                     " round(s) fired from the gun, " + std::to_string(s ? s->gunsLeft : 0) + " left");
  const character::OperatorItem::HandOvers hands = character::OperatorItem::GetHandOvers();
  context_->Progress("summary: the mounted guns' hand-overs: taken over by a character's link " +
                     std::to_string(hands.taken) + " time(s), let go " + std::to_string(hands.letGo));
}

void ClientStage::ReportClientMounts(const peers::ClientMounts::Counts& c) {
  if (c.installsBegun + c.refused == 0) return;
  context_->Progress("summary: the client's devices on the map's mount points: the server took " +
                     std::to_string(c.installsBegun) + " install(s) begun, " + std::to_string(c.installed) +
                     " installed, " + std::to_string(c.retrievesBegun) + " retrieve(s) begun, " +
                     std::to_string(c.retrieved) + " taken back (refused " + std::to_string(c.refused) +
                     "); the bot saw " + std::to_string(bot_ ? bot_->Stats().devicesMounted : 0) + " installed; " +
                     "releases with no free mount point " + std::to_string(character::ItemModeController::NoPlaceReleases()));
}

void ClientStage::ReportZoneCharges(const peers::ClientZoneCharges::Counts& c) {
  if (c.thrown == 0) return;
  const battle::SceneEffects::Tally& effects = battle::SceneEffects::GetTally();
  context_->Progress("summary: the client's zone charges: the server took " + std::to_string(c.thrown) +
                     " throw(s), landed " + std::to_string(c.landed) + " and removed " + std::to_string(c.removed) +
                     "; the client set off " + std::to_string(world::ZoneChargeWrapper::GetActivations()) +
                     ", their scene effects played " + std::to_string(effects.played) + " and ended " +
                     std::to_string(effects.ended) + "; the server took " + std::to_string(c.poses) +
                     " flight pose(s) of theirs");
}

void ClientStage::ReportRemoteZoneCharge(const peers::PeerZoneCharge::Counts& c) {
  if (c.launched + c.skipped == 0) return;
  const world::ZoneChargeWrapper::Timers& timers = world::ZoneChargeWrapper::GetTimers();
  context_->Progress("summary: another player's zone charge: the server launched " + std::to_string(c.launched) +
                     " with " + std::to_string(peers::PeerZoneCharge::kFuseMs) + " ms left and removed " +
                     std::to_string(c.removed) + " (let go " + std::to_string(c.skipped) + "); the client started " +
                     std::to_string(timers.started) + " timer(s), " + std::to_string(timers.ranOut) +
                     " ran out and set it off");
}

void ClientStage::ReportPlateStages(const peers::PeerPlateStages::Counts& c) {
  if (c.stages == 0) return;
  const world::RegionVolume::PhaseCounts& slots = world::RegionVolume::GetPhaseCounts();
  context_->Progress("summary: plate slot stages: the server sent " + std::to_string(c.stages) + " (placed " +
                     std::to_string(c.placed) + ") and " + std::to_string(c.volumeMessages) +
                     " volume message(s); the slots began placing " + std::to_string(slots.placingBegun) +
                     ", played the placement effect " + std::to_string(slots.placementEffects) + ", stood a plate " +
                     std::to_string(slots.placed) + ", cleared " + std::to_string(slots.cleared) + " (cancelled " +
                     std::to_string(slots.cancelled) + ")");
}

void ClientStage::ReportLaunches(const peers::ClientLaunches::Counts& c) {
  const world::LinearProjectile::Counts& own = world::LinearProjectile::Tally();
  if (c.launched + c.refused + own.launched == 0) return;
  context_->Progress("summary: the client's launched rounds: launched " + std::to_string(own.launched) + ", flown " +
                     std::to_string(own.framesFlown) + " frame(s), hits reported on a surface " +
                     std::to_string(own.surfaceHits) + " and a character " + std::to_string(own.characterHits) +
                     "; stopped by the server " + std::to_string(own.stopped) + ", ended " + std::to_string(own.ended));
  context_->Progress("summary: the battle server took " + std::to_string(c.launched) + " launch(es) (refused " +
                     std::to_string(c.refused) + ") with " + std::to_string(c.poses) + " flight report(s); hits on a surface " +
                     std::to_string(c.surfaceHits) + ", a character " + std::to_string(c.characterHits) + "; it stopped " +
                     std::to_string(c.stopped) + " and ended " + std::to_string(c.ended) + " (unhit " +
                     std::to_string(c.unhit) + ")");
}

void ClientStage::ReportLaunchedStrike(const peers::PeerLaunchedStrike::Counts& c) {
  if (c.launched + c.noShooter == 0) return;
  const settings::KillerCamera::Tally& camera = settings::KillerCamera::GetTally();
  context_->Progress("summary: an opponent's launched round: the server launched " + std::to_string(c.launched) +
                     " at the client's player, hit " + std::to_string(c.hits) + ", killed " + std::to_string(c.kills) +
                     " (missed " + std::to_string(c.missed) + ", no shooter " + std::to_string(c.noShooter) +
                     "); the killer camera opened its view " + std::to_string(camera.opened) +
                     " time(s) (last for a killer of kind " + std::to_string(camera.lastKillerKind) + "), followed the killer " +
                     std::to_string(camera.followedFrames) + " frame(s), showed the death place " +
                     std::to_string(camera.deathPlaceFrames) + " frame(s), closed " + std::to_string(camera.closed));
}

void ClientStage::ReportRoutes() {
  const battle::BattleClient* router = battle::BattleClient::Current();
  if (!router || battleStep_ == BattleStep::None) return;
  // The router's table against what arrived: the kinds a server never sent in this match.
  std::set<uint32_t> handled;
  // The kinds that never arrived, by the loopback match's reason (in the order first met).
  std::vector<std::pair<std::string_view, std::string>> missingBy;
  int arrived = 0;
  for (const net::BattleMessageInfo& info : net::BattleMessageTypes()) {
    if (info.direction == net::BattleDirection::ClientToServer || !router->HasRoute(info.id)) continue;
    if (!handled.insert(info.id).second) continue;
    if (ReceivedThisMatch(info.id) > 0) {
      ++arrived;
      continue;
    }
    const std::string_view why = match_ ? peers::MatchTuning::WhyNotSent(info.id) : std::string_view();
    auto group = std::find_if(missingBy.begin(), missingBy.end(), [&](const auto& g) { return g.first == why; });
    if (group == missingBy.end()) group = missingBy.insert(missingBy.end(), {why, std::string()});
    group->second += (group->second.empty() ? "" : " ") + std::to_string(info.id);
  }
  std::string missing;
  for (const auto& [why, ids] : missingBy)
    missing += (missing.empty() ? "" : "; ") + ids + (why.empty() ? std::string() : " (" + std::string(why) + ")");
  if (context_->Options().trickledStart && match_)
    context_->Progress("summary: the loopback battle server sent its opening in " +
                       std::to_string(match_->GetSummary().chunksSent) + " chunks");
  if (context_->Options().noticeFlood)
    context_->Progress("summary: the client's router took " + std::to_string(ReceivedThisMatch(net::BattleMessage1100::MessageId)) +
                       " empty notices (1100)");
  context_->Progress("summary: the client's router handles " + Plural(static_cast<int>(handled.size()), "message kind", "message kinds") +
                     ", " + std::to_string(arrived) + " of them arrived in this match" +
                     (missing.empty() ? std::string() : "; never arrived: " + missing));
}

void ClientStage::InputFrame() {
  DeviceFrame(engine::Time::deltaTime(), context_->Options().appEvents,
              [this](const std::string& line) { context_->Progress(line); });
  voiceServer_.Frame([this](const std::string& line) { context_->Progress(line); });
  const bot::BotView view = bot::ObserveLocalCharacter();
  if (view.present) {
    // A jump of metres in one frame is a placement (a spawn, a replay), not travel.
    constexpr float kMostPerFrame = 5;
    if (lastPosition_) {
      const float step = engine::Vector3::Distance(*lastPosition_, view.position);
      if (step < kMostPerFrame) travelled_ += step;
    }
    lastPosition_ = view.position;
  } else {
    lastPosition_.reset();
  }
  if (bot_ && battleStep_ == BattleStep::Running && !botHeld_)
    bot_->Frame(view, static_cast<float>(engine::Time::deltaTime()));
}

void ClientStage::HoldBot(bool held) {
  if (held && !botHeld_ && bot_) bot_->ReleaseAll();
  botHeld_ = held;
}

void ClientStage::ReportBattleSummary() {
  if (reportedBattleSummary_ || !countingRequests_) return;
  reportedBattleSummary_ = true;
  if (bot_) bot_->ReleaseAll();
  EndCulling();
  // The last requests may still be on their way through the loopback socket.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  const std::string kinds = sent_.Format();
  std::string peer = "; the battle server is another process";
  if (match_) {
    const peers::RequestAudit& audit = match_->Peer().Audit();
    while (audit.Decoded() + audit.Malformed() < sent_.Total() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    peer = "; peer decoded " + std::to_string(audit.Decoded()) + ", malformed " + std::to_string(audit.Malformed());
  }
  context_->Progress("battle: sent " + std::to_string(sent_.Total()) + " requests" +
                     (kinds.empty() ? std::string() : " (" + kinds + ")") + peer);
  // How close the server's messages came to the receive queue's bounds.
  if (net::MessageChannelSet* channels = net::ConnectionHolder::GetInstance().GetChannelSet()) {
    if (const auto channel = channels->GetChannel(net::MessageChannelSet::BattleChannel)) {
      const net::MessageChannel::QueueReport queue = channel->ClientQueue();
      context_->Progress("battle: the receive queue held at most " + std::to_string(queue.peakMessages) +
                         " messages (" + std::to_string(queue.peakBytes) + " bytes) of its " +
                         std::to_string(queue.maxMessages) + " (" + std::to_string(queue.maxBytes) + " bytes)");
    }
  }
  char distance[64];
  std::snprintf(distance, sizeof distance, "%.2f", travelled_);
  context_->Progress(std::string("battle: the local character travelled ") + distance + " m");
}

void ClientStage::Stop() {
  if (walkerScene_) {
    walkerScene_->Stop();
    return;
  }
  // A run bounded before the battle's end still reports what it sent.
  if (battleStep_ == BattleStep::Running || battleStep_ == BattleStep::Clock) ReportBattleSummary();
  if (countingRequests_) {
    if (net::MessageChannelSet* channels = net::ConnectionHolder::GetInstance().GetChannelSet())
      channels->SetSentHook(nullptr);
    countingRequests_ = false;
  }
  if (update_) {
    update_->Stop();
    update_.reset();
  }
  // The tour's echo answers end with its run: a next run in this process starts with no echo.
  if (askedScriptTour_) engine::Ping::SetResponder(nullptr);
  // A failure on the way does not leave the rest running (nor a second stop,
  // from the destructor, failing again): everything is stopped, then the first
  // failure is raised.
  std::exception_ptr failure;
  // The battle goes while its scene objects, modules and caches are still there.
  if (player_ && !battle::ActiveBattle::IsEmpty()) {
    try {
      world::GameMain::GetInstance().EndBattle();
      if (context_) context_->Progress("ended the battle");
    } catch (...) {
      failure = std::current_exception();
    }
  }
  if (controller_) {
    // A device leaves the foreground before it ends the application: the SDK's
    // adapters see the player leave the game before the end.
    if (player_) {
      controller_->WillResignActive();
      controller_->DidEnterBackground();
      controller_->WillTerminate();
    }
    controller_.reset();
  }
  if (player_) {
    // Destroying the player destroys the scenes' objects; the launcher's
    // destruction releases every module in descending priority.
    player_.reset();
    engine::JobSystem::SetWorkerCount(0);
    app::AppLauncher::SetInitObserver(nullptr);
    if (context_) context_->Progress("released the modules");
    if (!battle::ActiveBattle::IsEmpty() && !failure)
      failure = std::make_exception_ptr(std::runtime_error("a battle outlived the modules' release"));
  }
  if (updatePeer_) {
    if (context_ && !regionReportPath_.empty()) {
      context_->Progress("loopback update peer: " + std::to_string(updatePeer_->RequestCount(regionReportPath_)) +
                         " region report(s)");
    }
    updatePeer_->Stop();
    updatePeer_.reset();
  }
  if (match_) match_->Stop();
  if (context_) ReportSummary();
  if (context_ && context_->Options().matches > 1 && !reportedMatches_) {
    reportedMatches_ = true;
    const int played = servingOnly_ ? servedMatches_ : matchesDone_;
    context_->Progress("summary: " + std::to_string(played) + " of " + std::to_string(context_->Options().matches) +
                       (servingOnly_ ? " battles served" : " matches played"));
  }
  match_.reset();
  if (context_ && lobbyPeer_) ReportLobbyItems(*context_, *lobbyPeer_);
  if (context_ && lobbyPeer_) ReportLobbyAsks(*context_, *lobbyPeer_);
  if (context_ && lobbyPeer_) ReportLobbyExtras(*context_, *lobbyPeer_);
  if (context_ && lobbyPeer_) ReportScriptPages(*context_, *lobbyPeer_);
  if (context_ && lobbyPeer_) ReportWebPictures(*context_);
  if (lobbyPeer_) {
    lobbyPeer_->Stop();
    lobbyPeer_.reset();
  }
  for (auto& peer : regionPeers_) peer->Stop();
  regionPeers_.clear();
  app::LobbyEndpoint::Clear();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace kestrel::host
