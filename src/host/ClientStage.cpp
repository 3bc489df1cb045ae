#include "host/ClientStage.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <typeinfo>

#include "app/boot/AppContext.h"
#include "app/boot/AppLauncher.h"
#include "app/boot/AppPaths.h"
#include "app/boot/ClientBoot.h"
#include "app/boot/SceneFlow.h"
#include "update-flows/ReleaseInstall.h"
#include "app/session/LobbyEndpoint.h"
#include "app/session/LoginManager.h"
#include "update-flows/StartupUpdate.h"
#include "core/TypeName.h"
#include "engine/AppController.h"
#include "engine/Application.h"
#include "engine/Jobs.h"
#include "engine/Player.h"
#include "engine/SceneManager.h"
#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "battle/BattleClient.h"
#include "battle/BattleManager.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyPushHub.h"
#include "battle/BattleContext.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/BattleSession.h"
#include "net/battle/messages/messages_events.gen.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_probe.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "net/lobby/lobby.gen.h"
#include "world/GameMain.h"
#include "net/battle/messages/BattleBuildCheck.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetworkManager.h"
#include "peers/BattlePeer.h"
#include "peers/LobbyPeer.h"
#include "peers/UpdateRelease.h"
#include "peers/UpdatePeer.h"
#include "script/ScriptApi.h"
#include "platform/KeyValueStore.h"
#include "platform/sdk/core/MainAppController.h"
#include "platform/sdk/services/SdkServiceHooks.h"
#include "session/PlayerData.h"
#include "session/ServerDataManagers.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "world/GameMain.h"

namespace kestrel::host {

namespace fs = std::filesystem;

namespace {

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

}  // namespace

ClientStage::ClientStage() = default;
ClientStage::~ClientStage() { Stop(); }

bool ClientStage::Start(HostContext& context, std::string& error) {
  context_ = &context;
  const HostOptions& options = context.Options();

  engine::ApplicationSettings settings;
  settings.dataPath = context.DataDir();
  std::error_code ec;
  fs::path builtStreaming = BuiltDataDir() / "StreamingAssets";
  if (!fs::is_directory(fs::path(context.DataDir()) / "StreamingAssets", ec) && fs::is_directory(builtStreaming, ec)) {
    settings.streamingAssetsPath = builtStreaming;
  }
  if (!options.persistentDir.empty()) settings.persistentDataPath = fs::absolute(options.persistentDir, ec);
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

  // The application controller sees the launch before the engine starts; the
  // SDK facade's service hooks are filled first, so the launch reaches them.
  platform::sdk::InstallSdkServiceHooks();
  platform::sdk::MainAppController::Register();
  controller_ = engine::AppController::Create();
  controller_->DidFinishLaunchingWithOptions({});

  player_ = std::make_unique<engine::Player>();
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
  } catch (const std::exception& e) {
    error = std::string("cannot start the loopback lobby peer: ") + e.what();
    return false;
  }
  // Each region the lobby peer lists is one more loopback battle peer that echoes the latency pings.
  peers::LobbyPeer::SignInScript signIn;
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
  if (!reportedSignIn_ && app::GameFlow::GetInstance().WatchdogFirings() > 0) {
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
    peers::PublishRelease(*updatePeer_, layout, files, peers::ReleaseVersion{});
    root = peers::ReleaseRootAddress(*updatePeer_, layout);
    context_->Progress("loopback update peer at " + root + " serving " + std::to_string(files.size()) + " file(s)");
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
  context_->Progress("loaded the start scene; checking for updates");
  return true;
}

FrameResult ClientStage::Frame(const FrameInfo&, std::string& error) {
  player_->Tick();
  if (update_ && !reportedMainScene_) {
    switch (update_->status()) {
      case app::StartupUpdate::Status::Failed:
        context_->Progress("update failed: " + update_->failure());
        error = "the start-up update failed: " + update_->failure();
        return FrameResult::Failed;
      case app::StartupUpdate::Status::AppUpdate:
        context_->Progress("update failed: the update server asks for a newer client");
        error = "the update server asks for a newer client";
        return FrameResult::Failed;
      case app::StartupUpdate::Status::MainScene:
        reportedMainScene_ = true;
        if (update_->updated()) {
          context_->Progress("update finished; loading the main scene");
        } else {
          context_->Progress("update skipped: " + update_->skipReason() + "; loading the main scene");
        }
        if (updatePeer_) {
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
  if (battlePeer_) FollowBattle();
  // --battle's battle runs without the scripted match, whose statuses would mark it left.
  if (reportedSignIn_ && lobbyPeer_ && !context_->Options().battle) FollowMatch();
  if (player_->quitRequested()) return FrameResult::Quit;
  return FrameResult::Continue;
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
  if (!matchRequested_) {
    matchRequested_ = true;
    peers::LobbyPeer::MatchScript match;
    match.playerId = session::PlayerData::GetInstance().GetPlayerId();
    lobbyPeer_->StartMatch(match);
  }
  const int status = session::ServerStatusManager::GetInstance().GetStatus();
  if (status != reportedStatus_) {
    reportedStatus_ = status;
    context_->Progress("lobby: status " + std::to_string(status));
  }
  const battle::CurrentObjectHolder& holder = battle::CurrentObjectHolder::GetInstance();
  if (!reportedAssignment_ && holder.GetCurrent()) {
    reportedAssignment_ = true;
    const auto& report = holder.GetReport();
    context_->Progress("lobby: match " + std::to_string(session::MatchIdHolder::GetInstance().Get()) +
                       " assigned (room " + std::to_string(holder.GetCurrent()->GetField3()) + "; " +
                       std::to_string(report ? report->GetMembers().size() : 0) + " players in the report)");
  }
  const std::string& text = battle::LobbyPushHub::GetInstance().GetLastMatchText();
  if (!reportedMatchStart_ && !text.empty()) {
    reportedMatchStart_ = true;
    context_->Progress("lobby: match " + std::to_string(session::MatchIdHolder::GetInstance().Get()) + " started (\"" +
                       text + "\"); flow " + app::GameApp::GetInstance().GetFlowState());
    // The battle itself is --battle's road: the battle steps log in on channel 2
    // and take the peer's battle start (the sample data lacks what a battle
    // loads, so that road logs errors; this one stays clean).
  }
  // A second after the match start the loopback peer drops the client once: the
  // link recovery connects channel 2 again (not under --battle, whose battle runs on it).
  if (!context_->Options().battle && reportedMatchStart_ && battlePeer_ && dropState_ == 0 &&
      ++framesSinceStart_ >= 30) {
    dropState_ = 1;
    acceptsBeforeDrop_ = battlePeer_->AcceptCount();
    battlePeer_->CloseClient();
    context_->Progress("battle peer: dropped the battle client");
  }
  if (dropState_ == 1 && battlePeer_->AcceptCount() > acceptsBeforeDrop_ &&
      net::ConnectionHolder::GetInstance().IsBattleChannelConnected()) {
    dropState_ = 2;
    context_->Progress("battle channel 2 reconnected by the link recovery");
  }
  if (!reportedBattleStart_ && world::GameMain::GetInstance().GetSession()) {
    reportedBattleStart_ = true;
    context_->Progress("battle started: the scripts made the battle session");
  }
}

void ClientStage::StartBattleLink() {
  // No battle server is known without a lobby: a loopback peer stands in. It
  // answers the build check with this build's texts; the host plays the
  // server's battle start and clock from here (main thread), once the client
  // has logged in and, later, once the scripts' battle has loaded.
  battlePeer_ = std::make_unique<peers::BattlePeer>();
  auto buildCheck = std::make_shared<net::BattleMessage1014>(net::BattleBuildCheck::Make());
  // Without a battle to enter, the peer greets with the build check and the link stops there.
  if (!context_->Options().battle) battlePeer_->SetGreeting({buildCheck});
  battlePeer_->SetResponder(net::BattleMessage1014::MessageId, [buildCheck](const peers::BattlePeer::Received&) {
    return std::vector<std::shared_ptr<net::IBattleMessage>>{buildCheck};
  });
  const int port = battlePeer_->Start(peers::BattlePeer::Mode::Enciphered);
  try {
    net::ConnectionHolder::GetInstance().ConnectBattle("127.0.0.1", port);
  } catch (const std::exception& e) {
    context_->Progress(std::string("battle channel could not connect: ") + e.what());
    battleStep_ = BattleStep::Done;
    return;
  }
  battleStep_ = BattleStep::Connecting;
  context_->Progress("loopback battle peer at 127.0.0.1:" + std::to_string(port) + "; connecting battle channel 2");
}

namespace {

bool PeerReceived(const peers::BattlePeer& peer, uint32_t id) {
  for (const auto& m : peer.Messages()) {
    if (m.id == id) return true;
  }
  return false;
}

// The server's battle start for the signed-in player alone, on the practice mode row.
std::shared_ptr<net::BattleMessage1006> MakeBattleStart(uint32_t playerId) {
  auto start = std::make_shared<net::BattleMessage1006>();
  start->Data.Field1 = 1;
  start->Data.Field2.SetValue(ClientStage::kBattleMapRow);
  start->Data.Field3.SetValue(ClientStage::kBattleModeRow);
  start->Data.Field4.SetValue(0);
  start->Data.Field8 = net::NetU32();
  start->Data.Field8->SetValue(1);
  net::BattleData11 own;
  own.Field1 = net::NetU32();
  own.Field1->SetValue(playerId);
  own.Field2 = net::NetS32();
  own.Field2->SetValue(0);
  own.Field3.SetValue(1);
  own.Field8.SetValue(1);  // the first character row
  // The sample loadout: the rifle, then the grenade, each as its default item (the sample pistol
  // shares the rifle's slot).
  own.Field10.Field1.SetValue(ClientStage::kLoadoutEquipment[0]);
  own.Field10.Field2.SetValue(ClientStage::kLoadoutItems[0]);
  own.Field11.Field1.SetValue(ClientStage::kLoadoutEquipment[1]);
  own.Field11.Field2.SetValue(ClientStage::kLoadoutItems[1]);
  start->Data.Field6.Add(own);
  return start;
}

}  // namespace

void ClientStage::FollowBattle() {
  auto& holder = net::ConnectionHolder::GetInstance();
  battle::BattleClient* router = battle::BattleClient::Current();
  if (!router || !battlePeer_) return;
  if (!reportedLocalAgent_) {
    if (battle::IBattleAgent* agent = battle::BattleSession::GetLocalAgent()) {
      // The battle start was made for the signed-in player alone.
      const battle::IBattleCharacter* character = agent->GetCharacter();
      const uint32_t playerId = holder.GetSessionInfo() ? holder.GetSessionInfo()->GetPlayerId() : 0;
      context_->Progress("battle: local agent for player " + std::to_string(playerId) + " (battle id " +
                         std::to_string(character ? character->GetCharacterId() : 0) + ")");
      reportedLocalAgent_ = true;
    }
  }
  switch (battleStep_) {
    case BattleStep::Connecting: {
      if (!holder.IsBattleChannelConnected()) return;
      if (!context_->Options().battle) {
        battleStep_ = BattleStep::Handshake;
        return;
      }
      // The sign-in resets the server status (the battle counts as left), so the battle waits for it.
      if (lobbyPeer_ && !reportedSignIn_) return;
      context_->Progress("battle channel 2 connected (enciphered handshake)");
      // Nothing tells the battle's session info who signed in before the lobby's match flow does.
      if (BattleSessionInfo* info = holder.GetSessionInfo(); info && info->GetPlayerId() == 0) {
        info->SetPlayerId(static_cast<uint32_t>(session::PlayerData::GetInstance().GetPlayerId()));
      }
      // The scripts' battle login, as the lobby's match flow would call it.
      const uint32_t playerId = holder.GetSessionInfo() ? holder.GetSessionInfo()->GetPlayerId() : 0;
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
      if (!PeerReceived(*battlePeer_, net::BattleMessage1005::MessageId)) return;
      const uint32_t playerId = holder.GetSessionInfo() ? holder.GetSessionInfo()->GetPlayerId() : 0;
      battlePeer_->Send(*MakeBattleStart(playerId));
      context_->Progress("the peer accepted the login and sent the battle start");
      battleStep_ = BattleStep::Handshake;
      return;
    }
    case BattleStep::Handshake:
      if (router->DroppedCount() + router->BuildCheckFailures() == 0) return;  // the build check has not come back
      context_->Progress(router->BuildCheckFailures() == 0
                             ? "battle channel 2 connected (enciphered handshake); build check passed"
                             : "battle channel 2 connected (enciphered handshake); the build check failed");
      battleStep_ = context_->Options().battle ? BattleStep::Loading : BattleStep::Done;
      return;
    case BattleStep::Loading: {
      world::GameMain& game = world::GameMain::GetInstance();
      // The host stands in for the loading view, which ticks the scripts' loading.
      const auto& loading = game.GetBattleLoading();
      if (!game.GetSession() || !loading || !loading->Update()) return;
      context_->Progress("the scripts started the battle; loading finished");
      net::BattleMessage1008 clock;
      clock.Data.Field1.SetValue(kBattleClockMs);
      battlePeer_->Send(clock);
      battleStep_ = BattleStep::Clock;
      return;
    }
    case BattleStep::Clock: {
      battle::BattleSession* session = world::GameMain::GetInstance().GetSession();
      if (!session || !session->IsStarted()) return;
      context_->Progress("battle session started by the clock at " + std::to_string(kBattleClockMs / 1000) + " s");
      battleStep_ = BattleStep::Running;
      return;
    }
    case BattleStep::Running: {
      ++battleFrames_;
      battle::BattleSession* session = world::GameMain::GetInstance().GetSession();
      if (battleFrames_ == kBattleEventsFrame && session) {
        // A short, honest stretch of battle traffic: the objective feedback value,
        // the player's name hint, and the local player's death (a fall: killer and
        // victim are the same player), which the client replays.
        const uint8_t own = session->GetLocalPlayerId();
        net::BattleMessage655 feedback;
        feedback.Data.Field1 = 1;
        battlePeer_->Send(feedback);
        net::BattleMessage386 name;
        name.Data.Field1.SetValue(own);
        battlePeer_->Send(name);
        net::BattleMessage51 kill;
        kill.Data.Field1.SetValue(own);
        kill.Data.Field3.SetValue(own);
        kill.Data.Field4 = 1;
        battlePeer_->Send(kill);
        context_->Progress("the peer sent a feedback value, a name hint and the local player's death (player " +
                           std::to_string(own) + ")");
      }
      if (!reportedDeathCamera_ && session && battleFrames_ > kBattleEventsFrame) {
        battle::BattleManager* manager = battle::BattleManager::GetInstance();
        if (manager && session->GetFocusTarget() == &manager->GetDeathCamera()) {
          context_->Progress("the death camera follows the fallen character");
          reportedDeathCamera_ = true;
        }
      }
      if (battleFrames_ < kBattleFrames) return;
      if (session) {
        context_->Progress("after the death the battle session is in state " + std::to_string(session->GetState()));
      }
      context_->Progress(std::to_string(kBattleFrames) + " battle frames ran");
      battleStep_ = BattleStep::Done;
      return;
    }
    default:
      return;
  }
}

void ClientStage::Stop() {
  if (update_) {
    update_->Stop();
    update_.reset();
  }
  // The battle goes while its scene objects, modules and caches are still there.
  if (player_ && !battle::ActiveBattle::IsEmpty()) {
    world::GameMain::GetInstance().EndBattle();
    if (context_) context_->Progress("ended the battle");
  }
  if (controller_) {
    if (player_) controller_->WillTerminate();
    controller_.reset();
  }
  if (player_) {
    // Destroying the player destroys the scenes' objects; the launcher's
    // destruction releases every module in descending priority.
    player_.reset();
    engine::JobSystem::SetWorkerCount(0);
    app::AppLauncher::SetInitObserver(nullptr);
    if (context_) context_->Progress("released the modules");
    if (!battle::ActiveBattle::IsEmpty()) throw std::runtime_error("a battle outlived the modules' release");
  }
  if (updatePeer_) {
    updatePeer_->Stop();
    updatePeer_.reset();
  }
  if (battlePeer_) {
    battlePeer_->Stop();
    battlePeer_.reset();
  }
  if (lobbyPeer_) {
    lobbyPeer_->Stop();
    lobbyPeer_.reset();
  }
  for (auto& peer : regionPeers_) peer->Stop();
  regionPeers_.clear();
  app::LobbyEndpoint::Clear();
}

}  // namespace kestrel::host
