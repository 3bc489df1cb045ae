/*
 * Binds a label panel's parts by child name and hides it, brings angles into range, and turns
 * alert kinds into log text.
 */
#include "ui/panels/widgets/SmallValueTypes.h"

#include "engine/Debug.h"
#include "engine/Mathf.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

LabelPanel::LabelPanel(const engine::Ref<engine::Transform>& root)
    : gameObject(root ? root->gameObject() : nullptr),
      frame(engine::RectTransform::Of(BindChild(root, kFrame)->gameObject())),
      text(BindChild<engine::Text>(root, kText)),
      pointer(engine::RectTransform::Of(BindChild(root, kPointer)->gameObject())),
      anchor(engine::RectTransform::Of(BindChild(root, kAnchor)->gameObject())) {
  gameObject->SetActive(false);
}

// Changes the caller's variable in place: -30 becomes 330, 725 becomes 5, and exactly 360 stays
// 360.
void LabelPanel::NormalizeAngle(float& angle) {
  if (angle < 0) {
    angle += 360;
  } else if (angle > 360) {
    angle = engine::Mathf::Repeat(angle, 360);
  }
}

std::string EnumLogger::NameOf(int value) {
  switch (value) {
    case 0:
      return "Confirm";
    case 1:
      return "Alert";
    case 2:
      return "Timed";
    // An unlisted value still gives readable text: 7 is logged as "7".
    default:
      return std::to_string(value);
  }
}

void EnumLogger::Print(int value) { engine::Debug::Log(NameOf(value)); }

}  // namespace kestrel::ui
