/*
 * Fits a text box to its text in up to two passes: one line at its natural width, then, if that
 * exceeds maxWidth, a fixed width with the height left to grow. SetText builds on the height
 * CaptureHeight stored, so the capture comes first. Find caches the components until OnDestroy.
 */
#include "ui/AutoSizeText.h"

#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Layout.h"
#include "engine/ui/RectTransform.h"

namespace kestrel::ui {

using Fit = engine::ContentSizeFitter::FitMode;

void AutoSizeText::Find() {
  if (found_) return;
  found_ = true;
  fitter_ = gameObject()->GetComponent<engine::ContentSizeFitter>().get();
  if (engine::Ref<engine::Transform> parent = transform()->parent()) {
    parentFitter_ = parent->gameObject()->GetComponent<engine::ContentSizeFitter>().get();
  }
  text_ = gameObject()->GetComponent<engine::Text>().get();
}

void AutoSizeText::OnDestroy() {
  fitter_ = parentFitter_ = nullptr;
  text_ = nullptr;
  found_ = false;
}

void AutoSizeText::CaptureHeight() {
  lineHeight_ = engine::RectTransform::Of(this)->sizeDelta().y;
}

void AutoSizeText::SetText(const std::string& text, float maxWidth) {
  Find();
  engine::Ref<engine::RectTransform> rect = engine::RectTransform::Of(this);
  if (fitter_) {
    fitter_->horizontalFit = Fit::PreferredSize;
    fitter_->verticalFit = Fit::Unconstrained;
  }
  // A captured height of 30 gives 35; the width of 0 is for the fitter to fill in.
  rect->SetSizeDelta({0, lineHeight_ + 5});
  if (text_) text_->SetText(text);
  if (fitter_) fitter_->SetLayoutHorizontal();
  if (parentFitter_) parentFitter_->SetLayoutHorizontal();
  // Measured after the new text is set; a width equal to maxWidth stays on one line.
  if (!text_ || text_->preferredWidth() <= maxWidth) return;
  if (fitter_) {
    fitter_->horizontalFit = Fit::Unconstrained;
    fitter_->verticalFit = Fit::PreferredSize;
  }
  rect->SetSizeDelta({maxWidth, 0});
  if (fitter_) fitter_->SetLayoutVertical();
  if (parentFitter_) {
    parentFitter_->SetLayoutVertical();
    parentFitter_->SetLayoutHorizontal();
  }
}

}  // namespace kestrel::ui
