#pragma once
// Shows a sprite by name on the image beside it: panels, list items and
// heads-up views give names from config rows (weapon, attachment and map
// icons, portraits), the component loads the sprite of that name (the name
// is the asset path) and keeps every sprite it loaded until it is destroyed,
// so switching back to a name reuses the loaded one.

#include <string>

#include "engine/Behaviour.h"
#include "engine/Color.h"
#include "engine/ui/Graphic.h"
#include "session/AssetProvider.h"

namespace kestrel::ui {

class AtlasImage final : public engine::Behaviour {
 public:
  static constexpr const char* kMissingSprite = "atlas image: no sprite named ";
  static constexpr const char* kNoImage = "atlas image: no image on ";

  AtlasImage() = default;
  AtlasImage(const AtlasImage& other) : engine::Behaviour(other), spriteName_(other.spriteName_) {}

  const std::string& spriteName() const { return spriteName_; }
  /// The same name again does nothing (even when the image's sprite was
  /// changed meanwhile); an empty name clears the sprite; a name with no
  /// sprite logs once and leaves the image without one.
  void SetSpriteName(const std::string& name);
  void SetColor(const engine::Color& color);
  /// White when there is no image.
  engine::Color GetColor();
  /// Enables or disables the image (this component stays enabled).
  void SetImageEnabled(bool enabled);
  /// The image on this object, looked up again once the cached one was destroyed.
  engine::Ref<engine::Image> GetImage();

  /// Sprites loaded so far (kept until destroyed).
  int LoadedCount() const { return holder_.Count(); }

  void OnDestroy() override;

 private:
  /// The image, or null after one error line for this component.
  engine::Ref<engine::Image> ImageOrComplain();

  engine::Ref<engine::Image> image_;
  std::string spriteName_;
  session::AssetHolder holder_;
  bool complained_ = false;
};

}  // namespace kestrel::ui
