#pragma once
// A text bubble: it grows on one line up to a maximum width and wraps beyond
// it, growing downwards, with its parent's fitter following.

#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace kestrel::engine {
class ContentSizeFitter;
class Text;
}  // namespace kestrel::engine

namespace kestrel::ui {

class AutoSizeText final : public engine::Behaviour {
 public:
  /// The line height becomes the text rect's current height (call before the first SetText).
  void CaptureHeight();
  void SetText(const std::string& text, float maxWidth);
  float GetLineHeight() const { return lineHeight_; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<AutoSizeText>(); }

 protected:
  void OnDestroy() override;

 private:
  void Find();

  engine::ContentSizeFitter* fitter_ = nullptr;
  engine::ContentSizeFitter* parentFitter_ = nullptr;
  engine::Text* text_ = nullptr;
  bool found_ = false;
  float lineHeight_ = 10;
};

}  // namespace kestrel::ui
