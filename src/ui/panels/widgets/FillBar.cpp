#include "ui/panels/widgets/FillBar.h"

#include "ui/UIHelper.h"
#include "ui/panels/base/ControlBinding.h"

namespace kestrel::ui {

FillBar::FillBar(const engine::Ref<engine::Transform>& root)
    : barRoot_(root ? engine::RectTransform::Of(root->gameObject()) : nullptr),
      fillImage_(BindChild<engine::Image>(root, kFillChild)) {}

void FillBar::SetValue(uint32_t current, uint32_t maximum) {
  // 0 / 0 would be no number at all: nothing to show is an empty bar.
  fillImage_->SetFillAmount(maximum == 0 ? 0.0f : static_cast<float>(current) / static_cast<float>(maximum));
}

void FillBar::SetShown(bool shown) { UIHelper::SetShownByScale(barRoot_->transform(), shown); }

}  // namespace kestrel::ui
