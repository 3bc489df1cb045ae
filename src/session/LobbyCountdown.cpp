/*
 * Stores the countdown as an end time on the real-time clock, so the seconds left are worked out
 * on demand and nothing has to tick. The text component polls them every frame and sets its text
 * only when the whole second changes.
 */
#include "session/LobbyCountdown.h"

#include <algorithm>

#include "core/NumericCast.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace kestrel::session {

void LobbyCountdownData::SetRemaining(float seconds) {
  end_ = seconds > 0 ? engine::Time::realtimeSinceStartupAsDouble() + seconds : 0;
}

float LobbyCountdownData::GetRemainingSeconds() const {
  if (end_ <= 0) return 0;
  return static_cast<float>(std::max(0.0, end_ - engine::Time::realtimeSinceStartupAsDouble()));
}

void CountdownText::Awake() { text_ = gameObject()->GetComponent<engine::Text>(); }

namespace {
std::string Padded(int value) { return (value <= 9 ? std::string(CountdownText::kFill) : std::string()) + std::to_string(value); }
}  // namespace

void CountdownText::Update() {
  const int s = SaturatingInt<int>(LobbyCountdownData::GetInstance().GetRemainingSeconds());
  if (s <= 0) Clear();
  if (s == lastShown_) return;
  lastShown_ = s;
  // Minutes do not roll into hours: 125 gives 02:05 and 3600 gives 60:00.
  const int minutes = s / 60;
  const int seconds = s - 60 * minutes;
  if (text_) text_->SetText(Padded(minutes) + kSeparator + Padded(seconds));
}

void CountdownText::Clear() {
  if (text_ && !text_->text().empty()) text_->SetText("");
}

}  // namespace kestrel::session
