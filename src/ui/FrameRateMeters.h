#pragma once
// Frame-rate meters: one for each visible mode of the log console (counting
// only while the console is in its mode, a click switching it to the other
// mode; the compact one tints its background with the console's status
// colour), and a stand-alone meter drawn in the immediate-mode pass at the
// top centre of the screen. All sample over windows of at least half a
// second of real time. Main thread only.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ImmediateGui.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

/// Windows of at least half a second; the rate is frames over the window, cut to an int.
struct ConsoleFpsSampler {
  static constexpr float kWindow = 0.5f;
  static constexpr const char* kFormat = "{0} FPS";
  int rate = 0;
  float windowStart = 0;
  int frames = 0;
  void Restart();
  /// True when a window ended (the rate is new).
  bool Sample();
};

class ConsoleFpsText final : public engine::Behaviour {
 public:
  static constexpr const char* kTextPath = "Text";
  void Start() override;
  void OnEnable() override { sampler_.Restart(); }
  void Update() override;
  int rate() const { return sampler_.rate; }
  const engine::Ref<engine::Text>& text() const { return text_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ConsoleFpsText(*this));
  }

 private:
  engine::Ref<engine::Text> text_;
  ConsoleFpsSampler sampler_;
};

class ConsoleFpsBadge final : public engine::Behaviour {
 public:
  void Start() override;
  void OnEnable() override { sampler_.Restart(); }
  void Update() override;
  int rate() const { return sampler_.rate; }
  const engine::Ref<engine::Text>& text() const { return text_; }
  const engine::Ref<engine::Graphic>& background() const { return background_; }
  engine::Color tint{1, 1, 1, 0.2f};
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ConsoleFpsBadge(*this));
  }

 private:
  engine::Ref<engine::Graphic> background_;
  engine::Ref<engine::Text> text_;
  ConsoleFpsSampler sampler_;
};

class FpsMeter final : public engine::Behaviour, public engine::IGuiDrawer {
 public:
  static constexpr const char* kPrefix = "FPS: ";
  float interval = 0.5f;
  engine::Vector2 offset{100, 10};

  void Start() override;
  void OnEnable() override { engine::ImmediateGui::Register(this); }
  void OnDisable() override { engine::ImmediateGui::Unregister(this); }
  void OnDestroy() override { engine::ImmediateGui::Unregister(this); }
  void Update() override;
  void OnGUI() override;
  float rate() const { return rate_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new FpsMeter(*this));
  }

 private:
  double windowStart_ = 0;
  int frames_ = 0;
  float rate_ = 0;
  engine::GUIStyle style_;
};

}  // namespace kestrel::ui
