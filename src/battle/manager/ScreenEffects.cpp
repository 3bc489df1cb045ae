/*
 * Animates one shader property per driver through a tick registered with the callback scheduler.
 * Starting a driver registers the tick and enables the effect component; each tick computes a
 * value from engine time and writes it, and the tick itself ends the run through Halt. A non-null
 * handle is the sole mark of a running driver, so a restart cancels the old tick before adding
 * another.
 */
#include "battle/manager/ScreenEffects.h"

#include <algorithm>

#include "core/Log.h"
#include "engine/Mathf.h"
#include "engine/Material.h"
#include "engine/Time.h"
#include "settings/BattleSettings.h"

namespace kestrel::battle {

ScreenEffectDriver::ScreenEffectDriver(engine::Ref<render::SharedMaterialRef> target, const std::string& property)
    : target_(std::move(target)), propertyId_(engine::Shader::PropertyToID(property)) {}

void ScreenEffectDriver::Cancel() {
  if (handle_) handle_->Dispose();
  handle_ = nullptr;
}

void ScreenEffectDriver::Write(float value) {
  if (render::SharedMaterialRef* t = target_.get()) t->SetFloat(propertyId_, value);
}

void ScreenEffectDriver::Switch(bool on, const char* who) {
  render::SharedMaterialRef* t = target_.get();
  if (!t) {
    Log::Error(std::string(who) + ": the effect component is gone; not switched " + (on ? "on" : "off"));
    return;
  }
  t->SetEnabled(on);
}

// Unlike Switch, this is silent when the component is gone, so a tick can finish after its target
// was destroyed.
void ScreenEffectDriver::Halt() {
  Write(0);
  if (render::SharedMaterialRef* t = target_.get()) t->SetEnabled(false);
  Cancel();
}

// ---- fader ----

void ScreenEffectFader::SetActive(bool on, Source source) {
  if (!on) {
    Cancel();
    tick_.reset();
    SetValue(0);
    Switch(false, "ScreenEffectFader");
    return;
  }
  // Checked before anything is cancelled, so a call without a source leaves a running fade going.
  if (!source) {
    Log::Error("ScreenEffectFader: switching on needs a value source");
    return;
  }
  if (IsRunning()) {
    Cancel();
    SetValue(0);
  }
  auto tick = std::make_shared<Tick>();
  tick->source = std::move(source);
  tick_ = tick;
  // The closure shares ownership of the tick, so GetValue sees each new value and Stop can reset
  // tick_ while the closure still holds it.
  Run([this, tick] {
    // With a source at 0 and 1/60 s frames, each step removes 8/60 of the value: 1, 0.867, 0.751
    // and so on. A source holding at 0.5 keeps the tick running.
    if (std::abs(tick->value) > kSettled) {
      const float target = tick->source();
      tick->value = engine::Mathf::Lerp(tick->value, target, engine::Time::deltaTime() * kRate);
      SetValue(tick->value);
    } else {
      Stop();
    }
  });
  Switch(true, "ScreenEffectFader");
}

void ScreenEffectFader::Stop() {
  Halt();
  tick_.reset();
}

// ---- pulse ----

void ScreenEffectPulse::Stop() { Halt(); }

void ScreenEffectPulse::Play() {
  const auto& windows = settings::BattleSettings::GetInstance().ScreenPulseWindows;
  if (windows.size() < 3) {
    Log::Error("ScreenEffectPulse: the pulse timing table has " + std::to_string(windows.size()) +
               " windows, fewer than 3; not played");
    return;
  }
  ++plays_;
  Tick tick;
  for (int i = 0; i < 3; ++i) tick.w[i] = {windows[static_cast<size_t>(i)].Lead, windows[static_cast<size_t>(i)].Length};
  float at = engine::Time::time();
  // Each lead counts from the end of the previous window. Starting at 10 with no leads and lengths
  // 0.2, 0.3 and 0.1, the bounds are 10, 10.2, 10.2, 10.5, 10.5, 10.6.
  for (int i = 0; i < 3; ++i) {
    tick.t[2 * i] = at + tick.w[i].lead;
    tick.t[2 * i + 1] = tick.t[2 * i] + tick.w[i].length;
    at = tick.t[2 * i + 1];
  }
  tick.start = 0;
  if (IsRunning()) {
    // Cancel rather than Stop, which would also write 0 and disable the component in mid-pulse.
    Cancel();
    tick.start = value_;
  }
  Enable();
  Run([this, tick] { Step(tick); });
}

void ScreenEffectPulse::Step(const Tick& k) {
  const float now = engine::Time::time();
  // The half-open test never admits a zero-length window, so the division cannot be by zero.
  // Resuming from 0.4, halfway through gives 0.4 + 0.5 * 0.6 = 0.7.
  if (k.t[0] <= now && now < k.t[1]) {
    SetValue(k.start + (now - k.t[0]) / k.w[0].length * (1 - k.start));
  } else if (k.t[2] <= now && now < k.t[3]) {
    SetValue(1 - std::clamp((now - k.t[2]) / k.w[1].length, 0.0f, 1.0f));
  } else if (k.t[4] <= now && now < k.t[5]) {
    SetValue(0);
  } else {
    Stop();
  }
}

}  // namespace kestrel::battle
