#pragma once
// Small interface helpers shared by panels and widgets.

#include <functional>
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Geometry.h"
#include "engine/Transform.h"
#include "engine/Vector.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

class UIHelper {
 public:
  /// Character sprites (portraits) are this folder followed by the row's icon name.
  static constexpr const char* kCharacterSpriteFolder = "ui/character/icons/";
  static constexpr const char* kNoCharacter = "no character row for id ";

  /// Shows by scale (1, 1, 1) only when the x scale is 0.001 or less; hides with (0, 0, 0).
  /// A missing transform is ignored.
  static void SetShownByScale(const engine::Ref<engine::Transform>& t, bool show);

  /// Scale (1, 1, 1) or (0, 0, 0) whatever it was; a missing transform is ignored.
  static void SetScaleVisible(const engine::Ref<engine::Transform>& t, bool show);
  /// The scale is not (0, 0, 0) (engine vector equality); false for a missing transform.
  static bool IsShownByScale(const engine::Ref<engine::Transform>& t);
  /// Identity rotation, position 0, scale 1, stretched anchors, anchored
  /// position 0, centred pivot; the size delta stays.
  static void ResetRectTransform(const engine::Ref<engine::RectTransform>& rect);
  /// (w/2 - margin, h/2 - margin, w - margin, h - margin) of the rect; its
  /// first two values are the half-sizes of the area markers may stand in.
  static engine::Rect GetInsetRect(const engine::Ref<engine::RectTransform>& rect, float margin);
  /// The point moved along the ray from the centre onto the border of the
  /// area of half-sizes (hw, hh); z is 0. The centre, which has no ray, goes
  /// to the middle of the top edge.
  static engine::Vector3 ClampToRectEdge(engine::Vector2 point, engine::Vector2 halfSize);

  /// A marker at the screen point of a world point: hidden by scale while the
  /// point is out of the camera's view, else shown and placed in its parent's
  /// space. Nothing without a camera or a marker.
  static void PlaceAtWorldPoint(const engine::Ref<engine::Camera>& camera, const engine::Ref<engine::Transform>& marker,
                                engine::Vector3 world);
  /// Keeps a marker on screen: a point behind the camera or outside the
  /// half-sizes `bounds` goes onto the border with the arrow shown and turned
  /// towards it; one on screen is scaled by distance (1 below 5 units, down to
  /// 0.8 at 25) with the arrow hidden. Writes whether it is off screen and its
  /// distance from the camera. Needs a camera and a marker with a parent
  /// (otherwise nothing, both outputs false and 0).
  static void PlaceWorldMarker(const engine::Ref<engine::Camera>& camera, engine::Vector3 world,
                               const engine::Ref<engine::Transform>& marker, engine::Vector2 bounds,
                               const engine::Ref<engine::Transform>& arrow, bool* offScreen, float* distance);

  /// When the enabled state differs from `on`: sets it and shows (scale 1, 1, 1)
  /// or hides (0, 0, 0) the transform. Nothing when it already matches or the
  /// behaviour is missing.
  static void SetEnabledAndShown(const engine::Ref<engine::Behaviour>& behaviour, bool on);
  template <class T>
  static void SetEnabledAndShown(const engine::Ref<T>& behaviour, bool on) {
    SetEnabledAndShown(engine::Ref<engine::Behaviour>(behaviour.get()), on);
  }

  /// Activates the object for `duration` seconds of game time (negative: 0),
  /// then deactivates it, or hands it to `elapsed` when one is given. Again
  /// while running restarts the time and replaces the callback.
  static void ShowTimed(const engine::Ref<engine::GameObject>& object,
                        std::function<void(const engine::Ref<engine::GameObject>&)> elapsed, float duration);
  /// The character's sprite name; nothing (with an error) for an id without a row.
  static std::optional<std::string> GetCharacterSpriteName(int characterId);
  /// Sets the icon id of the ConfigIcon on the component's object, adding one when missing.
  static void SetConfigIcon(const engine::Ref<engine::Component>& component, int iconId);

  /// Stops the object's timed showing; the object stays as it is.
  static void CancelTimed(const engine::Ref<engine::GameObject>& object);
};

struct LocalizedTextUtil {
  /// Sets the text id of the LocalizedText on the component's object, adding one when missing.
  static void SetTextId(const engine::Ref<engine::Component>& component, int textId);
};

}  // namespace kestrel::ui
