/*
 * Polls the lobby connection, the sign-in state and the scene from Update, and moves a five-state
 * machine that brings a lost lobby session back. Update picks the next state, while the two hooks
 * do the work tied to a change: reconnecting, showing dialogs, counting attempts and clearing the
 * party data. Entering state 3, or state 4 from elsewhere, arms one session check, which
 * CheckSession then spends on a later pass. If that check starts a wait for a reply, state 3 holds
 * until the reply arrives or the window ends.
 */
#include "app/session/LobbySessionMachine.h"

#include "app/GameApp.h"
#include "app/GameFlow.h"
#include "app/session/ConfirmRoster.h"
#include "app/session/LoginManager.h"
#include "app/session/PartySlots.h"
#include "app/session/SessionNames.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/NetworkManager.h"
#include "session/LinkRecoveryMachine.h"
#include "session/PlayerData.h"
#include "session/ServerStatusManager.h"

namespace kestrel::app {

namespace {

// A position in EventIds, turned into an event id by At(). The two tags below it are passed to the
// messenger as they are.
constexpr int kSessionGivenUp = 5;
constexpr int kMatchStartTag = 1014;
constexpr int kSessionRecordTag = 1029;

double Now() { return net::LobbyConnectionManager::Now(); }
net::LobbyConnectionManager& Lobby() { return net::LobbyConnectionManager::GetInstance(); }
GameFlow& Flow() { return GameFlow::GetInstance(); }
std::string FlowState() { return GameApp::GetInstance().GetFlowState(); }
bool FlowIs(const char* name) { return FlowState() == name; }
bool SceneIs(const char* name) { return GameApp::GetInstance().GetSceneName() == name; }

// The battle-channel request with one value that the session check sends.
void SendBattleCheck() {
  // Without a sender the check is dropped without a log line.
  if (net::IRequestSender* sender = net::NetworkManager::GetInstance().GetSender()) sender->SendValueRequest(0);
}

}  // namespace

// The callbacks are members so that the same objects can be given to AddListener and later to
// RemoveListener.
LobbySessionMachine::LobbySessionMachine()
    : on1014_([this](net::TaggedMessage* m) { OnTag1014(m); }),
      on1029_([this](net::TaggedMessage* m) { OnTag1029(m); }) {}

LobbySessionMachine::~LobbySessionMachine() { Release(); }

// Both stops do nothing when no wait is open, so calling this before the destructor calls it again
// is harmless. The listeners have to go first because their callbacks capture this object.
void LobbySessionMachine::Release() {
  StopWaiting1014();
  StopWaiting1029();
}

bool LobbySessionMachine::Connected() { return net::NetSend::IsLobbyConnected(); }
bool LobbySessionMachine::SignedIn() { return LoginManager::GetInstance().GetState() == LoginManager::kSignedIn; }
bool LobbySessionMachine::InLobbyScene() { return SceneIs(SessionNames::kSceneNameA) || SceneIs(SessionNames::kSceneNameB); }

// States 2 and 3 share this one deadline. With a timeout of 5, a window opened at 100 ends at 105,
// so reaching state 3 at 103 leaves 2 seconds for the replies.
void LobbySessionMachine::OpenWindow() { deadline_ = Now() + GetTimeout(); }

// One reconnect per window: a server that ends each session as soon as it is
// restored would otherwise be reconnected to (and signed in to) every few frames.
bool LobbySessionMachine::AttemptDue() {
  // The first attempt does not wait. After one at 100 with a timeout of 5, a call at 104 returns
  // false and one at 105 returns true. waitLogged_ keeps the notice to one per wait, since Update
  // asks again on each pass.
  if (!hasAttempted_ || Now() >= lastAttempt_ + GetTimeout()) return true;
  if (!waitLogged_) {
    waitLogged_ = true;
    Log::Notice("Lobby session lost again within " + std::to_string(static_cast<int>(GetTimeout())) +
                " s of the last reconnect; the next attempt waits for the end of that window");
  }
  return false;
}

void LobbySessionMachine::Update() {
  switch (GetState()) {
    case 0:
      if (Connected() && SignedIn() && InLobbyScene()) SetState(4);
      break;
    case 1:
      // In scene B a retry depends on the sign-in still being possible; elsewhere it depends on a
      // host to go back to. With no host, state 0 ends the attempts.
      if (SceneIs(SessionNames::kSceneNameB)) {
        if (LoginManager::GetInstance().GetState() != LoginManager::kCannotSignIn && AttemptDue()) {
          SetState(2);
          OpenWindow();
        }
      } else if (Lobby().HasHost()) {
        if (AttemptDue()) {
          SetState(2);
          OpenWindow();
        }
      } else {
        SetState(0);
      }
      break;
    case 2:
      if (Now() > deadline_) {
        if (!Connected()) {
          SetState(1);
        } else {
          // The connection is up but the sign-in did not finish in time. The state stays 2 here,
          // and a later pass that finds the connection down moves to 1.
          Lobby().Close();
        }
      } else if (Connected() && SignedIn() && InLobbyScene()) {
        SetState(3);
      }
      break;
    case 3:
      if (!Connected()) {
        SetState(1);
        break;
      }
      if (Now() > deadline_) {
        if (Connected()) {
          Lobby().Close();
        } else {
          SetState(1);
        }
      }
      CheckSession();
      // CheckSession runs first, so a wait it has just started keeps the machine in state 3
      // instead of letting it pass on to 4.
      if (GetState() == 3 && !waiting1014_ && !waiting1029_ && SignedIn()) SetState(4);
      break;
    case 4:
      if (!Connected()) SetState(1);
      CheckSession();
      break;
    default:
      break;
  }
}

void LobbySessionMachine::OnStateEntered(int previous) {
  switch (GetState()) {
    case 0:
      // Coming from state 1 without a host means the session is given up, which is the one way
      // into state 0 that tells the player.
      if (previous == 1 && !Lobby().HasHost()) {
        if (FlowIs(SessionNames::kFlowNameB)) Flow().ReturnToLogin();
        if (!SceneIs(SessionNames::kSceneNameB)) {
          Flow().HideFixedView();
          Flow().ShowSessionLostDialog();
        }
      }
      checkPending_ = false;
      break;
    case 1:
      // Drops a check still owed to the lost session; CheckSession then does nothing until state 3
      // or 4 arms it again.
      checkPending_ = false;
      break;
    case 2: {
      // With the connection already up there is nothing to reopen, and the attempt is not counted.
      if (Connected()) break;
      ++retryCount_;
      if (session::ServerStatusManager::GetInstance().IsStatusReset()) {
        Flow().HideFixedView();
        Flow().ShowReconnectDialog(retryCount_);
      }
      // The count was raised just above, so 99 still reconnects and 100 does not. A count set to
      // kNoRetry, 999, becomes 1000 here and also ends without a reconnect.
      if (retryCount_ >= kMaxAttempts) {
        if (!net::NetSend::IsStageStarted()) {
          Flow().HideFixedView();
          Flow().ShowReconnectDialog(retryCount_);
        }
      } else {
        lastAttempt_ = Now();
        hasAttempted_ = true;
        waitLogged_ = false;
        Log::Notice("Lobby session lost: reconnect attempt " + std::to_string(retryCount_) + " to " + Lobby().Host() +
                    ":" + std::to_string(Lobby().Port()));
        Lobby().Close();
        Lobby().Reconnect();
      }
      break;
    }
    case 3:
      checkPending_ = true;
      break;
    case 4: {
      const bool pending = session::ServerStatusManager::GetInstance().IsBlocked();
      // Unless the session record is still pending while the login stage is 2 or less.
      if (!(pending && !net::NetSend::IsRoundStarted())) Flow().HideFixedView();
      // State 3 has already armed the check on the way here; arming it again would send a second
      // one.
      if (previous != 3) checkPending_ = true;
      retryCount_ = 0;
      break;
    }
    default:
      break;
  }
}

// GetState() still gives the state being left. Going from 4 to 1 is a lost session: the party data
// is cleared, then the current flow decides between the login, the relogin view and a broadcast.
void LobbySessionMachine::OnStateLeaving(int next) {
  if (GetState() == 4) {
    retryCount_ = 0;
    if (next != 1) return;
    PartySlots::GetInstance().Reset();
    ConfirmRoster::GetInstance().Clear();
    if (FlowIs(SessionNames::kFlowNameD) || FlowIs(SessionNames::kFlowNameF) || FlowIs(SessionNames::kFlowNameC) ||
        FlowIs(SessionNames::kFlowNameE) || FlowIs(SessionNames::kFlowNameG)) {
      Flow().ReturnToLogin();
    } else if (FlowIs(SessionNames::kFlowNameA) && GameApp::GetInstance().GetSubFlow() != SessionNames::kSubFlowNameA) {
      Flow().OpenReloginView();
    } else {
      EventMessenger::Broadcast(EventIds::At(kSessionGivenUp), true);
    }
  } else if (GetState() == 3) {
    // Matters on the way back to state 1, where a reply may still be awaited. On the way to 4 both
    // waits have already ended.
    StopWaiting1014();
    StopWaiting1029();
  }
}

// Runs once per arming. An empty flow state leaves the flag set, so the check is tried again on a
// later pass; past that point the check is spent, even if a branch below sends nothing.
void LobbySessionMachine::CheckSession() {
  if (!checkPending_ || FlowState().empty()) return;
  checkPending_ = false;
  const session::ServerStatusManager& record = session::ServerStatusManager::GetInstance();
  const bool battleTest = session::PlayerData::GetInstance().NoBattleEntry();
  if (record.IsBlocked()) {
    if (waiting1029_) return;
    if (battleTest) {
      SendBattleCheck();
      return;
    }
    session::LinkRecoveryMachine* connection = Flow().LinkMachine();
    if (connection && connection->GetState() == 0) {
      Wait1029();
      net::SendLobbyTagWithoutBody(net::kLobbySessionCheckTag);
      Flow().ShowWaitDialog();
    }
    return;
  }
  if (record.IsStatusSix()) {
    if (FlowIs(SessionNames::kFlowNameD) || waiting1014_) return;
    // The listener is in place before the request goes out, so the reply finds it.
    Wait1014();
    Flow().ShowWaitDialog();
    net::SendLobbyTagWithoutBody(net::kLobbySessionCheckTag);
    return;
  }
  if (battleTest) {
    if (FlowIs(SessionNames::kFlowNameB) || FlowIs(SessionNames::kFlowNameC)) {
      SendBattleCheck();
      if (record.IsStatusOne() && session::PlayerData::GetInstance().NoBattleEntry()) Flow().ReturnToEntry();
    }
  } else if (FlowIs(SessionNames::kFlowNameB)) {
    Flow().ReturnToLogin();
  }
}

// There is no guard against adding the listener twice; CheckSession tests the flag before it calls
// this.
void LobbySessionMachine::Wait1014() {
  EventMessenger::AddListener<net::TaggedMessage*>(kMatchStartTag, on1014_);
  waiting1014_ = true;
}

void LobbySessionMachine::Wait1029() {
  EventMessenger::AddListener<net::TaggedMessage*>(kSessionRecordTag, on1029_);
  waiting1029_ = true;
}

void LobbySessionMachine::StopWaiting1014() {
  if (!waiting1014_) return;
  EventMessenger::RemoveListener<net::TaggedMessage*>(kMatchStartTag, on1014_);
  waiting1014_ = false;
}

void LobbySessionMachine::StopWaiting1029() {
  if (!waiting1029_) return;
  EventMessenger::RemoveListener<net::TaggedMessage*>(kSessionRecordTag, on1029_);
  waiting1029_ = false;
}

// The arrival of the message is what counts; its content is not read.
void LobbySessionMachine::OnTag1014(net::TaggedMessage*) { StopWaiting1014(); }

void LobbySessionMachine::OnTag1029(net::TaggedMessage*) { StopWaiting1029(); }

}  // namespace kestrel::app
