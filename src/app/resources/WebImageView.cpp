/*
 * Connects a raw image to the web image loader. SetUrl notes the URL, hides the image and sends
 * the request; the loader later calls back through OnWebImage, which shows the picture if the URL
 * still matches.
 */
#include "app/resources/WebImageView.h"

#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"
#include "engine/SerializedRefs.h"

namespace kestrel::app {

void WebImageView::Register() {
  static constexpr const char* kType = "WebImageView";
  engine::ComponentRegistry::Register<WebImageView>(kType);
  engine::RefMember<WebImageView, engine::RawImage>(kType, "Image", &WebImageView::Image);
  engine::RefMember<WebImageView, engine::Component>(kType, "LoadingIndicator", &WebImageView::LoadingIndicator);
  // These two write the private fields directly instead of calling SetUrl, so reading them starts
  // no request.
  engine::SerializedFields::Of<WebImageView>(kType)
      .Custom("Url", [](WebImageView& view, const engine::FieldValue& v) { return v.Get(view.url_); })
      .Custom("ForceDownload", [](WebImageView& view, const engine::FieldValue& v) { return v.Get(view.forceDownload_); });
}

void WebImageView::SetUrl(const std::string& url, bool forceDownload) {
  if (url.empty() || (url == url_ && !forceDownload)) return;
  url_ = url;
  forceDownload_ = forceDownload;
  if (Image) Image->SetEnabled(false);
  WebImageLoader& loader = WebImageLoader::GetInstance();
  // The indicator appears only when no cached file exists.
  if (!loader.IsOnDisk(url)) ShowLoading();
  loader.Request(url, forceDownload, engine::Ref<engine::Component>(this));
}

void WebImageView::OnImageLoaded(const std::shared_ptr<engine::Sprite>& texture, const std::string& url) {
  // Drops a late picture, for instance when SetUrl moved on to another URL during the download, or
  // ClearUrl emptied it.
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
