/*
 * Converts colours between RGB, HSV, 8-bit and HTML text, and blends them. Text parsing and
 * printing both go through Color32, so they share its 256 steps per channel.
 */
#include "engine/Color.h"

#include <cctype>
#include <cstdio>
#include <string_view>

namespace kestrel::engine {

Color Color::Lerp(Color x, Color y, float t) { return LerpUnclamped(x, y, Mathf::Clamp01(t)); }

// Extrapolates when t is outside 0 to 1: from 0 to 1 at t 1.5 gives 1.5.
Color Color::LerpUnclamped(Color x, Color y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

Color Color::HSVToRGB(float h, float s, float v) {
  if (s <= 0) return {v, v, v, 1};
  h = Mathf::Repeat(h, 1.0f) * 6.0f;
  // Six sectors of the hue circle. Hue 0.25 becomes 1.5, so sector 1 with f 0.5; at full s and v,
  // q is 0.5 and the result is (0.5, 1, 0). The remainder sends a product of exactly 6 back to
  // sector 0.
  int i = static_cast<int>(std::floor(h)) % 6;
  float f = h - std::floor(h);
  float p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (i) {
    case 0: return {v, t, p, 1};
    case 1: return {q, v, p, 1};
    case 2: return {p, v, t, 1};
    case 3: return {p, q, v, 1};
    case 4: return {t, p, v, 1};
    default: return {v, p, q, 1};
  }
}

void Color::RGBToHSV(Color c, float& h, float& s, float& v) {
  float mx = Mathf::Max(c.r, Mathf::Max(c.g, c.b)), mn = Mathf::Min(c.r, Mathf::Min(c.g, c.b));
  float d = mx - mn;
  v = mx;
  s = mx > 0 ? d / mx : 0;
  // Greys have no hue; 0 is reported, and the divisions by d below are avoided.
  if (d <= 0) {
    h = 0;
    return;
  }
  if (mx == c.r) {
    h = (c.g - c.b) / d;
  } else if (mx == c.g) {
    h = 2 + (c.b - c.r) / d;
  } else {
    h = 4 + (c.r - c.g) / d;
  }
  // The red branch can go negative: magenta gives -1, and wrapping -1/6 yields hue 5/6.
  h = Mathf::Repeat(h / 6.0f, 1.0f);
}

std::string Color::ToString() const {
  char buf[96];
  std::snprintf(buf, sizeof buf, "RGBA(%.3f, %.3f, %.3f, %.3f)", static_cast<double>(r), static_cast<double>(g),
                static_cast<double>(b), static_cast<double>(a));
  return buf;
}

bool operator==(Color x, Color y) { return Vector4(x) == Vector4(y); }

// Halves round up: 0.5 becomes 127.5 and then 128.
Color32::Color32(Color c)
    : r(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.r) * 255.0f))),
      g(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.g) * 255.0f))),
      b(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.b) * 255.0f))),
      a(static_cast<uint8_t>(std::lround(Mathf::Clamp01(c.a) * 255.0f))) {}

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}
}  // namespace

// On failure the output colour is left untouched. Names match in lower case only, hex digits in
// either case.
bool TryParseHtmlString(std::string_view text, Color& color) {
  // Green and yellow here differ from Color::green() and Color::yellow().
  static const struct {
    const char* name;
    Color color;
  } kNames[] = {{"red", Color::red()},     {"green", {0, 0.5f, 0, 1}}, {"blue", Color::blue()},
                {"white", Color::white()}, {"black", Color::black()},  {"yellow", {1, 1, 0, 1}},
                {"cyan", Color::cyan()},   {"magenta", Color::magenta()}, {"grey", Color::gray()},
                {"gray", Color::gray()},   {"clear", Color::clear()}};
  if (text.empty()) return false;
  if (text[0] != '#') {
    for (const auto& n : kNames) {
      if (text == n.name) {
        color = n.color;
        return true;
      }
    }
    return false;
  }
  std::string_view h = text.substr(1);
  int v[8];
  // Stops at 8 to stay inside v; longer text is turned down by the length checks below.
  for (size_t i = 0; i < h.size() && i < 8; ++i) {
    v[i] = Hex(h[i]);
    if (v[i] < 0) return false;
  }
  uint8_t c[4] = {0, 0, 0, 255};
  if (h.size() == 3 || h.size() == 4) {
    // One digit stands for a doubled one: F is 15 * 17 = 255, and 8 is 136, the same as 88.
    for (size_t i = 0; i < h.size(); ++i) c[i] = static_cast<uint8_t>(v[i] * 17);
  } else if (h.size() == 6 || h.size() == 8) {
    for (size_t i = 0; i < h.size() / 2; ++i) c[i] = static_cast<uint8_t>(v[2 * i] * 16 + v[2 * i + 1]);
  } else {
    return false;
  }
  color = Color32(c[0], c[1], c[2], c[3]);
  return true;
}

std::string ToHtmlStringRGBA(Color c) {
  Color32 k(c);
  char buf[16];
  // No leading '#', which TryParseHtmlString needs; (1, 0.5, 0, 1) gives FF8000FF.
  std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", k.r, k.g, k.b, k.a);
  return buf;
}

}  // namespace kestrel::engine
