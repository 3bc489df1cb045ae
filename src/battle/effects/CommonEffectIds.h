#pragma once
// Effect config ids that several battle routines use and that the battle's
// material and renderer preparation loads ahead: the renderer effect, the
// impact effect and the character effect, in that order.

namespace kestrel::battle {

struct CommonEffectIds {
  /// A timed effect of the character presentation.
  static constexpr int CharacterEffect = 13;
  /// Shown where a battle ray hits a surface with a given tag.
  static constexpr int ImpactEffect = 46;
  /// Of the procedural mesh renderers.
  static constexpr int RendererEffect = 1098;
};

}  // namespace kestrel::battle
