#pragma once
// Makes a character's skinned renderers impossible to cull for the length of
// one off-screen render (a still frame taken from a camera at the character)
// and puts their bounds back afterwards.

#include <vector>

#include "engine/Geometry.h"
#include "engine/Object.h"

namespace kestrel::engine {
class SkinnedMeshRenderer;
}
namespace kestrel::character {
class Character;
}

namespace kestrel::presentation {

class RendererBoundsWidener {
 public:
  /// A widened renderer and the local extents it had before.
  struct Record {
    engine::Ref<engine::SkinnedMeshRenderer> renderer;
    engine::Vector3 extents;
  };
  using RecordList = std::vector<Record>;

  /// Clears `records`, then widens the skinned renderers of the character's
  /// current full-body view and of its local view, recording each in order.
  /// Nothing when the current view is not the full-body one.
  static void Widen(character::Character& character, RecordList& records);
  /// Gives every recorded renderer its recorded extents back, keeping its
  /// centre. Walks the records last to first, so a renderer recorded twice
  /// ends with its first (real) extents.
  static void Restore(const RecordList* records);

  /// Installs the character's capture state: widening before a capture,
  /// restoring after it, with a pooled record list per character.
  static void InstallCaptureState();
};

}  // namespace kestrel::presentation
