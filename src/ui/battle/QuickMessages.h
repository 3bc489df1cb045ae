#pragma once
// The quick messages' ring and list: slots of the local team's predefined
// messages, one pointed at by angle (slot 0 at the top, counter-clockwise)
// and highlighted; the list alternative makes one item per message, each
// raising its text id when fired. A wheel without slots ignores angles and
// selections (logged once). Main thread only.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Color.h"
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
  void Start() override;
  void OnDestroy() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new QuickMessageWheel(*this));
  }

 private:
  bool HasItems() const;
  float angle_ = 0;
  int selected_ = 0;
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
