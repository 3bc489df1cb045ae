#pragma once
// Controls that take pointer input: button, toggle, input field. A control
// takes input only while it is active and enabled, interactable, and every
// canvas group above it allows interaction.

#include <string>

#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"

namespace kestrel::engine {

class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
 public:
  bool interactable() const { return interactable_; }
  void SetInteractable(bool on) { interactable_ = on; }
  /// Interactable, and allowed by the canvas groups above.
  bool IsInteractable() const;
  /// Active, enabled and interactable: what a pointer event needs.
  bool TakesInput() const { return isActiveAndEnabled() && IsInteractable(); }

  /// The graphic that shows the control's state (may be null).
  Ref<Graphic> targetGraphic;
  bool isPointerDown() const { return pointerDown_; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void RemapReferences(const CloneMap& map) override { targetGraphic = map.Remap(targetGraphic); }

 protected:
  Selectable() = default;
  Selectable(const Selectable&) = default;

 private:
  bool interactable_ = true;
  bool pointerDown_ = false;
};

class Button final : public Selectable, public IPointerClickHandler {
 public:
  UiEvent<> onClick;

  void OnPointerClick(PointerEventData& e) override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Button(*this)); }
};

class ToggleGroup;

class Toggle final : public Selectable, public IPointerClickHandler {
 public:
  bool isOn() const { return isOn_; }
  /// Notifies onValueChanged when the value changes; a group may refuse turning off.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  UiEvent<bool> onValueChanged;
  /// Joins (or, with null, leaves) a group of mutually exclusive toggles.
  void SetGroup(Ref<ToggleGroup> group);
  Ref<ToggleGroup> group() const { return group_; }

  void OnPointerClick(PointerEventData& e) override;
  void RemapReferences(const CloneMap& map) override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Toggle(*this)); }

 protected:
  void OnDestroy() override { SetGroup(nullptr); }

 private:
  void Set(bool on, bool notify);
  bool isOn_ = true;
  Ref<ToggleGroup> group_;
};

class ToggleGroup final : public Behaviour {
 public:
  bool allowSwitchOff = false;
  bool AnyTogglesOn() const;
  void SetAllTogglesOff();

  std::unique_ptr<Component> Clone() const override;

 private:
  friend class Toggle;
  std::vector<Ref<Toggle>> toggles_;
};

class InputField final : public Selectable, public IPointerClickHandler {
 public:
  enum class ContentType { Standard = 0, IntegerNumber = 2, DecimalNumber = 3 };

  const std::string& text() const { return text_; }
  /// Applies the character limit and content type, updates the text component and
  /// notifies onValueChanged when the text changed.
  void SetText(std::string text);
  void SetTextWithoutNotify(std::string text);
  /// Code points; 0 is no limit.
  int characterLimit = 0;
  ContentType contentType = ContentType::Standard;
  Ref<Text> textComponent;
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  bool isFocused() const { return focused_; }
  /// Focus, typing and submission as the on-screen keyboard would do them.
  void ActivateInputField();
  void DeactivateInputField();

  void OnPointerClick(PointerEventData& e) override;
  void RemapReferences(const CloneMap& map) override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new InputField(*this)); }

 private:
  std::string Validate(std::string text) const;
  std::string text_;
  bool focused_ = false;
};

}  // namespace kestrel::engine
