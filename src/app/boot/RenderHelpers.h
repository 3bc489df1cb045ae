#pragma once
// Render-side helpers that interface and battle objects carry: one shared
// material laid over every graphic below an object, a driver that writes an
// animated float into the renderer's own material, and a fade that makes a set
// of renderers nearly transparent while the battle-wide toggle is on.
// Main thread only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

/// Fades renderers to a faint white while the battle manager's toggle is on.
class RendererFade {
 public:
  static constexpr std::string_view kColorProperty = "_Color";
  RendererFade();
  ~RendererFade() { Dispose(); }
  RendererFade(const RendererFade&) = delete;
  RendererFade& operator=(const RendererFade&) = delete;

  /// Keeps the renderers, follows the toggle and applies its current value.
  /// Outside a battle it logs an error and leaves them opaque.
  void Init(std::vector<engine::Ref<engine::Renderer>> renderers);
  /// Lays the faded (on) or opaque colour over every live renderer in order.
  void Apply(bool on);
  /// Forgets the renderers and stops following the toggle.
  void Dispose();

  engine::Color opaqueColor() const { return opaqueColor_; }
  engine::Color fadedColor() const { return fadedColor_; }

 private:
  std::vector<engine::Ref<engine::Renderer>> renderers_;
  engine::Color opaqueColor_;
  engine::Color fadedColor_;
  int token_ = 0;
  // The battle scope the subscription belongs to; a later scope is not ours to touch.
  uint64_t scope_ = 0;
};

}  // namespace kestrel::app
