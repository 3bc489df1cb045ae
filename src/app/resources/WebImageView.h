#pragma once
// Shows a web picture on a raw image: the image is hidden and the loading
// indicator shown while the loader fetches the URL; only the picture of the
// URL last set is shown. Main thread only.

#include <memory>
#include <string>

#include "app/resources/WebImageLoader.h"
#include "engine/ui/Graphic.h"
#include "ui/framework/WebImageViewBase.h"

namespace kestrel::app {

class WebImageView final : public ui::WebImageViewBase, public WebImageTarget {
 public:
  engine::Ref<engine::RawImage> Image;
  engine::Ref<engine::Component> LoadingIndicator;

  /// Registers the type with its fields: Image and LoadingIndicator (paths from the
  /// view's object), Url and ForceDownload (the picture it stands for, not yet fetched).
  static void Register();

  /// An empty URL, or the URL shown already without `forceDownload`, does nothing.
  void SetUrl(const std::string& url, bool forceDownload = false) override;
  void OnWebImage(const std::shared_ptr<engine::Sprite>& sprite, const std::string& url) override {
    OnImageLoaded(sprite, url);
  }
  /// Ignored unless it is the current URL's picture and there is an image.
  void OnImageLoaded(const std::shared_ptr<engine::Sprite>& texture, const std::string& url);
  void ShowLoading() { SetLoadingShown(true); }
  void HideLoading() override { SetLoadingShown(false); }
  void ClearUrl() override { url_.clear(); }
  const std::string& GetUrl() const { return url_; }
  bool GetForceDownload() const { return forceDownload_; }
  /// The picture shown.
  const std::shared_ptr<engine::Sprite>& GetTexture() const { return texture_; }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new WebImageView(*this));
  }

 private:
  void SetLoadingShown(bool shown);
  std::string url_;
  bool forceDownload_ = false;
  std::shared_ptr<engine::Sprite> texture_;
};

}  // namespace kestrel::app
