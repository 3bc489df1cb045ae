/*
 * Turns keep-alive replies into a latency and shows the record hint the lobby requests.
 * LatencyHandlers receives both tags and passes replies to LobbyLatency, which needs a stamped
 * send time first.
 */
#include "app/session/LobbyLatency.h"

#include <cmath>
#include <string>

#include "core/Log.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/LobbyProtocolTable.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerDataManagers.h"
#include "ui/panels/hints/HintCenter.h"

namespace kestrel::app {

// The time passed in must come from the same clock as the stamped send time.
void LobbyLatency::OnReply(double now) {
  if (!stamped_) return;
  // Whole microseconds first, so that 0.2 s of clock noise is 200000 and not 199999.
  const double micros = std::round((now - sendTime_) * 1e6);
  // Dividing by 2000 halves the trip and converts to milliseconds in one step: 0.0999 s is 99900
  // microseconds, which gives 49.95 and is cut to 49.
  SetLatency(static_cast<int>(micros / 2000.0));
}

void LatencyHandlers::OnLobbyMessage(int tag, net::TaggedMessage& message) {
  if (tag == net::LobbyConnectionManager::KeepAliveTag) {
    if (dynamic_cast<net::Lobby101Response*>(&message)) {
      LobbyLatency::GetInstance().OnReply(net::LobbyConnectionManager::Now());
    }
    return;
  }
  // The set listens to two tags, so whatever passes the branch above is tag 305.
  auto* hint = dynamic_cast<net::Lobby305Request*>(&message);
  if (!hint) {
    Log::Error("Tag 305 carried a " + net::LobbyMessageFactory::NameOf(message) + ", not a Lobby305Request");
    return;
  }
  const auto* record = session::SessionRecordCache::GetInstance().Lookup(hint->GetField0());
  if (!record) {
    Log::Error("No session record " + std::to_string(hint->GetField0()) + " for the record hint");
    return;
  }
  ui::HintCenter::Show(LobbyLatency::kRecordHint, std::nullopt, ui::HintCenter::kNoDuration, false,
                       {std::to_string(record->displayValue)});
}

}  // namespace kestrel::app
