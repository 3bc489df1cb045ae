#pragma once
// The quick messages' ring and list: slots of the local team's predefined
// messages, one pointed at by angle (slot 0 at the top, counter-clockwise)
// and highlighted; the list alternative makes one item per message, each
// raising its text id when fired. A wheel without slots ignores angles and
// selections (logged once). The hold button opens the ring after a short hold,
// points at a slot while the finger is dragged outside its radius and sends
// that slot's message on release there; a tap toggles the hint instead.
// Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiEvent.h"
#include "ui/LocalizedText.h"

namespace kestrel::config {
class ConfigRow67;
}

namespace kestrel::ui {

/// An engine event with one int.
using IntEvent = engine::UiEvent<int>;

/// The local team's message rows: team 1 the first list, any other the second.
std::vector<const config::ConfigRow67*> LocalTeamMessages();
/// The local player's team: the session's, else its character's; none while neither is known.
std::optional<int> LocalTeam();

class QuickMessageWheel final : public engine::Behaviour {
 public:
  std::vector<engine::Ref<LocalizedText>> items;
  engine::Ref<engine::Transform> pointer;
  engine::Color highlight{1, 0.92156863f, 0.015686275f, 1};
  engine::Ref<engine::Behaviour> idle;

  float angle() const { return angle_; }
  void SetAngle(float a);
  int selectedIndex() const { return selected_; }
  void Select(int index);
  void SetSelecting(bool on);
  int GetSelectedId() const;
  bool IsShown() const;
  void SetShown(bool shown);
  /// The slots take the local team's messages; a wheel started while the team was not known takes them
  /// when it is next shown, so what it shows is what the sender finds.
  void Start() override;
  void OnDestroy() override;
  /// A copy's slots, pointer and idle element are its own, not the original's.
  std::unique_ptr<engine::Component> Clone() const override;

 private:
  bool HasItems() const;
  void FillFromLocalTeam();
  float angle_ = 0;
  int selected_ = 0;
};

/// The current quick message hint, so that other code can hide it.
class QuickHintHolder {
 public:
  static engine::Ref<engine::GameObject> Current;
  /// Hides the current hint when it is alive.
  static void Hide();
};

class QuickMessageButton final : public engine::Behaviour,
                                 public engine::IPointerDownHandler,
                                 public engine::IPointerUpHandler,
                                 public engine::IDragHandler {
 public:
  engine::Ref<engine::Transform> handle;
  float radius = 64;
  float holdDelay = 0.3f;
  engine::Vector3 holdScale{1, 1, 1};
  engine::Ref<QuickMessageWheel> wheel;
  engine::Ref<engine::Image> coolDownFill;
  engine::Ref<engine::Behaviour> holdIndicator;
  engine::Ref<engine::GameObject> hint;

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnPointerDown(engine::PointerEventData& e) override;
  void OnPointerUp(engine::PointerEventData& e) override;
  void OnDrag(engine::PointerEventData& e) override;
  bool pressed() const { return pressed_; }
  /// The world position of the own rectangle's centre, as a screen point.
  engine::Vector2 Centre() const;
  /// A copy's handle, wheel, fill, indicator and hint are its own, not the original's.
  std::unique_ptr<engine::Component> Clone() const override;
  /// Sends the local team's message of that label through the request cooldown; false
  /// (logged) when the team lists no such message, the wait runs or there is no battle channel.
  static bool SendMessage(int textId);
  /// The quick messages sent since start-up.
  static int MessagesSent();

 private:
  bool HoldPassed() const;
  void HideHint();
  engine::Vector2 pressOffset_;
  float pressTime_ = 0;
  bool pressed_ = false;
  engine::Vector3 restScale_{1, 1, 1};
  engine::Ref<engine::RectTransform> rect_;
  engine::Ref<engine::CanvasGroup> group_;
};

class QuickMessageItem final : public engine::Behaviour {
 public:
  int id() const { return id_; }
  /// Shows the id's text through the LocalizedText on the same object.
  void SetId(int id);
  IntEvent& selected() { return *selected_; }
  void Fire() { selected_->Invoke(id_); }
  std::unique_ptr<engine::Component> Clone() const override {
    auto copy = std::unique_ptr<QuickMessageItem>(new QuickMessageItem());
    copy->id_ = id_;
    return copy;
  }

 private:
  int id_ = 0;
  std::shared_ptr<IntEvent> selected_ = std::make_shared<IntEvent>();
};

class QuickMessageListBuilder final : public engine::Behaviour {
 public:
  engine::Ref<QuickMessageItem> itemPrefab;
  void Start() override;
  engine::Ref<QuickMessageItem> CreateItem(int textId);
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new QuickMessageListBuilder(*this));
  }
};

}  // namespace kestrel::ui
