#pragma once
// Copy an animatable alpha or colour onto the graphic of the same object
// (an image first, else a label), so that animation curves can drive it.

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

class GraphicAlphaDriver final : public engine::Behaviour {
 public:
  static constexpr float kEpsilon = 1e-5f;
  float alpha = 1.0f;  ///< driven
  float appliedAlpha() const { return applied_; }
  engine::Ref<engine::Graphic> graphic() const { return graphic_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new GraphicAlphaDriver(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override { graphic_ = map.Remap(graphic_); }

 protected:
  void Awake() override;
  /// Forces the next update to write the driven alpha.
  void OnEnable() override;
  void Update() override;

 private:
  engine::Ref<engine::Graphic> graphic_;
  float applied_ = 1.0f;
};

class GraphicColorDriver final : public engine::Behaviour {
 public:
  engine::Color color = engine::Color::white();  ///< driven
  engine::Ref<engine::Graphic> graphic() const { return graphic_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new GraphicColorDriver(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override { graphic_ = map.Remap(graphic_); }

 protected:
  void Awake() override;
  void Update() override { Apply(); }
  void LateUpdate() override { Apply(); }

 private:
  void Apply();
  engine::Ref<engine::Graphic> graphic_;
};

}  // namespace kestrel::ui
