#pragma once
// Static helpers that the scripts call: Unix-second conversions and date and
// duration texts, a display-width clamp, bit and approximate-float tests and
// the per-device scale value. Format texts come from the scripts: date formats
// are the engine's date and time format strings, the others composite formats
// ("{0}"). Malformed input raises the engine's errors (FormatError,
// std::out_of_range, IndexOutOfRangeError), which the binding reports to the
// calling script.
//
// The server clock and the device generation live in higher layers; they fill
// the hooks below at start-up. Until then the device clock and generation 0 apply.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/DateTime.h"
#include "engine/Object.h"
#include "engine/Vector.h"

namespace kestrel {

class ScriptUtil {
 public:
  /// 1970-01-01 00:00:00 (no zone): every Unix-second conversion counts from it.
  static engine::DateTime Epoch() { return engine::DateTime(engine::DateTime::UnixEpochTicks); }

  // Hooks filled by the layers that own the server clock and the device.
  /// Current server time in Unix seconds.
  static void SetServerNowSource(std::function<int64_t()> source);
  /// Seconds since midnight of the server's local time of day.
  static void SetServerTimeOfDaySource(std::function<int()> source);
  /// The device's generation value (see DeviceScaleValueFor).
  static void SetDeviceGenerationSource(std::function<int()> source);

  // Time and dates. Unix seconds are signed and truncated toward zero.
  static int64_t NowUnixSeconds();
  static int64_t ToUnixSeconds(const engine::DateTime& date);
  /// "yyyy-M-d H:m:s" (numbers of any width, pieces split at single spaces;
  /// further pieces ignored). A missing piece or number raises
  /// IndexOutOfRangeError, a non-number engine::FormatError, an impossible
  /// date std::out_of_range.
  static int64_t ParseToUnixSeconds(std::string_view text);
  static engine::DateTime FromUnixSeconds(int64_t seconds);
  /// Epoch + seconds formatted with a date format (no zone conversion).
  static std::string FormatUnixSeconds(int64_t seconds, std::string_view format);
  static std::string FormatServerNow(std::string_view format);
  /// The device's local current time formatted with a date format.
  static std::string FormatNow(std::string_view format);
  /// Epoch + seconds moved to local time; its year, month and day as {0}, {1}
  /// and {2} of a composite format (empty: "{0}-{1:D2}-{2:D2}").
  static std::string FormatLocalDate(int64_t seconds, std::string_view format);
  /// Spreadsheet day numbers (1900 system): 25569 is 1970-01-01.
  static int64_t SerialDayToUnixSeconds(int64_t dayNumber);
  /// {0} whole days, {1} whole hours of the rest; empty text for an empty format.
  static std::string FormatDaysHours(int64_t seconds, std::string_view format);
  /// The largest whole unit as {0} of its format: days, else hours, else
  /// minutes; under a minute (or negative) the empty text.
  static std::string FormatLargestUnit(int64_t seconds, std::string_view dayFormat, std::string_view hourFormat,
                                       std::string_view minuteFormat);
  /// Time from the server's local time of day to the given hour, "hh:mm:ss"
  /// ("d.hh:mm:ss" past a day), wrapping to the next day.
  static std::string FormatTimeUntilHour(int hour);
  /// date - (hours, minutes, seconds) as "yyyy-MM-dd HH:mm:ss".
  static std::string FormatDateMinusTime(const engine::DateTime& date, int hours, int minutes, int seconds);

  // Text and numbers.
  /// Bytes start .. start+count-1 as a big-endian number (positions wrap every
  /// four bytes); count <= 0 gives 0; a position outside the bytes raises
  /// IndexOutOfRangeError.
  static uint32_t ReadInt(std::span<const uint8_t> bytes, int start, int count);
  /// The text when its length (UTF-16 units) is at most width / 2; otherwise
  /// the prefix before the character at which the display width (1 per
  /// one-byte character, 2 per other unit) reaches `width`.
  static std::string ClampWidth(std::string_view text, int width);
  static std::string EmptyText() { return {}; }
  /// Whether bit (bit mod 64) of the mask is set, bit 63 included.
  static bool HasBit(int64_t mask, int bit);
  /// Equal values, or |(b - a) / a| <= tolerance in single precision.
  static bool ApproxEqual(float a, float b, float tolerance);
  static bool IsNearZero(double x);
  static bool ApproxEqual2(float a1, float a2, float b1, float b2);
  static bool ApproxEqual3(float a1, float a2, float a3, float b1, float b2, float b3);

  /// The scale value of the current device.
  static float DeviceScaleValue();
  /// The table by device generation; 243 outside 18..39.
  static float DeviceScaleValueFor(int generation);

  // Interface conveniences. A missing object or component is logged and nothing happens.
  /// Next frame: the normalized position of the object's scroll rect.
  static void SetScrollPositionNextFrame(const engine::Ref<engine::GameObject>& scrollView, engine::Vector2 position);
  /// Next frame: scrolls the object's scroll rect so that the child, kept
  /// `offset` units inside the view's edges, is in view.
  static void ScrollToChildNextFrame(const engine::Ref<engine::GameObject>& scrollView,
                                     const engine::Ref<engine::GameObject>& child, float offset);
  /// At the end of this frame: the vertical normalized position of the object's scroll rect.
  static void ScrollToPosition(const engine::Ref<engine::GameObject>& scrollView, float position);
  /// At the end of this frame: the item's top edge `offset` units below the top of the content.
  static void ScrollToItem(const engine::Ref<engine::GameObject>& scrollView, const engine::Ref<engine::Transform>& item,
                           float offset);
  /// Sizes the object's rect to its text's preferred width and height and
  /// returns that size; zero for an object without a text.
  static engine::Vector2 FitToText(const engine::Ref<engine::GameObject>& go);
};

}  // namespace kestrel
