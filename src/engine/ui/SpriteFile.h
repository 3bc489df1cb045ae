#pragma once
// Sprite files (".sprite"): a JSON object naming the sprite's region of its
// texture and, optionally, the UV range of its outer edges. Nothing is drawn
// headless, so a sprite is that region and its name.
//
//   {"rect": [0, 0, 64, 64], "uv": [0, 0, 0.5, 0.5]}

#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"

namespace kestrel::engine {

struct SpriteFile {
  static constexpr const char* kFileExtension = ".sprite";
  static constexpr const char* kAssetTypeName = "Sprite";
  /// The sprite, or null (logged) when the text is not a sprite file. Both
  /// fields are optional: a bare object gives the default 100 by 100 region.
  static std::unique_ptr<Sprite> Parse(std::string_view text, std::string name);
};

}  // namespace kestrel::engine
