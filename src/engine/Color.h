/*
 * Defines a float colour for arithmetic and a byte colour for storage, which convert to each other
 * implicitly. The float arithmetic never clamps, so values may leave 0 to 1 until Color32 or a
 * caller brings them back.
 */
#pragma once
// Linear RGBA colours in [0, 1] floats, and 8-bit colours.

#include <cstdint>
#include <string>

#include "engine/Mathf.h"
#include "engine/Vector.h"

namespace kestrel::engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  // Not pure yellow: as bytes it is (255, 235, 4).
  static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
  static constexpr Color cyan() { return {0, 1, 1, 1}; }
  static constexpr Color magenta() { return {1, 0, 1, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
  static constexpr Color grey() { return gray(); }
  static constexpr Color clear() { return {0, 0, 0, 0}; }

  // No range check: an index other than 0, 1 or 2 reads alpha.
  float operator[](int i) const { return i == 0 ? r : (i == 1 ? g : (i == 2 ? b : a)); }
  // The weights add up to 1, so white stays 1 and pure green gives 0.587; alpha plays no part.
  float grayscale() const { return 0.299f * r + 0.587f * g + 0.114f * b; }
  float maxColorComponent() const { return Mathf::Max(Mathf::Max(r, g), b); }

  static Color Lerp(Color x, Color y, float t);
  static Color LerpUnclamped(Color x, Color y, float t);
  /// HSV in [0, 1] to RGB.
  static Color HSVToRGB(float h, float s, float v);
  // Writes all three outputs and drops alpha, so a round trip through HSVToRGB comes back with
  // alpha 1.
  static void RGBToHSV(Color c, float& h, float& s, float& v);

  explicit operator Vector4() const { return {r, g, b, a}; }
  std::string ToString() const;
};

// The operators work on alpha like the other channels: adding two opaque colours gives alpha 2,
// and scaling by 0.5 halves the opacity too.
constexpr Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
constexpr Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
constexpr Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }
constexpr Color operator*(Color x, float d) { return {x.r * d, x.g * d, x.b * d, x.a * d}; }
constexpr Color operator*(float d, Color x) { return x * d; }
constexpr Color operator/(Color x, float d) { return {x.r / d, x.g / d, x.b / d, x.a / d}; }
bool operator==(Color x, Color y);
inline bool operator!=(Color x, Color y) { return !(x == y); }

struct Color32 {
  uint8_t r = 0, g = 0, b = 0, a = 255;
  constexpr Color32() = default;
  constexpr Color32(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
  /// Clamps to [0, 1] and rounds to the nearest step.
  Color32(Color c);
  // Dividing by 255 undoes the constructor's scaling, so a byte survives the trip to Color and
  // back unchanged.
  operator Color() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  // Compares the bytes exactly, while Color leaves its comparison to Vector4.
  friend constexpr bool operator==(Color32, Color32) = default;
};

/// "#RGB", "#RRGGBB", "#RRGGBBAA" (and a few colour names) to a colour.
bool TryParseHtmlString(std::string_view text, Color& color);
/// "RRGGBBAA" in upper-case hex.
std::string ToHtmlStringRGBA(Color c);

}  // namespace kestrel::engine
