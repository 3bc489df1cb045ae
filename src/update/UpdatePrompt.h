#pragma once
// What the update view needs of its prompt and of its store button. The
// interface layer implements them (its prompt dialog and address button)
// and installs a maker that builds both for a view whose scene has none.

#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"

namespace kestrel::app {

class IUpdatePrompt {
 public:
  virtual ~IUpdatePrompt() = default;
  /// Literal texts: the view resolves the update texts itself.
  virtual void ShowTitle(const std::string& text) = 0;
  virtual void ShowContent(const std::string& text) = 0;
  virtual void SetButtonsActive(bool first, bool second, bool third) = 0;
  /// The first button runs `first`; the second and the third run `second`.
  /// They stay until replaced.
  virtual void SetCallbacks(std::function<void()> first, std::function<void()> second) = 0;
  /// A click on button `index` (0 to 2); other indices do nothing.
  virtual void Press(int index) = 0;
};

class IUpdateAddressButton {
 public:
  virtual ~IUpdateAddressButton() = default;
  virtual void SetUrl(const std::string& url) = 0;
  /// Opens the address set (nothing when empty).
  virtual void Press() = 0;
};

/// The parts a maker builds under the view: the dialog object the view shows
/// and hides with its prompt component, and the store button's object with
/// its address component.
struct UpdatePromptParts {
  engine::Ref<engine::GameObject> dialog;
  engine::Ref<engine::GameObject> addressButton;
};
using UpdatePromptMaker = std::function<UpdatePromptParts(const engine::Ref<engine::GameObject>& parent)>;

/// The first component of the object that implements `I`, or null.
template <class I>
I* FindPart(const engine::Ref<engine::GameObject>& object) {
  if (!object) return nullptr;
  for (const engine::Ref<engine::Component>& c : object->GetComponents<engine::Component>()) {
    if (auto* part = dynamic_cast<I*>(c.get())) return part;
  }
  return nullptr;
}

}  // namespace kestrel::app
