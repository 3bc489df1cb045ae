#pragma once
// The player status the lobby pushes under tag 1040 (1 to 7) and what its
// changes set off: prompts and returns to the start flow in the game flow,
// the voice chat paused from status 6 on and resumed below it, the slot
// roster's reset on status 2, and two switches other code reads: BattleLeft
// (the battle start continuation does nothing while it is set) and
// StatusReset. A status that arrives while the flow-state name is empty is
// kept and applied once the name (or the scene name) changes. The status also
// gates the battle link recovery (IsLinkGate).
//
// The game flow lives above this layer: what the manager asks of it goes
// through FlowHooks, which the application installs. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/Callback.h"
#include "core/Singleton.h"
#include "net/lobby/LobbyHandlerSet.h"

namespace kestrel {
class IVoiceChatPort;
}
namespace kestrel::net {
class Lobby1040Request;
}

namespace kestrel::session {

class ServerStatusManager final : public Singleton<ServerStatusManager>, public net::LobbyHandlerSet {
 public:
  static constexpr int kTag = 1040;

  /// What the status asks of the game flow and the application. Unset hooks do nothing (queries answer false / 0).
  struct FlowHooks {
    std::function<bool()> isLobbyConnected;    ///< the lobby session machine is connected (state 4)
    std::function<int()> lobbyMachineState;    ///< -1 without the machine
    std::function<void(int)> setLobbyMachineCounter;
    std::function<bool()> isPromptShown;
    std::function<void()> hideFixedView;
    std::function<void()> showServicePrompt;
    std::function<void(int)> showDisconnectPrompt;
    std::function<void()> showNoticePrompt;
    std::function<void()> returnToStart;
    std::function<void()> returnToStartB;
    std::function<void()> resetLinkMachine;
    std::function<void(int)> setRetryCount;
    std::function<void()> resetSlotRoster;
    std::function<void()> clearHeldData;       ///< the main game's held data
    std::function<void()> applyQualityPreset;
    std::function<bool()> isNameMissing;
  };
  static void SetFlowHooks(FlowHooks hooks);

  /// Tag 1040 and the scene-name (6) and flow-state (7) change events.
  void AddLobbyHandlers() override;
  void RemoveLobbyHandlers() override;
  void Subscribe() { AddLobbyHandlers(); }
  void Unsubscribe() { RemoveLobbyHandlers(); }

  /// A status push: kept while the flow-state name is empty, else applied.
  void ApplyStatus(const net::Lobby1040Request& message);
  /// Applies the kept status, if any.
  void ReapplyPending();
  void OnFlowStateChanged(const std::string& name);

  int GetStatus() const { return status_; }
  /// The status as written without its effects (the sign-in marks a player without a name as 1).
  void SetStatus(int status) { status_ = status; }
  bool HasPending() const { return pending_ != nullptr; }

  bool IsStatusThreeToFive() const { return status_ >= 3 && status_ <= 5; }
  /// Not out of the battle and a status above 6: the session is still being set up.
  bool IsBlocked() const { return !battleLeft_ && status_ > 6; }
  bool IsStatusSix() const { return status_ == 6; }
  bool IsStatusOne() const { return status_ == 1; }
  bool IsStatusTwo() const { return status_ == 2; }
  /// Status 7 or more while the flow is one of the battle-side flows (B, C, D).
  bool IsLinkGate() const;

  bool IsBattleLeft() const { return battleLeft_; }
  /// True also puts the game flow's link recovery machine to state 0.
  void SetBattleLeft(bool left);
  bool IsStatusReset() const { return statusReset_; }
  /// True also sets the game flow's retry count to 0.
  void SetStatusReset(bool reset);

  /// Where pausing and resuming the voice chat goes (null: nowhere).
  static void SetVoicePort(IVoiceChatPort* port);

  /// Everything back as constructed (a new session, tests).
  void Reset();

 protected:
  void OnLobbyMessage(int tag, net::TaggedMessage& message) override;

 private:
  friend class Singleton<ServerStatusManager>;
  ServerStatusManager();

  int status_ = 0;
  std::shared_ptr<net::Lobby1040Request> pending_;
  bool battleLeft_ = true;
  bool statusReset_ = true;
  Callback<std::string> onScene_, onFlow_;
};

}  // namespace kestrel::session
