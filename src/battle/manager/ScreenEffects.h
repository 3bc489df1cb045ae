#pragma once
// Two drivers of one float property of a full-screen effect, each switching
// its effect component on while it runs: the fader follows a value its user
// supplies, smoothing toward it at a rate of 8 per second and switching off
// once the value has settled at zero; the pulse plays the battle settings'
// envelope (a ramp up, a ramp down, a hold at zero). Both tick through the
// callback scheduler. A destroyed effect component is logged and not
// switched; the ticks still run to their end. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "core/CallbackScheduler.h"
#include "render/SharedMaterialRef.h"

namespace kestrel::battle {

/// What both drivers share: the effect component, its property and the running tick's handle.
class ScreenEffectDriver {
 public:
  ScreenEffectDriver(const ScreenEffectDriver&) = delete;
  ScreenEffectDriver& operator=(const ScreenEffectDriver&) = delete;
  bool IsRunning() const { return handle_ != nullptr; }
  int GetPropertyId() const { return propertyId_; }

 protected:
  ScreenEffectDriver(engine::Ref<render::SharedMaterialRef> target, const std::string& property);
  ~ScreenEffectDriver() { Cancel(); }
  /// Writes the property when the component lives.
  void Write(float value);
  /// Switches the component; a destroyed one is logged.
  void Switch(bool on, const char* who);
  /// Writes 0, disables a live component and drops the tick.
  void Halt();
  void Run(ActionHandle::Action tick) { handle_ = &CallbackScheduler::GetInstance().Add(std::move(tick)); }
  void Cancel();

 private:
  ActionHandle* handle_ = nullptr;
  engine::Ref<render::SharedMaterialRef> target_;
  int propertyId_;
};

class ScreenEffectFader final : public ScreenEffectDriver {
 public:
  using Source = std::function<float()>;
  static constexpr float kRate = 8.0f;
  static constexpr float kSettled = 0.0001f;

  ScreenEffectFader(engine::Ref<render::SharedMaterialRef> target, const std::string& property)
      : ScreenEffectDriver(std::move(target), property) {}

  /// On starts again from 1 toward the source's values; on without a source is logged and changes nothing.
  void SetActive(bool on, Source source);
  void Reset() { SetValue(0); }
  void SetValue(float value) { Write(value); }
  void Stop();
  /// The running tick's value (0 while idle).
  float GetValue() const { return tick_ ? tick_->value : 0.0f; }

 private:
  struct Tick {
    float value = 1.0f;
    Source source;
  };

  std::shared_ptr<Tick> tick_;
};

class ScreenEffectPulse final : public ScreenEffectDriver {
 public:
  ScreenEffectPulse(engine::Ref<render::SharedMaterialRef> target, const std::string& property)
      : ScreenEffectDriver(std::move(target), property) {}

  /// Starts the envelope now; a running pulse continues from the value it reached.
  /// A timing table of fewer than three windows is logged and nothing switches.
  void Play();
  void SetValue(float value) {
    value_ = value;
    Write(value);
  }
  void Enable() { Switch(true, "ScreenEffectPulse"); }
  void Stop();
  float GetValue() const { return value_; }
  int GetPlays() const { return plays_; }

 private:
  struct Window {
    float lead = 0, length = 0;
  };
  struct Tick {
    float t[6] = {};
    float start = 0;
    Window w[3];
  };
  void Step(const Tick& tick);

  float value_ = 0;
  int plays_ = 0;
};

}  // namespace kestrel::battle
