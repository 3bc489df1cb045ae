#pragma once
// A full-screen touch panel of a scene: the drag movement of the pointer that
// pressed it during the current frame (zero while not dragging), whether it
// is pressed, a tap event with the tap's pointer data, and a button whose
// click raises the panel's button event. One per scene, reached as a
// component singleton. It takes the button's clicks while enabled.
// Main thread only.

#include <memory>
#include <optional>

#include "core/GameObjectSingleton.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::ui {

class DragInputPanel final : public engine::MaskableGraphic,
                             public engine::IPointerDownHandler,
                             public engine::IPointerUpHandler,
                             public engine::IDragHandler,
                             public engine::IPointerClickHandler,
                             public ComponentSingleton<DragInputPanel> {
 public:
  engine::Ref<engine::Button> button;
  engine::UiEvent<const engine::PointerEventData&> tapped;
  engine::UiEvent<> buttonClicked;

  /// This frame's drag movement of the pressing pointer.
  engine::Vector2 GetDragDelta() const { return delta_; }
  bool IsPressed() const { return pointerId_.has_value(); }

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  /// A click that ended a drag is no tap.
  void OnPointerClick(engine::PointerEventData& e) override;
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<DragInputPanel>(new DragInputPanel());
    copy->button = button;
    return copy;
  }

 protected:
  void Awake() override { Register(this); }
  void OnDestroy() override;
  void LateUpdate() override { delta_ = {}; }
  void OnEnable() override;
  void OnDisable() override;

 private:
  engine::Vector2 delta_;
  std::optional<int> pointerId_;
  bool dragged_ = false;
  int clickToken_ = 0;
};

}  // namespace kestrel::ui
