#pragma once
// What the interface layer drives of a web image view (app::WebImageView,
// which sits above the interface library with the picture loader it uses).

#include <string>

#include "engine/Behaviour.h"

namespace kestrel::ui {

class WebImageViewBase : public engine::Behaviour {
 public:
  /// Shows the URL's picture once it arrives; an empty URL, or the URL shown
  /// already without `forceDownload`, does nothing.
  virtual void SetUrl(const std::string& url, bool forceDownload = false) = 0;
  /// Forgets the URL, so that a picture still downloading is not shown.
  virtual void ClearUrl() = 0;
  /// Hides the loading indicator, when there is one.
  virtual void HideLoading() = 0;

 protected:
  WebImageViewBase() = default;
  WebImageViewBase(const WebImageViewBase&) = default;
};

}  // namespace kestrel::ui
