#pragma once
// Interface texts that follow the server clock: the time left until a
// deadline (whole days, or hours, minutes and seconds until the next 04:00
// local time) and the current calendar week (Monday to Sunday).

#include <cstdint>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kestrel::app {

class CountdownText final : public engine::Behaviour {
 public:
  static constexpr const char* kDayFormat = "{0}d";
  static constexpr const char* kSeparator = ":";
  static constexpr const char* kDigitPrefix = "0";

  engine::Ref<engine::Text> Label;
  int64_t LastShownTime = 0;
  int32_t TextId = 301603;
  /// 0: until the next 04:00 local time; 1: whole days until the deadline.
  int32_t Mode = 0;
  int64_t EndTime = 0;

  void SetEndTime(int64_t seconds) { EndTime = seconds; }
  /// Sets the end time of the CountdownText on the component's object; adds none.
  static void SetEndTimeOn(const engine::Ref<engine::Component>& component, int64_t seconds);
  /// One refresh (what Update does each frame).
  void Refresh();

 protected:
  void Awake() override { Label = gameObject()->GetComponent<engine::Text>(); }
  void Update() override { Refresh(); }
};

class WeekRangeText final : public engine::Behaviour {
 public:
  static constexpr const char* kDateFormat = "yyyy.MM.dd";
  static constexpr const char* kSeparator = " - ";

  engine::Ref<engine::Text> Label;
  /// The week of the server clock's local date, Monday to Sunday.
  static std::string WeekText();

 protected:
  void Awake() override { Label = gameObject()->GetComponent<engine::Text>(); }
  void Start() override {
    if (Label) Label->SetText(WeekText());
  }
};

}  // namespace kestrel::app
