#pragma once
// One state for a list entry or tab (0 unavailable, 1 normal, 2 selected) and
// the elements that show it: a colour on a graphic, a sprite on an image, a
// text on a label, a fade of a canvas group. Setting a new state re-applies
// every element in the order added.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "ui/PointerEventListener.h"

namespace kestrel::ui {

class IUiStateElement {
 public:
  virtual ~IUiStateElement() = default;
  virtual void Apply(int state) = 0;
};

class UiStateGroup {
 public:
  static constexpr int Unavailable = 0;
  static constexpr int Normal = 1;
  static constexpr int Selected = 2;

  explicit UiStateGroup(engine::Ref<PointerEventListener> listener);
  /// With the listener of the component's game object (added when missing).
  explicit UiStateGroup(const engine::Component* component);

  engine::Ref<PointerEventListener> Listener() const { return listener_; }
  void SetListener(engine::Ref<PointerEventListener> l) { listener_ = l; }
  int State() const { return state_; }

  /// Appends the element and shows the current state on it at once.
  void Add(std::shared_ptr<IUiStateElement> element);
  /// Removes the first occurrence; the element keeps its last look.
  bool Remove(const std::shared_ptr<IUiStateElement>& element);
  void SetState(int state);
  size_t elementCount() const { return elements_.size(); }

 private:
  engine::Ref<PointerEventListener> listener_;
  int state_ = Normal;
  std::vector<std::shared_ptr<IUiStateElement>> elements_;
};

class UiStateColor final : public IUiStateElement {
 public:
  /// A missing colour is white.
  explicit UiStateColor(engine::Ref<engine::Graphic> target, std::optional<engine::Color> normal = std::nullopt,
                        std::optional<engine::Color> selected = std::nullopt,
                        std::optional<engine::Color> unavailable = std::nullopt);
  void Apply(int state) override;

 private:
  engine::Color normal_, selected_, unavailable_;
  engine::Ref<engine::Graphic> target_;
};

class UiStateSprite final : public IUiStateElement {
 public:
  UiStateSprite(engine::Ref<engine::Image> target, engine::Ref<engine::Sprite> normal,
                engine::Ref<engine::Sprite> selected, engine::Ref<engine::Sprite> unavailable);
  void Apply(int state) override;

 private:
  engine::Ref<engine::Sprite> normal_, selected_, unavailable_;
  engine::Ref<engine::Image> target_;
};

class UiStateText final : public IUiStateElement {
 public:
  UiStateText(engine::Ref<engine::Text> target, std::string normal, std::string selected, std::string unavailable);
  void Apply(int state) override;

 private:
  std::string unavailable_, normal_, selected_;
  engine::Ref<engine::Text> target_;
};

/// Fades the canvas group in for any state but 0 and out for 0.
class UiStateFade final : public IUiStateElement {
 public:
  static constexpr float kFadeIn = 0.5f;
  static constexpr float kFadeOut = 1.5f;

  /// The canvas group of the component's object, added when missing.
  UiStateFade(const engine::Component* component, float fadeIn, float fadeOut);
  UiStateFade(engine::Ref<engine::CanvasGroup> group, float fadeIn, float fadeOut);
  ~UiStateFade() override;
  void Apply(int state) override;
  engine::Ref<engine::CanvasGroup> group() const { return group_; }

 private:
  engine::Ref<engine::CanvasGroup> group_;
  float fadeIn_, fadeOut_;
};

}  // namespace kestrel::ui
