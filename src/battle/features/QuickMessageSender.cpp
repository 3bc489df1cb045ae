/*
 * Gates sends with a countdown: Send starts it after the send hook reports success, and Update
 * runs it down to zero. The hooks sit in one static that instances share, so SetHooks replaces
 * both at once.
 */
#include "battle/features/QuickMessageSender.h"

#include <algorithm>
#include <cmath>

#include "core/Log.h"
#include "engine/Time.h"

namespace kestrel::settings {

namespace {
QuickMessageSender::Hooks& Installed() {
  static QuickMessageSender::Hooks hooks;
  return hooks;
}
}  // namespace

void QuickMessageSender::SetHooks(Hooks hooks) { Installed() = std::move(hooks); }

bool QuickMessageSender::IsReady() const { return std::fabs(remaining_) < 0.001f; }

bool QuickMessageSender::Send(int textId) {
  if (!IsReady()) {
    // With 0.02 s left the tip still gets 0.1.
    if (Installed().tip) Installed().tip(std::max(remaining_, kShortestTip));
    return false;
  }
  if (!Installed().send) {
    Log::Error("quick message: no battle request sender; message " + std::to_string(textId) + " not sent");
    return false;
  }
  if (!Installed().send(textId)) {
    Log::Error("quick message: message " + std::to_string(textId) + " could not be sent");
    return false;
  }
  // Reached only on success, so a failed send may be repeated at once.
  remaining_ = coolDown;
  return true;
}

void QuickMessageSender::Update() { remaining_ = std::max(0.0f, remaining_ - engine::Time::deltaTime()); }

}  // namespace kestrel::settings
