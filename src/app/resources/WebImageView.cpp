#include "app/resources/WebImageView.h"

#include "engine/GameObject.h"

namespace kestrel::app {

void WebImageView::SetUrl(const std::string& url, bool forceDownload) {
  if (url.empty() || (url == url_ && !forceDownload)) return;
  url_ = url;
  forceDownload_ = forceDownload;
  if (Image) Image->SetEnabled(false);
  WebImageLoader& loader = WebImageLoader::GetInstance();
  if (!loader.IsOnDisk(url)) ShowLoading();
  loader.Request(url, forceDownload, engine::Ref<engine::Component>(this));
}

void WebImageView::OnImageLoaded(const std::shared_ptr<engine::Sprite>& texture, const std::string& url) {
  if (url != url_ || !Image) return;
  // The image only refers to the picture: the view keeps it alive while shown.
  texture_ = texture;
  Image->texture = engine::Ref<engine::Object>(texture.get());
  Image->SetEnabled(true);
}

void WebImageView::SetLoadingShown(bool shown) {
  if (LoadingIndicator && LoadingIndicator->gameObject()) LoadingIndicator->gameObject()->SetActive(shown);
}

}  // namespace kestrel::app
