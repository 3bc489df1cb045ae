#pragma once
// Small interface helpers shared by panels and widgets.

#include <functional>
#include <optional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

class UIHelper {
 public:
  /// Character sprites (portraits) are this folder followed by the row's icon name.
  static constexpr const char* kCharacterSpriteFolder = "ui/character/icons/";
  static constexpr const char* kNoCharacter = "no character row for id ";

  /// Shows by scale (1, 1, 1) only when the x scale is 0.001 or less; hides with (0, 0, 0).
  /// A missing transform is ignored.
  static void SetShownByScale(const engine::Ref<engine::Transform>& t, bool show);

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

}  // namespace kestrel::ui
