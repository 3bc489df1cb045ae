/*
 * Keeps the battle link's latency in one atomic and also writes it to the log file while that is
 * open.
 */
#include "session/BattleLinkTiming.h"

#include <string>

#include "core/LogFileSink.h"

namespace kestrel::session {

void BattleLinkTiming::SetLatency(int milliseconds) {
  latency_.store(milliseconds, std::memory_order_relaxed);
  if (LogFileSink::IsOpen()) LogFileSink::WriteLine("battle latency " + std::to_string(milliseconds) + " ms");
}

}  // namespace kestrel::session
