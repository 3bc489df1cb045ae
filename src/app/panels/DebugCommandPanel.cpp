/*
 * Binds a set of test actions to the buttons of a tab panel found under this object. Start looks
 * the panel up and RegisterCommands fills it; the work itself happens later, inside the click
 * handlers. Handlers that need no particular object come from one process-wide set, while two
 * others keep the address of a singleton taken at registration. The root canvas and the request
 * sender are looked up at the click, and a press does nothing to them when they are missing.
 */
#include "app/panels/DebugCommandPanel.h"

#include <functional>
#include <string>

#include "app/GameApp.h"
#include "app/boot/SceneStates.h"
#include "battle/match/RoomFlowDebug.h"
#include "core/LogConsole.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Canvas.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaHost.h"
#include "session/UpdateFlowMarker.h"
#include "ui/UIRoot.h"

namespace kestrel::app {

namespace {

// One flag for the whole process, returned by reference so that the toggle button and the static
// accessors share it. A panel started later finds the value the last one left.
bool& Shown() {
  static bool shown = true;
  return shown;
}

// Null while there is no interface root, so callers test the result before using it.
engine::Ref<engine::Canvas> RootCanvas() {
  engine::Ref<ui::UIRoot> root = ui::UIRoot::GetInstance();
  return root ? root->GetCanvas() : nullptr;
}

// Without a sender the value is dropped, not kept for a later connection.
void SendValue(int value) {
  if (net::IRequestSender* sender = net::NetworkManager::GetInstance().GetSender()) sender->SendValueRequest(value);
}

void RunChunk(const char* chunk) { script::LuaHost::GetInstance().DoString(chunk, DebugCommandPanel::kChunkName); }

// Made once for the process: the actions bound to no object.
struct Commands {
  std::function<void()> releaseAssets = [] { TransitionState::ReleaseUnusedAssets(); };
  std::function<void()> closeBattleChannel = [] { net::ConnectionHolder::GetInstance().CloseChannel(2); };
  std::function<void()> switchDisplay = [] {
    // Alternates between displays 0 and 1: from 0, (0 + 1) % 2 gives 1; from 1, (1 + 1) % 2 gives
    // 0.
    if (engine::Ref<engine::Canvas> canvas = RootCanvas()) canvas->targetDisplay = (canvas->targetDisplay + 1) % 2;
  };
  std::function<void()> toggleInterface = [] {
    // The flag flips even when there is no canvas to switch, so such a press still counts for the
    // next one.
    Shown() = !Shown();
    if (engine::Ref<engine::Canvas> canvas = RootCanvas()) canvas->gameObject()->SetActive(Shown());
  };
  // Without a console there is nothing to hide (its mode change would raise).
  std::function<void()> hideConsole = [] {
    if (LogConsole::Root()) LogConsole::SetMode(0);
  };
  std::function<void()> toggleMarker = [] {
    // Existence is asked at each press, so the button follows a marker that was created or removed
    // elsewhere.
    if (session::UpdateFlowMarker::Exists()) {
      session::UpdateFlowMarker::Delete();
    } else {
      session::UpdateFlowMarker::Create();
    }
  };
  std::function<void()> traceServerData = [] { session::ServerDataTrace::SetEnabled(true); };
  std::function<void()> roomStepA = [] { battle::RoomFlowDebug::SendNextRequest(1); };
  std::function<void()> roomStepB = [] { battle::RoomFlowDebug::SendNextRequest(11); };
  std::function<void()> sendRequest106 = [] {
    auto request = std::make_shared<net::Lobby106Request>();
    request->SetField0(DebugCommandPanel::kRequestText);
    net::NetSend::Send(106, request, true);
  };
  std::function<void()> chunkA = [] { RunChunk("collectgarbage('collect')"); };
  std::function<void()> chunkB = [] { RunChunk("print(string.format('script memory %.1f KB', collectgarbage('count')))"); };
  std::function<void()> chunkC = [] { RunChunk("print(_VERSION)"); };
};

// Built on the first call and kept until the process ends. The handlers capture nothing, so any
// panel can use the same set.
const Commands& Cached() {
  static const Commands commands;
  return commands;
}

}  // namespace

bool DebugCommandPanel::InterfaceShown() { return Shown(); }

// Sets the flag and leaves the canvas as it is; the next button press flips from this value.
void DebugCommandPanel::SetInterfaceShown(bool shown) { Shown() = shown; }

void DebugCommandPanel::Start() {
  engine::Ref<engine::Transform> t = transform()->Find(kTabPanelPath);
  // A missing child or component leaves the pointer null, and RegisterCommands then adds nothing.
  panel_ = t ? t->gameObject()->GetComponent<util::DebugTabPanel>().get() : nullptr;
  RegisterCommands();
}

// Keeps no record of earlier calls: calling it again after Start would add the whole set a second
// time.
void DebugCommandPanel::RegisterCommands() {
  if (!panel_) return;
  const Commands& c = Cached();
  panel_->AddButton("Release unused assets", c.releaseAssets);
  panel_->AddButton("Close battle channel", c.closeBattleChannel);
  // The handler keeps this address, so the manager must outlive the buttons; the same holds for
  // the game object below.
  net::LobbyConnectionManager* lobby = &net::LobbyConnectionManager::GetInstance();
  panel_->AddButton("Reconnect lobby", [lobby] { lobby->Reconnect(); });
  GameApp* game = &GameApp::GetInstance();
  panel_->AddButton("Notify player data", [game] { game->NotifyScriptsOfPlayerData(); });
  panel_->AddButton("Switch display", c.switchDisplay);
  panel_->AddButton("Hide interface", c.toggleInterface);
  panel_->AddButton("Hide log console", c.hideConsole);
  panel_->AddButton("Update flow marker", c.toggleMarker);
  panel_->AddButton("Trace server data", c.traceServerData);
  // The sender is looked up at the click: one kept from the start would be gone after a reconnect.
  panel_->AddButton("Battle value 0", [] { SendValue(0); });
  panel_->AddButton("Battle value 1", [] { SendValue(1); });
  panel_->AddButton("Room step 1", c.roomStepA);
  panel_->AddButton("Room step 11", c.roomStepB);
  panel_->AddButton("Lobby request 106", c.sendRequest106);
  panel_->AddButton("Script: collect", c.chunkA);
  panel_->AddButton("Script: memory", c.chunkB);
  panel_->AddButton("Script: version", c.chunkC);
  panel_->AddButton("Debug commands", nullptr);
}

}  // namespace kestrel::app
