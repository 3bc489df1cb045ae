/*
 * Turns the lobby's status pushes into calls on the installed hooks and the voice port. A push
 * enters through OnLobbyMessage and reaches ApplyStatus, which either parks it in pending_ or
 * writes status_ and runs the effects of the change. The scene-name and flow-state listeners lead
 * back to a parked status through ReapplyPending. Hooks and port are process-wide statics outside
 * the singleton, so Reset leaves them installed.
 */
#include "session/ServerStatusManager.h"

#include <utility>

#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/VoiceChatPort.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"

namespace kestrel::session {

namespace {

constexpr int kSceneNameChanged = 6;
constexpr int kFlowStateChanged = 7;
constexpr int kLobbyConnected = 4;

ServerStatusManager::FlowHooks& Hooks() {
  static ServerStatusManager::FlowHooks hooks;
  return hooks;
}

IVoiceChatPort*& Voice() {
  static IVoiceChatPort* port = nullptr;
  return port;
}

void Run(const std::function<void()>& hook) {
  if (hook) hook();
}

// An unset query reads as false: without isLobbyConnected, ApplyStatus skips both the service
// prompt and the return to start.
bool Ask(const std::function<bool()>& hook) { return hook && hook(); }

bool FlowIsOneOf(const std::string& flow, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (flow == name) return true;
  }
  return false;
}

}  // namespace

void ServerStatusManager::SetFlowHooks(FlowHooks hooks) { Hooks() = std::move(hooks); }

void ServerStatusManager::SetVoicePort(IVoiceChatPort* port) { Voice() = port; }

ServerStatusManager::ServerStatusManager()
    : LobbyHandlerSet({kTag}),
      onScene_([this](const std::string&) { ReapplyPending(); }),
      onFlow_([this](const std::string& name) { OnFlowStateChanged(name); }) {}

void ServerStatusManager::AddLobbyHandlers() {
  // Detaching first keeps a repeated attach from leaving the listeners registered twice.
  RemoveLobbyHandlers();
  LobbyHandlerSet::AddLobbyHandlers();
  EventMessenger::AddListener<std::string>(EventIds::At(kSceneNameChanged), onScene_);
  EventMessenger::AddListener<std::string>(EventIds::At(kFlowStateChanged), onFlow_);
}

void ServerStatusManager::RemoveLobbyHandlers() {
  LobbyHandlerSet::RemoveLobbyHandlers();
  EventMessenger::RemoveListener<std::string>(EventIds::At(kSceneNameChanged), onScene_);
  EventMessenger::RemoveListener<std::string>(EventIds::At(kFlowStateChanged), onFlow_);
}

void ServerStatusManager::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  Keep(tag, message);
  if (auto* status = dynamic_cast<net::Lobby1040Request*>(&message)) ApplyStatus(*status);
}

void ServerStatusManager::ApplyStatus(const net::Lobby1040Request& message) {
  const std::string flow = AppHooks::GetFlowState();
  // One message is kept at most, so a later push replaces an earlier one. ReapplyPending passes
  // the kept object itself, and the address check then spares a second copy.
  if (flow.empty()) {
    // Kept as a copy: the received object goes back to the receive pool.
    if (pending_.get() != &message) pending_ = net::CopyMessage(message);
    return;
  }
  pending_.reset();
  const int previous = status_;
  status_ = static_cast<int>(message.GetField0());
  const FlowHooks& hooks = Hooks();
  // Taken before any hook runs, so the three checks after the connected block hold to this status
  // even if a hook calls SetStatus.
  int applied = status_;
  if (status_ != 7 && Ask(hooks.isLobbyConnected)) {
    if (Ask(hooks.isPromptShown)) {
      Run(hooks.hideFixedView);
      // Flow B prompts on whatever status gets here; flow A only on leaving 7 for something other
      // than 6. In flow A, 7 to 3 prompts, while 7 to 6 and 5 to 3 do not.
      if (flow == FlowNames::kB || (flow == FlowNames::kA && previous == 7 && status_ != 6)) {
        Run(hooks.showServicePrompt);
      }
    }
    if (status_ == 2 && FlowIsOneOf(flow, {FlowNames::kB, FlowNames::kC, FlowNames::kE, FlowNames::kD})) {
      Run(hooks.returnToStart);
    }
  }
  if (applied == 6 || applied == 7) battleLeft_ = false;
  if (applied == 2) Run(hooks.resetSlotRoster);
  if (applied == 1 && Ask(hooks.isNameMissing)) Run(hooks.returnToStartB);
  // Only crossing the line between 5 and 6 counts: 5 to 6 pauses, 6 to 7 changes nothing, 7 to 5
  // resumes and sets the status reset, with or without a voice port.
  if (previous <= 5 && status_ >= 6) {
    if (Voice()) {
      Voice()->PauseSpeaker();
      Voice()->PauseMic();
    }
  } else if (previous >= 6 && status_ <= 5) {
    if (Voice()) {
      Voice()->ResumeSpeaker();
      Voice()->ResumeMic();
    }
    SetStatusReset(true);
  }
}

void ServerStatusManager::ReapplyPending() {
  if (!pending_) return;
  // Applying drops (or, with the name still empty, keeps) the pending message: hold it meanwhile.
  std::shared_ptr<net::Lobby1040Request> pending = pending_;
  ApplyStatus(*pending);
}

void ServerStatusManager::OnFlowStateChanged(const std::string& name) {
  // Comes first so that the checks below read the status that was waiting for this flow name.
  ReapplyPending();
  const FlowHooks& hooks = Hooks();
  if (name == FlowNames::kA || name == FlowNames::kD) {
    const int machine = hooks.lobbyMachineState ? hooks.lobbyMachineState() : -1;
    // -1 and 0 raise no prompt, nor does the connected state 4; a machine in state 2, for example,
    // does.
    if (machine > 0 && machine != kLobbyConnected) {
      if (hooks.setLobbyMachineCounter) hooks.setLobbyMachineCounter(1);
      if (hooks.showDisconnectPrompt) hooks.showDisconnectPrompt(1);
    }
    Run(hooks.clearHeldData);
  }
  if (name == FlowNames::kA) {
    // Status 6 always takes the else branch. Status 7 takes it only while battleLeft_ is false; 5
    // and below get the preset either way.
    if ((battleLeft_ || status_ <= 6) && status_ != 6) {
      Run(hooks.applyQualityPreset);
    } else {
      Run(hooks.hideFixedView);
      Run(hooks.showNoticePrompt);
    }
  }
}

bool ServerStatusManager::IsLinkGate() const {
  if (status_ < 7) return false;
  const std::string flow = AppHooks::GetFlowState();
  return flow == FlowNames::kB || flow == FlowNames::kC || flow == FlowNames::kD;
}

void ServerStatusManager::SetBattleLeft(bool left) {
  battleLeft_ = left;
  if (left) Run(Hooks().resetLinkMachine);
}

void ServerStatusManager::SetStatusReset(bool reset) {
  statusReset_ = reset;
  if (reset && Hooks().setRetryCount) Hooks().setRetryCount(0);
}

void ServerStatusManager::Reset() {
  // Written directly rather than through the setters, so no hook runs.
  status_ = 0;
  pending_.reset();
  battleLeft_ = true;
  statusReset_ = true;
}

}  // namespace kestrel::session
