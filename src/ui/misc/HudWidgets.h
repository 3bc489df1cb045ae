#pragma once
// Small pieces of the battle and lobby interface: a button wrapper with three
// colour states from the battle settings, a dropdown that turns an arrow
// while its list is open, and a component that makes its camera render a
// depth texture. Main thread only.

#include <any>
#include <string>
#include <utility>
#include <vector>

#include "core/Callback.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

/// A button of the battle interface: state 0 normal, 1 highlighted, 3
/// unavailable (colours of the battle settings' slot colours); any other state
/// keeps the colours. Shown only while both of its show flags are set.
class HudButton {
 public:
  static constexpr const char* kIconChild = "Icon";
  static constexpr const char* kLabelChild = "Label";

  /// The wrapper of the parent's child of that name; null (logged) when there is none.
  static std::unique_ptr<HudButton> Create(const engine::Ref<engine::Transform>& parent, std::string_view childName,
                                           const engine::Ref<engine::GameObject>& userData,
                                           const std::vector<std::string>& excluded = {});
  explicit HudButton(const engine::Ref<engine::GameObject>& root);

  /// Background, icon and label, and every graphic of the object but those whose object is named in `excluded`.
  void CollectGraphics(const std::vector<std::string>& excluded);
  void SetState(int state, bool force = false);
  void SetShownPrimary(bool shown);
  void SetShownSecondary(bool shown);
  void SetLabel(const std::string& text);
  bool IsPressed() const { return listener_ && listener_->IsPressed(); }
  int AddClickHandler(PointerEventListener::Handler handler);
  bool RemoveClickHandler(int token);
  void RebindListener(const engine::Ref<engine::GameObject>& userData);
  int GetState() const { return state_; }
  const engine::Ref<engine::GameObject>& GetGameObject() const { return root_; }
  /// The layout's flag (secondary) and the button's own (primary) must both be set.
  bool IsShown() const;

 private:
  struct Collected {
    engine::Ref<engine::Graphic> graphic;
    float alpha;
  };
  void ApplyShown();

  int state_ = 0;
  engine::Ref<PointerEventListener> listener_;
  std::vector<Collected> graphics_;
  engine::Ref<engine::Graphic> icon_;
  engine::Ref<engine::Graphic> background_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::GameObject> root_;
  bool shownPrimary_ = true;
  bool shownSecondary_ = true;
};

/// A dropdown whose arrow turns half a turn about its z axis when the list
/// opens and back when it closes; OpenChanged tells either way.
class ArrowDropdown final : public engine::Dropdown {
 public:
  static constexpr const char* kMenuName = "UI/ArrowDropdown";
  engine::Ref<engine::Transform> Arrow;
  Callback<bool>& GetOpenChanged() { return openChanged_; }
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new ArrowDropdown(*this));
  }

 protected:
  engine::Ref<engine::GameObject> CreateBlocker(engine::Ref<engine::Transform> rootCanvas) override;
  void DestroyBlocker(engine::Ref<engine::GameObject> blocker) override;

 private:
  /// The turn and the event; a failure is logged and never stops the blocker.
  void Turn(bool open);
  Callback<bool> openChanged_;
};

/// Makes its object's camera render depth, unless it renders some texture already.
class DepthTextureEnabler final : public engine::Behaviour {
 public:
  void Start() override { Apply(); }
  void Apply();
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new DepthTextureEnabler(*this));
  }
};

}  // namespace kestrel::ui
