#pragma once
// The weapon slot buttons of the battle controls: a widget over one child of
// the prefab (its icon and highlight), and the controller that shows it for
// one of the local agent's item controllers, highlights it when its slot
// number is the highlighted one and raises SlotTapped on a click. Main thread only.

#include <optional>

#include "core/Handler.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/PointerEventListener.h"

namespace kestrel::character {
class EquipmentController;
}

namespace kestrel::ui {

class WeaponSlotWidget {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kHighlightPath = "Highlight";

  /// Touches on the slot are also handed to `relay` (the touch pad's object).
  void Bind(const engine::Ref<engine::Transform>& child, const engine::Ref<engine::GameObject>& relay);
  void SetShown(bool shown);
  void SetHighlighted(bool on);
  /// The icon shows while the slot has an item controller.
  void SetFilled(bool filled);

  engine::Ref<engine::RectTransform> root() const { return root_; }
  engine::Ref<PointerEventListener> listener() const { return listener_; }
  engine::Ref<engine::Image> icon() const { return icon_; }
  engine::Ref<engine::Transform> highlight() const { return highlight_; }

 private:
  engine::Ref<engine::RectTransform> root_;
  engine::Ref<PointerEventListener> listener_;
  engine::Ref<engine::Image> icon_;
  engine::Ref<engine::Transform> highlight_;
};

class WeaponSlotController {
 public:
  /// The slot number the view highlights; it sets it before updating the controllers.
  static int highlightedSlot;

  WeaponSlotController() = default;
  ~WeaponSlotController();
  WeaponSlotController(const WeaponSlotController&) = delete;
  WeaponSlotController& operator=(const WeaponSlotController&) = delete;

  void Init(WeaponSlotWidget* widget, character::EquipmentController* controller, std::optional<int> slotNumber);
  /// Raised on a click of the slot.
  Handler<> SlotTapped;
  bool IsActive() const { return active_; }
  /// Inactive slots are hidden.
  void SetActive(bool on);
  character::EquipmentController* GetSlotController() const { return controller_; }
  void SetSlotController(character::EquipmentController* controller) { controller_ = controller; }
  std::optional<int> GetSlotNumber() const { return slotNumber_; }
  /// Per refresh: the icon by the controller, the highlight by the slot number.
  void Update();

 private:
  WeaponSlotWidget* widget_ = nullptr;
  character::EquipmentController* controller_ = nullptr;
  std::optional<int> slotNumber_;
  bool active_ = true;
  int clickToken_ = 0;
};

}  // namespace kestrel::ui
