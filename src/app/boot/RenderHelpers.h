#pragma once
// Render-side helpers that interface and battle objects carry: one shared
// material laid over every graphic below an object, a driver that writes an
// animated float into the renderer's own material (the renderer fade lives
// in battle, beside the toggle it follows).
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "battle/effects/RendererFade.h"
#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/Material.h"
#include "engine/Renderer.h"
#include "engine/ui/Graphic.h"

namespace kestrel::app {

/// Gives every graphic of its object and of its active descendants one shared material.
class ChildGraphicMaterial final : public engine::Behaviour {
 public:
  static constexpr std::string_view kSharedMaterialPath = "materials/ChildGraphic";
  static constexpr std::string_view kShaderName = "UI/ChildGraphic";

  /// One material for every instance: loaded through the resource manager
  /// while playing (made from the shader when that load gives nothing),
  /// otherwise made from the shader. Made again once destroyed.
  static engine::Ref<engine::Material> GetSharedMaterial();

  void MarkDirty();
  bool IsDirty() const { return dirty_ != 0; }
  const std::vector<engine::Ref<engine::Graphic>>& graphics() const { return graphics_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ChildGraphicMaterial(*this));
  }

 protected:
  void OnEnable() override { MarkDirty(); }
  void Start() override { MarkDirty(); }
  void LateUpdate() override;
  void OnDisable() override;

 private:
  void Collect(std::vector<engine::Ref<engine::Graphic>>& out) const;
  std::vector<engine::Ref<engine::Graphic>> graphics_;
  int dirty_ = 1;
};

/// Writes `value` into a float property of the renderer's own material each
/// frame, then falls back to the base value: an animation that drives `value`
/// overrides it one frame at a time.
class ShaderFloatDriver final : public engine::Behaviour {
 public:
  float baseValue = 0;
  float value = 0;
  std::string propertyName;

  engine::Ref<engine::Material> material() const { return material_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ShaderFloatDriver(*this));
  }

 protected:
  void Start() override;
  /// After animation has written `value` for the frame.
  void LateUpdate() override;

 private:
  engine::Ref<engine::Material> material_;
};

/// Moved beside the battle manager whose toggle it follows.
using RendererFade = battle::RendererFade;

}  // namespace kestrel::app
