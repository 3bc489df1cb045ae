/*
 * Builds a sprite from JSON text with two optional keys, "rect" and "uv". A missing key keeps its
 * default, while a malformed one logs an error under the sprite's name and returns null.
 */
#include "engine/ui/SpriteFile.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"

namespace kestrel::engine {

namespace {
bool Four(const nlohmann::json& v, float out[4]) {
  if (!v.is_array() || v.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!v[i].is_number()) return false;
    out[i] = v[i].get<float>();
    // Tested after narrowing to float, so 1e39, finite as a double, is refused too.
    if (!std::isfinite(out[i])) return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<Sprite> SpriteFile::Parse(std::string_view text, std::string name) {
  auto fail = [&](const std::string& why) {
    Debug::LogError("Sprite '" + name + "': " + why);
    return std::unique_ptr<Sprite>();
  };
  // Malformed text gives a discarded value instead of throwing, and the object test below catches
  // it.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (!doc.is_object()) return fail("not a JSON object.");
  Rect rect{0, 0, 100, 100};
  if (auto it = doc.find("rect"); it != doc.end()) {
    float r[4];
    if (!Four(*it, r)) return fail("\"rect\" is not four numbers.");
    if (r[2] < 0 || r[3] < 0) return fail("\"rect\" has a negative size.");
    rect = Rect{r[0], r[1], r[2], r[3]};
  }
  float uv[4] = {0, 0, 1, 1};
  if (auto it = doc.find("uv"); it != doc.end() && !Four(*it, uv)) return fail("\"uv\" is not four numbers.");
  // The name is moved only here, after the last use of fail, which reads it by reference.
  auto sprite = std::make_unique<Sprite>(std::move(name), rect);
  sprite->SetOuterUV(Vector4{uv[0], uv[1], uv[2], uv[3]});
  return sprite;
}

}  // namespace kestrel::engine
