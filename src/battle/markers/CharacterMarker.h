#pragma once
// A screen marker over a shown object: its tint, icon or portrait, fill and
// label follow the target each frame; a target not shown hides the widget and
// changes nothing else; for a player not on team 1 an unidentified target shows
// only a fixed alternative label. Texts are set only when they change. Main
// thread only.

#include <optional>
#include <string>

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Vector.h"

namespace kestrel::engine {
class Image;
class RectTransform;
class Text;
}  // namespace kestrel::engine

namespace kestrel::battle {

/// What a marked object tells its marker.
class ICharacterMarkerTarget {
 public:
  virtual ~ICharacterMarkerTarget() = default;
  virtual float GetFill() const = 0;
  virtual bool IsShown() const = 0;
  /// Null: an empty label.
  virtual std::optional<std::string> GetLabel() const = 0;
  virtual engine::Color GetLabelColor() const = 0;
  virtual std::string GetIconName() const = 0;
  virtual bool IsIdentified() const = 0;
  virtual engine::Color GetTint() const = 0;
};

/// The marker's size and place (defaults of the battle's marker data).
struct CharacterMarkerSettings {
  float scale = 1.0f;
  float margin = 10.0f;
  engine::Vector3 offset{0, 0, 0};
  std::string unidentifiedText = "?";
  static CharacterMarkerSettings& Get();
};

class CharacterMarker {
 public:
  static constexpr const char* kTintPath = "Tint";
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kPortraitTextPath = "Portrait/Text";
  static constexpr const char* kFillPath = "Fill";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kAltLabelPath = "AltLabel";
  static constexpr const char* kSecondTintPath = "Tint2";

  CharacterMarker(ICharacterMarkerTarget* target, engine::Ref<engine::GameObject> root);
  void Setup();
  void Update();
  void Destroy();

  engine::Ref<engine::GameObject> GetRoot() const { return root_; }
  const engine::Rect& GetRect() const { return rect_; }

 private:
  ICharacterMarkerTarget* target_;
  engine::Ref<engine::GameObject> root_;
  engine::Ref<engine::RectTransform> rectTransform_;
  engine::Ref<engine::Image> tint_;
  engine::Ref<engine::GameObject> portrait_;
  engine::Ref<engine::Text> portraitText_;
  engine::Ref<engine::Image> fill_;
  engine::Ref<engine::Text> label_;
  std::string lastLabel_;
  engine::Ref<engine::Text> altLabel_;
  std::string lastAltLabel_;
  engine::Ref<engine::Image> secondTint_;
  engine::Rect rect_;
};

}  // namespace kestrel::battle
