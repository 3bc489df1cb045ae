/*
 * Drives the battle link's recovery by polling the login stage once per frame and acting on each
 * change of state. Update only decides on transitions; the work, such as reconnecting, prompting
 * and counting, happens in OnStateEntered, which SetState runs after the change.
 */
#include "session/LinkRecoveryMachine.h"

#include <exception>
#include <string>

#include "core/Log.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"
#include "session/ServerStatusManager.h"

namespace kestrel::session {

namespace {

net::ConnectionHolder& Link() { return net::ConnectionHolder::GetInstance(); }
int Stage() { return Link().GetStage(); }
double Now() { return net::LobbyConnectionManager::Now(); }

}  // namespace

void LinkRecoveryMachine::Update() {
  switch (GetState()) {
    case kIdle:
      if (Stage() >= 1) SetState(kLinked);
      break;
    case kLost:
      if (!LobbyConnected()) break;
      if (ServerStatusManager::GetInstance().IsLinkGate() && net::LobbyConnectionManager::GetInstance().HasHost()) {
        deadline_ = Now() + GetTimeout();
        SetState(kConnecting);
      } else {
        SetState(kIdle);
      }
      break;
    case kConnecting:
      if (Now() > deadline_) {
        if (Stage() < 2) SetState(kLost);
      } else if (Stage() >= 2) {
        SetState(kConnected);
      }
      break;
    case kConnected:
      SetState(Stage() >= 1 ? kLinked : kLost);
      break;
    case kLinked:
      if (Stage() < 1) SetState(kLost);
      break;
    default:
      break;
  }
}

// Replaces the base class's hook, so entering state 4 does not hide the fixed view here. The
// base's leaving hook still applies and clears the counter when state 4 is left.
void LinkRecoveryMachine::OnStateEntered(int previous) {
  switch (GetState()) {
    case kIdle:
      if (AppHooks::GetFlowState() != FlowNames::kA && LobbyConnected() && hooks_.hideFixedView) hooks_.hideFixedView();
      if (hooks_.setRetryCount) hooks_.setRetryCount(0);
      Link().SetStage(0);
      break;
    case kLost:
      Link().SetStage(0);
      if (AppHooks::GetFlowState() == FlowNames::kB) {
        // With four counted attempts the notice still shows; the fifth brings the link-lost
        // prompt.
        const auto& show = GetCounter() > kAttemptsBeforeLost ? hooks_.showLinkLost : hooks_.showNotice;
        if (show) show();
      }
      // Only the loss of a working link raises the retry count; a reconnect that timed out comes
      // from kConnecting and does not.
      if (previous == kLinked && hooks_.setRetryCount) {
        hooks_.setRetryCount((hooks_.retryCount ? hooks_.retryCount() : 0) + 1);
      }
      break;
    case kConnecting:
      if (Link().IsBattleChannelConnected()) break;
      SetCounter(GetCounter() + 1);
      // The stage must drop before reconnecting, or a login accepted on the old channel would
      // satisfy Update's test for stage 2 at once.
      Link().SetStage(0);
      try {
        Link().ReconnectBattle();
      } catch (const std::exception& e) {
        // The next round of the machine tries again.
        Log::Error(std::string("The battle channel could not be connected again: ") + e.what());
      }
      break;
    case kLinked:
      SetCounter(0);
      break;
    default:
      break;
  }
}

}  // namespace kestrel::session
