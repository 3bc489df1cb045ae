#pragma once
// One slot of an on-screen list (an icon, a marker, a label and two state
// children of a prefab instance) with one setter per element, so list code
// updates slots by key without finding children each time. A new widget
// hides its label and marker and both state children. A setter whose element
// the prefab lacks raises NullReferenceError.

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kestrel::ui {

class EntrySlotWidget {
 public:
  static constexpr const char* kIconName = "Icon";
  static constexpr const char* kMarkerName = "Marker";
  static constexpr const char* kLabelName = "Label";
  static constexpr const char* kChildAPath = "State/A";
  static constexpr const char* kChildBPath = "State/B";
  static constexpr const char* kExtraName = "Extra";

  /// Raises ArgumentNullError without a root.
  explicit EntrySlotWidget(const engine::Ref<engine::GameObject>& root);
  /// Also binds the extra graphic (a descendant named kExtraName).
  EntrySlotWidget(const engine::Ref<engine::GameObject>& root, bool withExtra);

  void SetIcon(engine::Ref<engine::Sprite> sprite);
  void SetIconEnabled(bool on);
  void SetMarkerEnabled(bool on);
  void SetLabelEnabled(bool on);
  void SetLabel(std::string text);
  /// Changes the child only when its own active flag differs.
  void SetChildAActive(bool active);
  void SetChildBActive(bool active);

  engine::Ref<engine::Image> icon, marker;
  engine::Ref<engine::Text> label;
  engine::Ref<engine::GameObject> childA, childB;
  engine::Ref<engine::Graphic> extra;
};

}  // namespace kestrel::ui
