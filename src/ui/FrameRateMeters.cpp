/*
 * Counts frames against the real-time clock and shows the resulting rate. For the console meters,
 * Start finds the text and hooks up the click, OnEnable opens a fresh window, and Update writes
 * the text when a window ends. The stand-alone meter computes its rate in Update and draws the
 * latest one in OnGUI.
 */
#include "ui/FrameRateMeters.h"

#include <cstdio>

#include "core/LogConsole.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "engine/Text.h"
#include "engine/Time.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

namespace {

void OnClick(engine::Behaviour& b, int mode) {
  if (engine::Ref<engine::Button> button = b.gameObject()->GetComponent<engine::Button>()) {
    button->onClick.AddListener([mode] { LogConsole::SetMode(mode); });
  }
}

engine::Ref<engine::Text> ChildText(engine::Behaviour& b) {
  engine::Ref<engine::Transform> child = b.transform()->Find(ConsoleFpsText::kTextPath);
  return child ? child->gameObject()->GetComponent<engine::Text>() : nullptr;
}

}  // namespace

void ConsoleFpsSampler::Restart() {
  frames = 0;
  windowStart = engine::Time::realtimeSinceStartup();
}

// Call once per frame, as each call counts one. The division comes after the window test, so
// elapsed is at least 0.5: 31 frames in 0.52 s give 59.6, stored as 59.
bool ConsoleFpsSampler::Sample() {
  const float elapsed = engine::Time::realtimeSinceStartup() - windowStart;
  ++frames;
  if (elapsed < kWindow) return false;
  rate = static_cast<int>(static_cast<float>(frames) / elapsed);
  frames = 0;
  windowStart = engine::Time::realtimeSinceStartup();
  return true;
}

void ConsoleFpsText::Start() {
  text_ = ChildText(*this);
  OnClick(*this, 1);
}

void ConsoleFpsText::Update() {
  // The mode test comes first, so Sample is not reached and no frame is counted in another mode.
  if (!LogConsole::IsExpanded() || !sampler_.Sample()) return;
  if (text_) text_->SetText(engine::FormatText(ConsoleFpsSampler::kFormat, sampler_.rate));
}

void ConsoleFpsBadge::Start() {
  background_ = gameObject()->GetComponent<engine::Graphic>();
  text_ = ChildText(*this);
  OnClick(*this, 2);
}

void ConsoleFpsBadge::Update() {
  if (!LogConsole::IsCompact() || !sampler_.Sample()) return;
  if (text_) text_->SetText(engine::FormatText(ConsoleFpsSampler::kFormat, sampler_.rate));
  if (background_) {
    const engine::Color c = LogConsole::BadgeColor();
    // Multiplied per channel: with the default tint, an opaque badge colour is drawn at alpha 0.2.
    background_->SetColor({c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a});
  }
}

void FpsMeter::Start() {
  windowStart_ = engine::Time::realtimeSinceStartupAsDouble();
  frames_ = 0;
  style_.normal.textColor = {0, 1, 0, 1};
  style_.fontSize = 20;
}

void FpsMeter::Update() {
  ++frames_;
  const double now = engine::Time::realtimeSinceStartupAsDouble();
  if (windowStart_ + interval < now) {
    // Divides by the time really passed, not by the interval: 30 frames over 0.6 s give 50.
    rate_ = static_cast<float>(frames_ / (now - windowStart_));
    frames_ = 0;
    windowStart_ = now;
  }
}

void FpsMeter::OnGUI() {
  char number[32];
  std::snprintf(number, sizeof number, "%.2f", rate_);
  // The default offset of 100 is half the label's width of 200, which centres the box: on a 1920
  // wide screen it runs from 860 to 1060.
  engine::ImmediateGui::Label({static_cast<float>(engine::Screen::width()) * 0.5f - offset.x, offset.y, 200, 150},
                              std::string(kPrefix) + number, style_);
}

}  // namespace kestrel::ui
