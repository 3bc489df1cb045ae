#pragma once
// Masks and the graphics they clip. A maskable graphic under a live mask takes
// no pointer hit outside the mask's rectangle, as it would show nothing there;
// `maskable` off lets a graphic ignore every mask. Nothing is drawn headless.

#include <memory>

#include "engine/Behaviour.h"
#include "engine/Vector.h"
#include "engine/ui/Graphic.h"

namespace kestrel::engine {

class MaskableGraphic : public Graphic {
 public:
  bool maskable = true;
  /// Whether a live mask at or above it, within its canvas, leaves `point`
  /// (world units) outside its rectangle; a mask never clips the graphic it
  /// takes its own shape from.
  bool IsClippedAt(Vector2 point) const;

 protected:
  MaskableGraphic() = default;
  MaskableGraphic(const MaskableGraphic&) = default;
};

/// Clips the maskable graphics of its object and its descendants to its
/// rectangle, without a graphic of its own.
class RectMask2D final : public Behaviour {
 public:
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new RectMask2D(*this)); }
};

/// Clips the maskable graphics below its object to its rectangle, in the shape
/// of the graphic on its own object: without one it masks nothing.
class Mask final : public Behaviour {
 public:
  /// Whether the mask's own graphic is shown as well.
  bool showMaskGraphic = true;
  /// Enabled and with a live graphic on its object.
  bool MaskEnabled() const;
  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Mask(*this)); }
};

}  // namespace kestrel::engine
