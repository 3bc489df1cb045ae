#pragma once
// The tint of an effect's or object's renderers that follows the battle-wide
// toggle of the battle manager: a property block with one colour laid over
// every renderer, the faded colour while the toggle is on, the opaque one
// while it is off. Pooled by its users; Dispose makes it reusable. Main thread only.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Color.h"
#include "engine/Renderer.h"

namespace kestrel::battle {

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

}  // namespace kestrel::battle
