#pragma once
// The lobby-side session code as the client runs it, without a scene: the
// lobby connection manager on a manual clock, the game flow and the hub with
// their handlers attached, a script environment whose callback functions
// record what they are given (the Seen table), and a loopback lobby peer.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/boot/AppBinding.h"
#include "app/boot/ScriptEvents.h"
#include "app/session/ConfirmRoster.h"
#include "app/session/LobbyEndpoint.h"
#include "app/session/LobbySessionMachine.h"
#include "app/session/LoginManager.h"
#include "app/session/PartySlots.h"
#include "app/session/SessionHooks.h"
#include "app/session/SessionNames.h"
#include "config/ConfigTables.h"
#include "core/EventMessenger.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "peers/LobbyPeer.h"
#include "engine/Application.h"
#include "support/TempDir.h"
#include "support/PumpUntil.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "script/exports/Exports.h"
#include "session/PlayerData.h"
#include "session/ServerStatusManager.h"
#include "ui/AlertQueue.h"
#include "ui/ConnectionDialogView.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/LanguageManager.h"
#include "ui/ViewManager.h"
#include "support/ViewStage.h"

namespace kestrel::app::testing {

inline constexpr const char* kRecordingScripts = R"(
  Seen = { dispatch = {}, views = {}, commands = {}, game = {}, events = {} }
  function Dispatch(name, values) Seen.dispatch[#Seen.dispatch + 1] = { name = name, values = values } end
  function OpenView(key, layer, args) Seen.views[#Seen.views + 1] = { key = key, layer = layer } end
  function SendViewCommand(key, name, args) Seen.commands[#Seen.commands + 1] = { key = key, name = name } end
  function OnGameFlow(arg)
    if type(arg) == "table" then Seen.game[#Seen.game + 1] = arg else Seen.game[#Seen.game + 1] = { arg } end
  end
  function NotifyWithTable(t) Seen.events[#Seen.events + 1] = t.id end
)";

inline constexpr const char* kDialogTexts = R"j({"texts": {"1": "English", "3": "English",
  "51206": "No answer", "51207": "Retry", "51208": "Connection lost", "51209": "Reconnecting ({0})",
  "51210": "Closed", "51211": "OK", "51212": "Please wait", "51213": "Notice", "51214": "OK",
  "53409": "Sign-in refused", "53204": "OK"}})j";

class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Preferences in a folder of the test's own: parallel runs share no file.
    savedSettings_ = engine::Application::settings();
    engine::ApplicationSettings own = savedSettings_;
    own.persistentDataPath = persistent_ / "persistent";
    engine::Application::Configure(own);
    ui::LanguageManager& language = ui::LanguageManager::GetInstance();
    language.SetExpectedFileCount(1);
    ASSERT_TRUE(language.ParseLanguageFile(kDialogTexts));
    language.SelectInitialLanguage(1);
    net::LobbyConnectionManager::SetTimeSource([this] { return now_; });
    Lobby().Init();
    script::exports::Install();
    AppBinding::Register();
    script::LuaHost::GetInstance().CreateEnv();
    script::LuaHost::GetInstance().DoString(kRecordingScripts, "test");
    script::LuaCallbacks::Init();
    GameApp::GetInstance().SetScriptFunction(script::LuaHost::GetInstance().GetFunction("OnGameFlow"));
    InstallSessionHooks();
    Step(GameFlow::GetInstance().Init());
    Step(GameApp::GetInstance().Init());
    port_ = peer_.Start();
  }
  void TearDown() override {
    EventMessenger::Cleanup();  // a test's own listeners go before the fixture changes what they hear
    GameApp::GetInstance().Release();
    GameFlow::GetInstance().Release();
    Lobby().Release();
    peer_.Stop();
    net::NetSend::ClearPending();
    net::NetSend::SetSignedInSource(nullptr);
    net::LobbyConnectionManager::SetTimeSource(nullptr);
    ui::ViewManager::GetInstance().CloseAll(nullptr);
    ui::AlertQueue::GetInstance().Clear();
    LoginManager& login = LoginManager::GetInstance();
    login.SetAccount({});
    login.SetToken({});
    login.SetState(0);
    session::PlayerData::GetInstance().Reset();
    session::ServerStatusManager::GetInstance().Reset();
    GameApp::GetInstance().SetSceneName(std::nullopt);
    GameApp::GetInstance().SetFlowState(std::nullopt);
    GameApp::GetInstance().SetSubFlow(std::nullopt);
    GameFlow::GetInstance().SetReconnectCount(0);
    ScriptEvents::ResetSwitches();
    config::ConfigTables::Clear();
    script::LuaHost::GetInstance().Release();
    ui::LanguageManager::GetInstance().Unload();
    EventMessenger::Cleanup();
    engine::Application::Configure(savedSettings_);
  }

  static void Step(const engine::EnumeratorPtr& steps) {
    if (steps) steps->MoveNext();
  }
  static net::LobbyConnectionManager& Lobby() { return net::LobbyConnectionManager::GetInstance(); }
  static GameFlow& Flow() { return GameFlow::GetInstance(); }
  static LoginManager& Login() { return LoginManager::GetInstance(); }
  static LobbySessionMachine& Machine() { return *GameFlow::GetInstance().SessionMachine(); }

  /// One frame of the modules this fixture runs.
  void Frame() {
    Lobby().Update();
    Flow().Update();
    GameApp::GetInstance().Update();
    Lobby().LateUpdate();
    Flow().LateUpdate();
  }
  /// Frames (on a frozen clock) until the condition holds or 10 s of real time pass.
  template <class P>
  bool PumpUntil(P pred) {
    return kestrel::testing::PumpUntil([this] { Frame(); }, pred);
  }
  void Connect() {
    const int accepts = peer_.AcceptCount();
    Lobby().Connect("127.0.0.1", port_);
    ASSERT_TRUE(PumpUntil([] { return Lobby().IsConnected(); }));
    // The client can see its side open before the peer's accept has run; a push sent then goes nowhere.
    ASSERT_TRUE(peer_.WaitForAccepts(accepts + 1));
  }
  /// The newest request of a tag the peer received after the first `from`, or null.
  std::shared_ptr<net::TaggedMessage> LastRequest(int tag, size_t from = 0) const {
    const auto all = peer_.Requests();
    for (size_t i = all.size(); i > from; --i)
      if (all[i - 1].tag == tag) return all[i - 1].body;
    return nullptr;
  }
  /// Tags the peer received, keep-alives left out.
  std::vector<int> Sent() const {
    std::vector<int> tags;
    for (const auto& r : peer_.Requests())
      if (r.tag != net::LobbyConnectionManager::KeepAliveTag) tags.push_back(r.tag);
    return tags;
  }
  static int64_t ScriptInt(const std::string& expression) {
    script::LuaArgs r = script::LuaHost::GetInstance().DoString("return " + expression, "test");
    return r.empty() || !r[0].IsNumber() ? -1 : r[0].AsInteger();
  }
  static std::string ScriptText(const std::string& expression) {
    script::LuaArgs r = script::LuaHost::GetInstance().DoString("return " + expression, "test");
    return r.empty() || !r[0].IsString() ? std::string() : r[0].AsString();
  }
  static ui::ConnectionDialogView* Dialog() { return ui::ViewManager::GetInstance().Find<ui::ConnectionDialogView>(); }
  /// Puts the hub in a lobby scene and flow, where the session machine follows the session.
  static void EnterLobby() {
    GameApp::GetInstance().SetSceneName(std::string(SessionNames::kSceneNameA));
    GameApp::GetInstance().SetFlowState(std::string("Hall"));
  }

  double now_ = 100.0;
  kestrel::testing::ViewStage views_{{10}};
  peers::LobbyPeer peer_;
  int port_ = 0;
  kestrel::testing::TempDir persistent_;
  engine::ApplicationSettings savedSettings_;
};

}  // namespace kestrel::app::testing
