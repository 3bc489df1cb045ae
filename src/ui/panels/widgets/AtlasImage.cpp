/*
 * Puts a sprite chosen by name on the image of the same object. Setters and GetColor reach the
 * image through ImageOrComplain, which logs a missing one, while GetImage itself stays silent.
 * Loaded sprites stay in the holder until OnDestroy releases them together.
 */
#include "ui/panels/widgets/AtlasImage.h"

#include "core/Log.h"
#include "engine/GameObject.h"

namespace kestrel::ui {

engine::Ref<engine::Image> AtlasImage::GetImage() {
  if (!image_) image_ = gameObject()->GetComponent<engine::Image>();
  return image_;
}

engine::Ref<engine::Image> AtlasImage::ImageOrComplain() {
  engine::Ref<engine::Image> image = GetImage();
  // The flag is never cleared, so repeated SetColor calls without an image log a single line.
  if (!image && !complained_) {
    complained_ = true;
    Log::Error(kNoImage + gameObject()->name());
  }
  return image;
}

void AtlasImage::SetSpriteName(const std::string& name) {
  if (name == spriteName_) return;
  spriteName_ = name;
  engine::Ref<engine::Image> image = ImageOrComplain();
  if (!image) return;
  if (name.empty()) {
    image->SetSprite(nullptr);
    return;
  }
  image->SetSprite(holder_.Load<engine::Sprite>(name));
  // Checked after the assignment: a failed load has already removed the previous sprite.
  if (!image->sprite()) Log::Error(kMissingSprite + name);
}

void AtlasImage::SetColor(const engine::Color& color) {
  if (engine::Ref<engine::Image> image = ImageOrComplain()) image->SetColor(color);
}

engine::Color AtlasImage::GetColor() {
  engine::Ref<engine::Image> image = ImageOrComplain();
  return image ? image->color() : engine::Color::white();
}

void AtlasImage::SetImageEnabled(bool enabled) {
  if (engine::Ref<engine::Image> image = ImageOrComplain()) image->SetEnabled(enabled);
}

void AtlasImage::OnDestroy() { holder_.ReleaseAll(); }

}  // namespace kestrel::ui
