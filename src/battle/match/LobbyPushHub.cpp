/*
 * Takes lobby pushes by tag and spreads them to the session's state holders, the match views and
 * the scripts. OnLobbyMessage keeps the message and passes it to Handle, which checks its real
 * type before acting; match assignment, match start and roster updates have handlers of their own.
 * State is written before the event or view refresh that announces it, so listeners read the new
 * values. The assignment (1014) creates the report that 1019, 1021 and 1044 change later; until it
 * has completed, their changes do not reach a report of the new match. Views get copies, because
 * the received object returns to its pool.
 */
#include "battle/match/LobbyPushHub.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <lua.hpp>
#include <stdexcept>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyPayloads.h"
#include "battle/ports/Hints.h"
#include "battle/ports/Views.h"
#include "core/Log.h"
#include "core/ResultCodeHint.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/MessageCopy.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "script/LuaCallbacks.h"
#include "script/LuaEnv.h"
#include "script/LuaHost.h"
#include "script/binding/Binding.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"
#include "session/LobbyCountdown.h"
#include "session/MatchInfo.h"
#include "session/PlayerData.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "session/ValueHolders.h"
#include "util/TeamRegistry.h"

namespace kestrel::battle {

namespace {

using session::AppHooks;
using session::FlowNames;

// The payload as a script object (nil without a script environment).
template <class P>
script::LuaValue ScriptObject(const std::shared_ptr<P>& payload) {
  // A null payload gives nil too.
  script::LuaEnv* env = script::LuaHost::GetInstance().GetEnv();
  if (!env || !payload) return {};
  script::LuaValue value;
  env->Protected([&](lua_State* L) {
    script::binding::Stack<std::shared_ptr<P>>::Push(L, payload);
    value = script::LuaValue::FromStack(L, -1);
    // Takes the pushed object off again, so the Lua stack ends at the height it had before.
    lua_pop(L, 1);
  });
  return value;
}

template <class P>
void Forward(int tag, const std::shared_ptr<P>& payload) {
  // The event goes out even when the payload became nil, so script listeners have to expect that.
  // The tag must have a name in EventName, which answers an empty string for others.
  AppHooks::SendScriptEvent(LobbyPushHub::EventName(tag), {ScriptObject(payload)});
}

// M supplies both the expected type and the event tag, P the conversion. A message of another type
// is dropped without a log line.
template <class M, class P>
void ForwardAs(net::TaggedMessage& message) {
  if (auto* m = dynamic_cast<M*>(&message)) Forward(M::Tag, P::FromMessage(*m));
}

// A match view's event: the code, then the push when there is one.
void ViewEvent(int view, int code, const std::any& push = {}) {
  battle::ViewArgs args{code};
  if (push.has_value()) args.push_back(push);
  battle::Views::Refresh(view, true, args);
}

void Hint(int id) { battle::Hints::Show(id); }

util::TeamRegistry* Teams() { return AppHooks::TeamRegistry(); }

// The session's id wins unless it is 0, which counts as not set. With a session id of 0 and a
// player data id of 42 the result is 42; a missing session gives 42 as well.
int32_t LocalId() {
  if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo()) {
    if (info->GetPlayerId() != 0) return static_cast<int32_t>(info->GetPlayerId());
  }
  return static_cast<int32_t>(session::PlayerData::GetInstance().GetPlayerId());
}

bool FlowIsOneOf(const std::string& flow, std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (flow == name) return true;
  }
  return false;
}

}  // namespace

// These tags and the cases in Handle belong together: a tag listed here without a case would end
// in the default branch and do nothing.
LobbyPushHub::LobbyPushHub()
    : LobbyHandlerSet({1004, 1003, 1007, 1005, 1008, 1010, 1011, 1014, 1016, 1019, 1021, 1023, 1025, 1029, 1031,
                       155,  1033, 1034, 1027, 1035, 1037, 1044, 1057, 1059, 1056, 1061, 1072, 1060, 1081, 1092}) {}

// The names form the contract with the script listeners, so renaming one here cuts off the scripts
// that wait for it. Only tags that are sent on as script events have one.
const char* LobbyPushHub::EventName(int tag) {
  switch (tag) {
    case 1004: return "RoomJoined";
    case 1005: return "RoomMemberJoined";
    case 1007: return "RoomMemberLeft";
    case 1008: return "RoomValueChanged";
    case 1010: return "RoomInvite";
    case 1011: return "RoomClosed";
    case 1027: return "RoomNotice";
    case 1029: return "MatchStart";
    case 1033: return "RoomMemberChanged";
    case 1035: return "RoomOwnerChanged";
    case 1059: return "RoomList";
    case 1092: return "RoomCounter";
    default: return "";
  }
}

void LobbyPushHub::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  // Runs before the handling, so the message is kept even when its handler throws.
  Keep(tag, message);
  // Failures end here as one log line with the message's content, and the caller goes on. Whatever
  // a handler changed before it threw stays changed.
  try {
    Handle(tag, message);
  } catch (const std::exception& e) {
    Log::Error(std::string("The lobby push ") + std::to_string(tag) + " (" + net::LobbyMessageFactory::NameOf(message) +
               ") failed: " + e.what() + "; " + message.ToString());
  }
}

// A wrong message type is treated in two ways: 1056, 1057, 1059, 1060, 1061 and 1081 throw, which
// OnLobbyMessage logs, while the other cases skip the push silently.
void LobbyPushHub::Handle(int tag, net::TaggedMessage& message) {
  switch (tag) {
    case 1003:
      if (auto* m = dynamic_cast<net::Lobby1003Request*>(&message)) {
        switch (m->GetField0()) {
          case 1: Hint(100); break;
          case 2: Hint(101); break;
          case 3: Hint(409); break;
          default: break;
        }
      }
      break;
    case 1004:
      if (auto* m = dynamic_cast<net::Lobby1004Request*>(&message)) {
        // The registry and the lobby state are set before the event goes out, so a script that
        // reads them in its RoomJoined handler sees the new room.
        if (util::TeamRegistry* teams = Teams()) teams->SetCurrentId(m->GetField5());
        session::LobbyStateHolder::GetInstance().SetFromPush1004(*m);
        Forward(1004, LobbyPayload1004::FromMessage(*m));
      }
      break;
    case 1005: ForwardAs<net::Lobby1005Request, LobbyPayload1005>(message); break;
    case 1007: ForwardAs<net::Lobby1007Request, LobbyPayload1007>(message); break;
    case 1008:
      if (auto* m = dynamic_cast<net::Lobby1008Request*>(&message)) {
        session::LobbyStateHolder::GetInstance().SetValue(static_cast<int32_t>(m->GetField0()));
        Forward(1008, LobbyPayload1008::FromMessage(*m));
      }
      break;
    case 1010: ForwardAs<net::Lobby1010Request, LobbyPayload1010>(message); break;
    case 1011:
      if (dynamic_cast<net::Lobby1011Request*>(&message)) Forward(1011, LobbyPayload1011::FromMessage());
      break;
    case 1014:
      if (auto* m = dynamic_cast<net::Lobby1014Request*>(&message)) OnMatchAssigned(*m);
      break;
    case 1016:
      if (auto* m = dynamic_cast<net::Lobby1016Request*>(&message)) {
        // One copy serves both views. They share the same object, so a change made by one would
        // show in the other.
        std::any push = net::CopyMessage(*m);
        ViewEvent(kPrepView, 0, push);
        ViewEvent(kRosterView, 0, push);
        ViewEvent(kSlotView, 1);
      }
      break;
    case 1019:
      if (auto* m = dynamic_cast<net::Lobby1019Request*>(&message)) {
        // The member's value in its side's list; the entry's items stay as the last 1021 set them.
        CurrentObjectHolder::GetInstance().SetEntryValue(static_cast<int32_t>(m->GetField0()),
                                                         static_cast<int32_t>(m->GetField1()));
        // Sent after the report has the value, so the view can read it from there.
        ViewEvent(kSlotView, 0, std::any(net::CopyMessage(*m)));
      }
      break;
    case 1021:
      if (auto* m = dynamic_cast<net::Lobby1021Request*>(&message)) {
        // The list is narrowed to 32-bit ids in a vector of its own, which UpdateEntry can then
        // take over by move.
        std::vector<int32_t> items(m->GetField3().begin(), m->GetField3().end());
        CurrentObjectHolder::GetInstance().UpdateEntry(static_cast<int32_t>(m->GetField0()),
                                                       static_cast<int32_t>(m->GetField1()), std::move(items));
        ViewEvent(kPrepView, 2, std::any(net::CopyMessage(*m)));
        ViewEvent(kSlotView, 1);
        // This view gets the entry's id after the code, where the others get the push or the code
        // alone.
        battle::Views::Refresh(kCharacterView, true, battle::ViewArgs{0, m->GetField0()});
      }
      break;
    // The loadout data (1023) opens the loadout step through the screen; a loadout change (1025) goes to
    // the step itself.
    case 1023:
      if (auto* m = dynamic_cast<net::Lobby1023Request*>(&message)) {
        ViewEvent(kPrepView, 4, std::any(net::CopyMessage(*m)));
      }
      break;
    case 1025:
      if (auto* m = dynamic_cast<net::Lobby1025Request*>(&message)) {
        ViewEvent(kLoadoutView, 1, std::any(net::CopyMessage(*m)));
      }
      break;
    case 1027: ForwardAs<net::Lobby1027Request, LobbyPayload1027>(message); break;
    case 1029:
      if (auto* m = dynamic_cast<net::Lobby1029Request*>(&message)) OnMatchStart(*m);
      break;
    case 1031:
      if (auto* m = dynamic_cast<net::Lobby1031Request*>(&message)) {
        if (util::TeamRegistry* teams = Teams()) teams->ReplaceFromRecords(*m);
      }
      break;
    case 1033: ForwardAs<net::Lobby1033Request, LobbyPayload1033>(message); break;
    case 1034:
      if (auto* m = dynamic_cast<net::Lobby1034Request*>(&message)) {
        // The registry gets a copy, since the received message cannot be held beyond this call.
        if (util::TeamRegistry* teams = Teams()) teams->SetPendingMessage(net::CopyMessage(*m));
      }
      break;
    case 1035: ForwardAs<net::Lobby1035Request, LobbyPayload1035>(message); break;
    case 1037:
      if (auto* m = dynamic_cast<net::Lobby1037Request*>(&message)) {
        // Field 1 is passed before field 0, the same swap as in LobbyPayload1037. No script event
        // is sent for this push.
        if (util::TeamRegistry* teams = Teams()) teams->SetPlayerReady(true, m->GetField1(), static_cast<int32_t>(m->GetField0()));
      }
      break;
    case 1044:
      if (auto* m = dynamic_cast<net::Lobby1044Request*>(&message)) OnRosterUpdate(*m);
      break;
    case 1056: {
      auto* m = dynamic_cast<net::Lobby1056Request*>(&message);
      if (!m) throw std::invalid_argument("not a Lobby1056Request");
      // A non-zero field 0 is shown as a result code and field 1 is then ignored. With field 0 at
      // 0, the hint appears only if field 1 is 0 too; 0 and 3 show nothing.
      if (m->GetField0() != 0) {
        ResultCodeHint::Show(static_cast<int>(m->GetField0()));
      } else if (m->GetField1() == 0) {
        Hint(415);
      }
      break;
    }
    case 1057: {
      auto* m = dynamic_cast<net::Lobby1057Request*>(&message);
      if (!m) throw std::invalid_argument("not a Lobby1057Request");
      const script::LuaValue key(kPromptViewKey);
      // The view is opened first so that it is there to receive the command that follows.
      script::LuaCallbacks::OpenView(key, 0, {});
      script::LuaCallbacks::SendViewCommand(key, kPromptViewEvent,
                                            {script::LuaValue(m->GetField0()), script::LuaValue(m->GetField1())});
      break;
    }
    case 1059: {
      auto* m = dynamic_cast<net::Lobby1059Request*>(&message);
      if (!m) throw std::invalid_argument("not a Lobby1059Request");
      // Refused before the conversion, which would otherwise hand the scripts a payload with two
      // null entries.
      if (m->GetField0().empty()) throw std::invalid_argument("the room list is empty");
      Forward(1059, LobbyPayload1059::FromMessage(*m));
      break;
    }
    case 1060:
      if (!dynamic_cast<net::Lobby1060Request*>(&message)) throw std::invalid_argument("not a Lobby1060Request");
      Hint(402);
      break;
    case 1061: {
      auto* m = dynamic_cast<net::Lobby1061Request*>(&message);
      if (!m) throw std::invalid_argument("not a Lobby1061Request");
      // Code 0 shows nothing.
      if (m->GetField0() != 0) ResultCodeHint::Show(static_cast<int>(m->GetField0()));
      break;
    }
    case 1072:
      if (auto* m = dynamic_cast<net::Lobby1072Request*>(&message)) {
        // Only the first of the three views gets the push; the other two get the bare code.
        ViewEvent(kPrepView, 5, std::any(net::CopyMessage(*m)));
        ViewEvent(kReadyView, 5);
        ViewEvent(kRosterView, 5);
      }
      break;
    case 1081: {
      auto* m = dynamic_cast<net::Lobby1081Request*>(&message);
      if (!m) throw std::invalid_argument("not a Lobby1081Request");
      session::LobbyStateHolder::GetInstance().SetStatus(static_cast<int32_t>(m->GetField0()));
      break;
    }
    case 1092:
      if (auto* m = dynamic_cast<net::Lobby1092Request*>(&message)) {
        // The two fields travel as plain script values, without a payload object as in Forward.
        AppHooks::SendScriptEvent(EventName(1092),
                                  {script::LuaValue(m->GetField0()), script::LuaValue(m->GetField1())});
      }
      break;
    case 155:
      if (auto* m = dynamic_cast<net::Lobby155Request*>(&message)) {
        if (util::TeamRegistry* teams = Teams()) teams->SetPlayerMark(m->GetField0(), static_cast<int32_t>(m->GetField1()));
      }
      break;
    default:
      break;
  }
}

// Works in two stages: the session's holders are filled at once, while the report and the script
// event come from CompleteAssignment, either directly or after a delay.
void LobbyPushHub::OnMatchAssigned(const net::Lobby1014Request& message) {
  if (util::TeamRegistry* teams = Teams()) teams->SetCurrentId(message.GetField3());
  session::MatchIdHolder::GetInstance().Set(message.GetField2());
  // Field 3 has 64 bits and the mode value 32. The clamp turns 5000000000 into 2147483647, where a
  // bare cast would wrap it to 705032704.
  session::MatchInfo::GetInstance().SetModeValue(static_cast<int32_t>(
      std::clamp<int64_t>(message.GetField3(), INT32_MIN, INT32_MAX)));
  // The lobby's countdown to the match: the setup screens' countdown texts read it.
  session::LobbyCountdownData::GetInstance().SetRemaining(static_cast<float>(message.GetField4()));
  if (message.GetField4() > 0) Log::Info("match assignment: the lobby counts down " + std::to_string(message.GetField4()) + " s");
  const auto& own = message.GetField5();
  // The steps above stay in effect without the record; the teams, the report and the script event
  // are left out.
  if (!own) {
    Log::Error("A match assignment without its side record: nothing more is done with it");
    return;
  }
  if (BattleSessionInfo* info = net::ConnectionHolder::GetInstance().GetSessionInfo()) {
    info->SetMatchValue(own->GetField1());
    info->SetTeamId(static_cast<int>(own->GetField0()));
  }
  session::MatchTeamsHolder::GetInstance().BuildFrom(message);
  // The completion runs later, when the received object is back in the pool: it keeps a copy.
  std::shared_ptr<net::Lobby1014Request> copy = net::CopyMessage(message);
  // In this flow state the completion is put off by kAssignDelay. The hold flag is raised before
  // the wait and lowered only after the completion.
  if (AppHooks::GetFlowState() == FlowNames::kD) {
    const AppHooks::MatchFlowHooks& hooks = AppHooks::Match();
    // The hooks are optional, and calling an empty one would fail, so each is tested first.
    if (hooks.setHoldFlag) hooks.setHoldFlag(true);
    if (hooks.matchAssigned) hooks.matchAssigned();
    // The lambda shares ownership of the copy, which keeps the message alive through the delay. It
    // also captures this, so the hub has to outlive the wait.
    DelayedCall::Run(
        [this, copy] {
          CompleteAssignment(*copy);
          // Fetched again because the hooks may have been replaced during the delay.
          const AppHooks::MatchFlowHooks& later = AppHooks::Match();
          if (later.setHoldFlag) later.setHoldFlag(false);
        },
        kAssignDelay);
    // The delayed path ends here, so the Lobby1030Request below is sent only when the assignment
    // completes at once.
    return;
  }
  CompleteAssignment(*copy);
  net::NetSend::Send(kAssignAckTag, std::make_shared<net::Lobby1030Request>(), true);
}

void LobbyPushHub::CompleteAssignment(const net::Lobby1014Request& message) {
  // Comes first so that the team refresh and the script listeners already find the new match in
  // the holder.
  CurrentObjectHolder::GetInstance().SetMatch(LocalId(), message);
  // This tests field 0, which is not the match kind; SetMatch takes the kind from field 1.
  if (message.GetField0() == 1 && AppHooks::Match().refreshTeams) AppHooks::Match().refreshTeams();
  AppHooks::SendScriptEvent(kMatchAssignedEvent, {});
}

void LobbyPushHub::OnMatchStart(const net::Lobby1029Request& message) {
  // The text and the match id are stored before the sides are checked, so they change even when
  // the start is then dropped.
  lastMatchText_ = message.GetField4();
  session::MatchIdHolder::GetInstance().Set(message.GetField0());
  const auto& sideA = message.GetField6();
  const auto& sideB = message.GetField7();
  if (!sideA || !sideB) {
    Log::Error("A match start without both side records: nothing more is done with it");
    return;
  }
  // Only side A is asked; if its field 0 is not 1, B counts as the own side whatever B itself
  // says.
  const bool ownIsA = sideA->GetField0() == 1;
  const net::LobbyRecord105& own = ownIsA ? *sideA : *sideB;
  const net::LobbyRecord105& other = ownIsA ? *sideB : *sideA;
  session::SideHolder& sides = session::SideHolder::GetInstance();
  // Two orders are kept side by side: First and Second mean own and other, while A and B follow
  // the message. If A carries 10, B carries 20 and B is the own side, First is 20, Second is 10,
  // value A is 10 and value B is 20.
  sides.First().value = own.GetField2();
  sides.Second().value = other.GetField2();
  sides.SetValueA(sideA->GetField2());
  sides.SetValueB(sideB->GetField2());
  session::CarriedValue::GetInstance().Set(message.GetField2());
  if (util::TeamRegistry* teams = Teams()) teams->FillFromMatchStart(message);
  session::ServerStatusManager::GetInstance().SetStatusReset(false);

  const std::string flow = AppHooks::GetFlowState();
  const AppHooks::MatchFlowHooks& hooks = AppHooks::Match();
  // A missing hook counts as not busy.
  const bool busy = hooks.lobbyMachineBusy && hooks.lobbyMachineBusy();
  // The first six flows forward the start whether or not the machine is busy; kC does so only when
  // it is idle. An idle kB steps the machine and sends no event. In other cases the state above is
  // still updated, but nothing is announced.
  if (FlowIsOneOf(flow, {FlowNames::kA, FlowNames::kF, FlowNames::kE, FlowNames::kD, FlowNames::kG, FlowNames::kH}) ||
      (flow == FlowNames::kC && !busy)) {
    Forward(1029, LobbyPayload1029::FromMessage(message));
  } else if (flow == FlowNames::kB && !busy && hooks.stepLobbyMachine) {
    hooks.stepLobbyMachine(1);
  }
}

void LobbyPushHub::OnRosterUpdate(const net::Lobby1044Request& message) {
  // Outside this status the update is ignored altogether, report included.
  if (!session::ServerStatusManager::GetInstance().IsStatusSix()) return;
  if (battle::Views::IsVisible(kResultsView)) {
    // The preparation view is opened before the results are hidden, so there is no moment without
    // either of them.
    battle::Views::Open(kPrepView, kPrepViewLayer, std::any());
    battle::Views::Hide(kResultsView);
    for (const auto& record : message.GetField0()) {
      // A null record or one whose value is 0 or less is passed over, and the report keeps that
      // entry's earlier value and items.
      if (!record || record->GetField1() <= 0) continue;
      std::vector<int32_t> items(record->GetField3().begin(), record->GetField3().end());
      CurrentObjectHolder::GetInstance().UpdateEntry(static_cast<int32_t>(record->GetField0()),
                                                     static_cast<int32_t>(record->GetField1()), std::move(items));
    }
    // Sent after the loop, so the view finds the report's entries up to date.
    ViewEvent(kPrepView, 3, std::any(net::CopyMessage(message)));
    return;
  }
  // Without the results on screen, the entries are not applied. The preparation view gets a bare
  // code, and only while the slot view is not showing.
  if (!battle::Views::IsVisible(kSlotView)) ViewEvent(kPrepView, 6);
}

}  // namespace kestrel::battle
