#pragma once
// Shows the parts of a text, split at a fixed separator, one part in each
// child of a container: child i gets part i in the text label on its own
// object and is named i. Missing children are copies of the first child made
// under the container; children beyond the parts are renamed and otherwise
// left as they are (nothing is removed, hidden or shown).

#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"

namespace kestrel {

class SplitTextList : public engine::Behaviour {
 public:
  static constexpr std::string_view kSeparator = "|";

  /// The object whose children show the parts; its first child is the template.
  engine::Ref<engine::Transform> container;

  /// Errors (raised, with what was done before them kept): no container, a
  /// container without children, a child that is to show a part without a
  /// text label of its own.
  void SetText(std::string_view text);

  /// Every part between separators, empty ones included (no separator: the whole text).
  static std::vector<std::string_view> Split(std::string_view text);

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SplitTextList(*this));
  }
  void RemapReferences(const engine::CloneMap& map) override { container = map.Remap(container); }
};

}  // namespace kestrel
