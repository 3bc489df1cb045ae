// Match pushes decoded from arbitrary bytes into the lobby push hub, and from
// there into the current match holder, its report and the session holders.
// The first byte picks the push (1014, 1029 or 1044), the flow state and the
// server status. Nothing may crash; a match start with both sides leaves the
// own side's value in the side holder, and an assignment with its side
// record outside the battle flow leaves the push in the current match holder.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/DelayedCall.h"
#include "battle/match/CurrentMatchHolder.h"
#include "battle/match/LobbyPushHub.h"
#include "engine/Debug.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/FlowNames.h"
#include "session/ServerStatusManager.h"
#include "session/SessionHolders.h"
#include "util/TeamRegistry.h"

namespace {

using namespace kestrel;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class M>
bool Decode(M& message, std::vector<uint8_t>& bytes) {
  try {
    message.DecodeFrom(bytes);
    return true;
  } catch (const net::TaggedFormatError&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  engine::Debug::SetLogEnabled(false);
  static util::TeamRegistry teams;
  static std::string flow;
  static bool installed = false;
  if (!installed) {
    installed = true;
    session::AppHooks::SetFlowStateSource([] { return flow; });
    session::AppHooks::MatchFlowHooks hooks;
    hooks.teamRegistry = [] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
  }
  static const char* const kFlows[] = {session::FlowNames::kA, session::FlowNames::kB, session::FlowNames::kC,
                                       session::FlowNames::kD, ""};
  const uint8_t selector = data[0];
  flow = kFlows[(selector >> 2) % 5];
  session::ServerStatusManager::GetInstance().SetStatus((selector & 0x80) ? 6 : 3);
  std::vector<uint8_t> bytes(data + 1, data + size);
  battle::LobbyPushHub& hub = battle::LobbyPushHub::GetInstance();
  battle::CurrentObjectHolder& holder = battle::CurrentObjectHolder::GetInstance();
  holder.Reset();
  switch (selector & 3) {
    case 0: {
      net::Lobby1014Request message;
      if (!Decode(message, bytes)) break;
      hub.OnMatchAssigned(message);
      if (message.GetField5() && flow != session::FlowNames::kD) Check(holder.GetCurrent() != nullptr);
      break;
    }
    case 1: {
      net::Lobby1029Request message;
      if (!Decode(message, bytes)) break;
      hub.OnMatchStart(message);
      Check(hub.GetLastMatchText() == message.GetField4());
      const auto& a = message.GetField6();
      const auto& b = message.GetField7();
      if (a && b) {
        const int64_t own = a->GetField0() == 1 ? a->GetField2() : b->GetField2();
        Check(session::SideHolder::GetInstance().First().value == own);
      }
      break;
    }
    default: {
      net::Lobby1044Request message;
      if (!Decode(message, bytes)) break;
      hub.OnRosterUpdate(message);
      break;
    }
  }
  // Nothing outlives the input: the delayed completion, the queued acknowledgement.
  battle::DelayedCall::Clear();
  net::NetSend::ClearPending();
  return 0;
}
