/*
 * Keeps the session's flags and passes a change to true on to the game flow through two hooks. The
 * hooks are shared statics outside the instance, so Reset leaves them installed and calls neither.
 */
#include "session/SessionRecordManager.h"

#include <utility>

namespace kestrel::session {

namespace {
struct FlowHooks {
  std::function<void()> stopConnection;
  std::function<void()> resetReconnectCount;
};
FlowHooks& Hooks() {
  static FlowHooks hooks;
  return hooks;
}
}  // namespace

void SessionRecordManager::SetFlowHooks(std::function<void()> stopConnection,
                                        std::function<void()> resetReconnectCount) {
  Hooks() = {std::move(stopConnection), std::move(resetReconnectCount)};
}

void SessionRecordManager::SetClosed(bool closed) {
  // Stored before the hook runs, so a hook that asks IsClosed already gets true. Setting true
  // again calls the hook again.
  closed_ = closed;
  if (closed && Hooks().stopConnection) Hooks().stopConnection();
}

void SessionRecordManager::SetShowReconnect(bool show) {
  showReconnect_ = show;
  if (show && Hooks().resetReconnectCount) Hooks().resetReconnectCount();
}

void SessionRecordManager::Reset() {
  state_ = 0;
  closed_ = false;
  showReconnect_ = false;
}

}  // namespace kestrel::session
