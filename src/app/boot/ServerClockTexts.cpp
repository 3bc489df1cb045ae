#include "app/boot/ServerClockTexts.h"

#include "engine/DateTime.h"
#include "engine/Text.h"
#include "session/ServerTime.h"
#include "ui/LanguageManager.h"

namespace kestrel::app {

namespace {

std::string TwoDigits(int value) {
  return (value <= 9 ? std::string(CountdownText::kDigitPrefix) : std::string()) + std::to_string(value);
}

}  // namespace

void CountdownText::SetEndTimeOn(const engine::Ref<engine::Component>& component, int64_t seconds) {
  if (!component) return;
  if (engine::Ref<CountdownText> text = component->gameObject()->GetComponent<CountdownText>()) text->EndTime = seconds;
}

void CountdownText::Refresh() {
  const session::ServerTime& clock = session::ServerTime::GetInstance();
  const int64_t now = clock.GetTimestamp();
  if (now <= 0 || EndTime <= 0 || EndTime < now) {
    if (Label && !Label->text().empty()) Label->SetText(std::string());
    return;
  }
  if (now == LastShownTime) return;
  LastShownTime = now;
  std::string time;
  if (Mode == 1) {
    time = engine::FormatText(kDayFormat, (EndTime - now) / 86400);
  } else if (Mode == 0) {
    const engine::DateTime local = clock.ToLocalDateTime();
    const int hour = local.Hour();
    const int hours = hour <= 3 ? 3 - hour : 27 - hour;
    time = std::to_string(hours) + kSeparator + TwoDigits(59 - local.Minute()) + kSeparator +
           TwoDigits(59 - local.Second());
  } else {
    return;
  }
  const std::string shown = TextId != 0 ? engine::FormatText(ui::Lang::Get(TextId), time) : time;
  if (Label) Label->SetText(shown);
}

std::string WeekRangeText::WeekText() {
  const engine::DateTime today = session::ServerTime::GetInstance().ToLocalDateTime().Date();
  const int dayOfWeek = static_cast<int>(today.DayOfWeek());  // Sunday is 0
  const engine::DateTime monday = today.AddDays(-((dayOfWeek + 6) % 7));
  const engine::DateTime sunday = monday.AddDays(6);
  return monday.ToString(kDateFormat) + kSeparator + sunday.ToString(kDateFormat);
}

}  // namespace kestrel::app
