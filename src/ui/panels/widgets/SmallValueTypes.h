#pragma once
// Small pieces beside the battle map: a 2D box, a hidden label panel with an
// angle normaliser, and a printer of alert-kind names to the engine log.

#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Vector.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

struct Box2 {
  float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;

  Box2() = default;
  Box2(float minX, float minY, float maxX, float maxY) : MinX(minX), MinY(minY), MaxX(maxX), MaxY(maxY) {}

  engine::Vector2 GetCenter() const { return {(MinX + MaxX) / 2, (MinY + MaxY) / 2}; }
  engine::Vector2 GetSize() const { return {MaxX - MinX, MaxY - MinY}; }
  /// The other box lies inside this one, edges included.
  bool Contains(const Box2& other) const {
    return MinX <= other.MinX && MinY <= other.MinY && MaxX >= other.MaxX && MaxY >= other.MaxY;
  }
};

/// A label panel: a frame, the text, a pointer and an anchor, bound by
/// name below the root; the root starts deactivated.
class LabelPanel {
 public:
  static constexpr const char* kFrame = "Frame";
  static constexpr const char* kText = "Text";
  static constexpr const char* kPointer = "Pointer";
  static constexpr const char* kAnchor = "Anchor";

  /// Raises the binding error when a child is missing.
  explicit LabelPanel(const engine::Ref<engine::Transform>& root);

  /// A negative angle gets one turn added (only one: -400 gives -40); above
  /// 360 it is wrapped into [0, 360); 0 to 360 stay.
  static void NormalizeAngle(float& angle);

  engine::Ref<engine::GameObject> gameObject;
  engine::Ref<engine::RectTransform> frame;
  engine::Ref<engine::Text> text;
  engine::Ref<engine::RectTransform> pointer;
  engine::Ref<engine::RectTransform> anchor;
};

class EnumLogger final : public engine::Behaviour {
 public:
  /// Writes the alert kind's name ("Confirm", "Alert", "Timed"; another
  /// value its number) to the engine log.
  static void Print(int value);
  /// The name Print writes.
  static std::string NameOf(int value);
};

}  // namespace kestrel::ui
