#pragma once
// An invisible touch area that follows one finger and exposes how far it
// moved during the current frame (read by camera turning and similar), with
// an optional button action and an event filter; and a registry of
// development shortcuts that run while the T key is held. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Vector.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class SingleTouchPad : public engine::MaskableGraphic,
                       public engine::IPointerDownHandler,
                       public engine::IDragHandler,
                       public engine::IPointerUpHandler {
 public:
  bool pressed = false;
  /// The drag movement of the current frame, in screen pixels.
  engine::Vector2 delta;
  /// The pointer position at the last drag event; zero means none yet.
  engine::Vector2 lastPosition;
  /// The last position as it was at the previous frame's check.
  engine::Vector2 previousPosition;
  engine::Ref<engine::Button> button;
  std::function<bool(const engine::PointerEventData&)> filter;
  std::function<void()> clickAction;
  std::optional<int> pointerId;

  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  /// Draws nothing; the area still takes hits.
  void OnPopulateMesh(engine::VertexHelper& vh) override { vh.Clear(); }
  void ResetTracking();
  /// A drag always; otherwise the filter's answer (false without one).
  bool AcceptsEvent(const engine::PointerEventData& e) const;
  void OnButtonClick();

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SingleTouchPad(*this));
  }

 protected:
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  int clickToken_ = 0;
};

/// One shortcut: a key code, a value the check does not read, an action.
struct HotkeyEntry {
  int keyCode = 0;
  int value = 0;
  std::function<void()> action;
};

class DebugHotkeys {
 public:
  static constexpr int kHoldKey = 116;  // T

  /// The new registry becomes the one Tick drives, replacing an earlier one.
  DebugHotkeys();
  ~DebugHotkeys();
  DebugHotkeys(const DebugHotkeys&) = delete;
  DebugHotkeys& operator=(const DebugHotkeys&) = delete;

  void Register(int keyCode, int value, std::function<void()> action);
  void Clear() { entries_.clear(); }
  /// Once per frame by its owner: the current registry's Update, when there is one.
  static void Tick();
  /// While T is held, each entry whose key went down this frame runs its action.
  void Update();
  const std::vector<HotkeyEntry>& entries() const { return entries_; }

 private:
  std::vector<HotkeyEntry> entries_;
};

}  // namespace kestrel::ui
