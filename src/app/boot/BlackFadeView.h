#pragma once
// A full-screen black cover that fades out. Opened through the view manager
// with an argument array: {bool show, seconds}. Show true sets the cover to
// opaque black and fades it to transparent over the seconds (in-quad), then
// hides it; show false hides it at once. Main thread only.

#include <any>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "ui/BaseView.h"

namespace kestrel::app {

class BlackFadeView final : public ui::BaseView {
 public:
  static constexpr std::string_view kPrefabName = "BlackFadeView";
  static constexpr std::string_view kFadeImageName = "Fade";

  engine::Ref<engine::Image> fadeImage() const { return fadeImage_; }

  void OnBindControls() override;
  /// `data` is a std::vector<std::any>; no data or an empty array changes nothing.
  void OnShow(const std::any& data) override;
  void OnDestroying() override;

 private:
  void Hide();
  engine::Ref<engine::Image> fadeImage_;
};

}  // namespace kestrel::app
