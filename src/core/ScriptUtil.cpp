/*
 * Gathers helpers for time texts, byte and bit reading, text clamping and scroll requests. They
 * share one set of replaceable callbacks for server time, time of day and device generation:
 * setters store a callback under a mutex, and readers copy it under the same mutex, call the copy
 * after unlocking and fall back to a local value when none is set. Date parsing and serial-day
 * conversion both end in ToUnixSeconds. Scroll requests start coroutines on a shared host
 * component, so their effect comes after the call has returned.
 */
#include "core/ScriptUtil.h"

#include <charconv>
#include <cmath>
#include <mutex>
#include <vector>

#include "core/CollectionErrors.h"
#include "core/GameObjectSingleton.h"
#include "core/Log.h"
#include "core/ScrollViewUtil.h"
#include "engine/GameObject.h"
#include "engine/Text.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"

namespace kestrel {
namespace {

using engine::DateTime;
using engine::TimeSpan;

// The mutex guards the three callbacks; an empty callback makes its reader use the fallback.
struct Hooks {
  std::mutex mutex;
  std::function<int64_t()> serverNow;
  std::function<int()> serverTimeOfDay;
  std::function<int()> deviceGeneration;
};

// The function-local static is built on first use, so setting a hook does not depend on the
// initialization order of globals.
Hooks& GetHooks() {
  static Hooks hooks;
  return hooks;
}

// Returns a copy so that the lock is released before the callback runs. A callback that sets a
// hook itself would otherwise lock the same non-recursive mutex twice.
template <class F>
F CopyHook(F Hooks::*member) {
  Hooks& h = GetHooks();
  std::lock_guard<std::mutex> lock(h.mutex);
  return h.*member;
}

// Yields one piece more than there are separators, so empty text gives one empty piece and two
// adjacent separators give an empty piece between them. The pieces are views into text and must
// not outlive its storage.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

int ParseInt(std::string_view s) {
  std::string_view digits = s;
  // from_chars accepts a leading minus but no plus, so the plus is dropped here; the error message
  // still quotes the piece as given.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  int value = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The whole piece must be consumed: "12x" stops early, an empty piece has no digits and a value
  // beyond int sets ec.
  if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
    throw engine::FormatError("not a decimal number: \"" + std::string(s) + "\"");
  return value;
}

// Decodes one UTF-8 sequence at text[i]; a malformed byte counts as one
// character of its own (U+FFFD). Returns the sequence length.
size_t DecodeUtf8(std::string_view text, size_t i, uint32_t& cp) {
  const auto b0 = static_cast<uint8_t>(text[i]);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  // The lead byte gives the length, so C3 starts two bytes. A stray continuation byte (80 to BF)
  // gets 0, as do C0 and C1, which could only start overlong forms.
  size_t len = b0 >= 0xF0 && b0 <= 0xF4 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC2 && b0 < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > text.size()) {
    cp = 0xFFFD;
    return 1;
  }
  // Keeps the payload bits of the lead byte. For C3 A9, C3 & 1F is 3, and appending the six bits
  // 29 (hex) of A9 gives E9.
  uint32_t v = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    const auto b = static_cast<uint8_t>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      cp = 0xFFFD;
      return 1;
    }
    v = (v << 6) | (b & 0x3F);
  }
  // Refuses a value that a shorter sequence could hold, a surrogate and anything past 10FFFF.
  // Returning 1 lets the caller resume at the very next byte.
  const uint32_t minimum = len == 2 ? 0x80 : len == 3 ? 0x800 : 0x10000;
  if (v < minimum || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) {
    cp = 0xFFFD;
    return 1;
  }
  cp = v;
  return len;
}

}  // namespace

// Passing an empty function removes the hook and brings the fallback back.
void ScriptUtil::SetServerNowSource(std::function<int64_t()> source) {
  std::lock_guard<std::mutex> lock(GetHooks().mutex);
  GetHooks().serverNow = std::move(source);
}

void ScriptUtil::SetServerTimeOfDaySource(std::function<int()> source) {
  std::lock_guard<std::mutex> lock(GetHooks().mutex);
  GetHooks().serverTimeOfDay = std::move(source);
}

void ScriptUtil::SetDeviceGenerationSource(std::function<int()> source) {
  std::lock_guard<std::mutex> lock(GetHooks().mutex);
  GetHooks().deviceGeneration = std::move(source);
}

int64_t ScriptUtil::NowUnixSeconds() { return ToUnixSeconds(DateTime::UtcNow()); }

// Integer division drops the fraction, so half a second before 1970 gives 0, not -1.
int64_t ScriptUtil::ToUnixSeconds(const DateTime& date) {
  return (date.Ticks() - DateTime::UnixEpochTicks) / TimeSpan::TicksPerSecond;
}

// "1970-1-2 0:0:10" gives 86410. Two spaces before the time make the second piece empty, which
// then fails the count check below.
int64_t ScriptUtil::ParseToUnixSeconds(std::string_view text) {
  std::vector<std::string_view> pieces = Split(text, ' ');
  if (pieces.size() < 2) throw IndexOutOfRangeError("date text has no time part: \"" + std::string(text) + "\"");
  std::vector<std::string_view> date = Split(pieces[0], '-');
  std::vector<std::string_view> time = Split(pieces[1], ':');
  if (date.size() < 3 || time.size() < 3)
    throw IndexOutOfRangeError("date text needs year-month-day hours:minutes:seconds: \"" + std::string(text) + "\"");
  DateTime d(ParseInt(date[0]), ParseInt(date[1]), ParseInt(date[2]), ParseInt(time[0]), ParseInt(time[1]),
             ParseInt(time[2]));
  return ToUnixSeconds(d);
}

DateTime ScriptUtil::FromUnixSeconds(int64_t seconds) { return DateTime::FromUnixSeconds(seconds); }

std::string ScriptUtil::FormatUnixSeconds(int64_t seconds, std::string_view format) {
  return FromUnixSeconds(seconds).ToString(format);
}

std::string ScriptUtil::FormatServerNow(std::string_view format) {
  auto source = CopyHook(&Hooks::serverNow);
  return FormatUnixSeconds(source ? source() : NowUnixSeconds(), format);
}

std::string ScriptUtil::FormatNow(std::string_view format) { return DateTime::Now().ToString(format); }

std::string ScriptUtil::FormatLocalDate(int64_t seconds, std::string_view format) {
  // The Utc kind marks the value as universal time, so that ToLocalTime applies the zone offset.
  DateTime local = DateTime::FromUnixSeconds(seconds, engine::DateTimeKind::Utc).ToLocalTime();
  if (format.empty()) format = "{0}-{1:D2}-{2:D2}";
  return engine::FormatText(format, local.Year(), local.Month(), local.Day());
}

int64_t ScriptUtil::SerialDayToUnixSeconds(int64_t dayNumber) {
  // Day 1 is 1900-01-01 and the 1900 system counts a 29 February that never
  // was, hence the offset of 2 for dates after February 1900.
  const int64_t base = ToUnixSeconds(DateTime(1900, 1, 1));
  // The base is -25567 days from 1970, so day 25569 gives -25567 + 25567 = 0.
  return base + (dayNumber - 2) * 86400;
}

std::string ScriptUtil::FormatDaysHours(int64_t seconds, std::string_view format) {
  if (format.empty()) return {};
  // 93784 seconds give 1 day and, from the remaining 7384, 2 hours.
  return engine::FormatText(format, seconds / 86400, seconds % 86400 / 3600);
}

std::string ScriptUtil::FormatLargestUnit(int64_t seconds, std::string_view dayFormat, std::string_view hourFormat,
                                          std::string_view minuteFormat) {
  if (seconds >= 86400) return engine::FormatText(dayFormat, seconds / 86400);
  // Seconds are below one day here, so the remainder changes nothing for positive input; negative
  // input stays at or below zero and falls through to the empty text.
  const int64_t rest = seconds % 86400;
  if (rest >= 3600) return engine::FormatText(hourFormat, rest / 3600);
  if (rest >= 60) return engine::FormatText(minuteFormat, rest / 60);
  return {};
}

std::string ScriptUtil::FormatTimeUntilHour(int hour) {
  auto source = CopyHook(&Hooks::serverTimeOfDay);
  int64_t now = source ? source() : DateTime::Now().TimeOfDay().ticks / TimeSpan::TicksPerSecond;
  // At 20:00 with hour 5, 18000 - 72000 is -54000, and one added day makes 32400, "09:00:00". At
  // exactly the given hour the result is zero, not a full day.
  int64_t diff = static_cast<int64_t>(hour) * 3600 - now;
  if (diff < 0) diff += 86400;
  return TimeSpan(diff * TimeSpan::TicksPerSecond).ToString("c");
}

std::string ScriptUtil::FormatDateMinusTime(const DateTime& date, int hours, int minutes, int seconds) {
  return (date - TimeSpan(hours, minutes, seconds)).ToString("yyyy-MM-dd HH:mm:ss");
}

uint32_t ScriptUtil::ReadInt(std::span<const uint8_t> bytes, int start, int count) {
  if (count <= 0) return 0;
  uint32_t value = 0;
  for (int64_t k = 0; k < count; ++k) {
    // The sum is taken in 64 bits, so a start near the int limit cannot overflow before the range
    // check.
    const int64_t pos = static_cast<int64_t>(start) + k;
    if (pos < 0 || pos >= static_cast<int64_t>(bytes.size()))
      throw IndexOutOfRangeError("byte position " + std::to_string(pos) + " outside " +
                                 std::to_string(bytes.size()) + " bytes");
    // Two bytes 12 34 (hex) get shifts 8 and 0 and give 1234. With a count of 5 the first byte
    // gets shift 0 and is ORed into the same low byte as the fifth.
    const int shift = static_cast<int>(8 * ((count - 1 - k) % 4));
    value |= static_cast<uint32_t>(bytes[static_cast<size_t>(pos)]) << shift;
  }
  return value;
}

std::string ScriptUtil::ClampWidth(std::string_view text, int width) {
  // Length and widths in UTF-16 units, as the scripts' texts are measured.
  int64_t units = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    i += DecodeUtf8(text, i, cp);
    units += cp > 0xFFFF ? 2 : 1;
  }
  // Even if each unit were two columns wide, this text would not exceed the width, so it is
  // returned uncut.
  if (units <= width / 2) return std::string(text);
  int64_t count = 0;
  for (size_t i = 0; i < text.size();) {
    uint32_t cp;
    const size_t len = DecodeUtf8(text, i, cp);
    const int64_t perUnit = cp < 0x80 ? 1 : 2;
    // A character outside the basic plane is two units; it is kept or dropped whole.
    count += perUnit * (cp > 0xFFFF ? 2 : 1);
    const int64_t reachedAt = cp > 0xFFFF ? count - perUnit : count;
    // Reaching the width already cuts: with width 4, "abcd" becomes "abc", while two double-width
    // characters pass the shortcut above and stay whole. Cutting at i keeps UTF-8 sequences
    // intact.
    if (reachedAt >= width || count >= width) return std::string(text.substr(0, i));
    i += len;
  }
  return std::string(text);
}

bool ScriptUtil::HasBit(int64_t mask, int bit) {
  // The mask keeps the shift within 0 to 63, since a larger one is undefined; bit 64 therefore
  // tests bit 0 and bit -1 tests bit 63.
  const uint64_t probe = uint64_t{1} << (static_cast<unsigned>(bit) & 63u);
  return (static_cast<uint64_t>(mask) & probe) != 0;
}

bool ScriptUtil::ApproxEqual(float a, float b, float tolerance) {
  // Settles two zeros and two equal infinities first, whose quotient below would be NaN and
  // compare false.
  if (a == b) return true;
  // The difference is relative to a, so swapping the arguments can change a borderline result. 100
  // and 100.005 differ by about 0.00005 and pass a tolerance of 0.0001.
  return std::fabs((b - a) / a) <= tolerance;
}

// The limit itself does not count as near zero, and neither does NaN.
bool ScriptUtil::IsNearZero(double x) { return std::fabs(x) < static_cast<double>(0.0001f); }

bool ScriptUtil::ApproxEqual2(float a1, float a2, float b1, float b2) {
  return ApproxEqual(a1, b1, 0.0001f) && ApproxEqual(a2, b2, 0.0001f);
}

bool ScriptUtil::ApproxEqual3(float a1, float a2, float a3, float b1, float b2, float b3) {
  return ApproxEqual(a1, b1, 0.0001f) && ApproxEqual(a2, b2, 0.0001f) && ApproxEqual(a3, b3, 0.0001f);
}

float ScriptUtil::DeviceScaleValue() {
  auto source = CopyHook(&Hooks::deviceGeneration);
  return DeviceScaleValueFor(source ? source() : 0);
}

float ScriptUtil::DeviceScaleValueFor(int generation) {
  static constexpr float kValues[] = {
      285.0f, 213.0f, 243.0f, 243.0f, 230.0f, 243.0f, 213.0f, 243.0f, 230.0f, 193.0f, 243.0f,  // 18-28
      285.0f, 213.0f, 243.0f, 230.0f, 243.0f, 243.0f, 193.0f, 196.0f, 243.0f, 230.0f, 282.5f,  // 29-39
  };
  // Must match the table's 22 entries: generation 18 reads index 0 and 39 reads index 21. A new
  // entry needs the upper bound raised with it.
  if (generation < 18 || generation > 39) return 243.0f;
  return kValues[generation - 18];
}

namespace {

// Logs which of the two is missing and returns null, so callers just stop on null.
engine::Ref<engine::ScrollRect> ScrollOf(const engine::Ref<engine::GameObject>& scrollView, const char* operation) {
  if (!scrollView) {
    Log::ErrorFormat("ScriptUtil.{0}: the scroll view is missing", operation);
    return nullptr;
  }
  auto scroll = scrollView->GetComponent<engine::ScrollRect>();
  if (!scroll)
    Log::ErrorFormatWithContext(scrollView.get(), "ScriptUtil.{0}: {1} has no scroll rect", operation,
                                scrollView->name());
  return scroll;
}

}  // namespace

void ScriptUtil::SetScrollPositionNextFrame(const engine::Ref<engine::GameObject>& scrollView,
                                            engine::Vector2 position) {
  auto scroll = ScrollOf(scrollView, "SetScrollPositionNextFrame");
  if (!scroll) return;
  // The scroll rect is resolved now, and the coroutine checks again after its wait that it still
  // exists.
  ComponentSingleton<ScrollViewHost>::GetInstance()->StartCoroutine(
      ScrollViewUtil::SetPositionNextFrame(scroll, position));
}

void ScriptUtil::ScrollToChildNextFrame(const engine::Ref<engine::GameObject>& scrollView,
                                        const engine::Ref<engine::GameObject>& child, float offset) {
  auto scroll = ScrollOf(scrollView, "ScrollToChildNextFrame");
  if (!scroll) return;
  if (!child) {
    Log::Error("ScriptUtil.ScrollToChildNextFrame: the child is missing");
    return;
  }
  ComponentSingleton<ScrollViewHost>::GetInstance()->StartCoroutine(
      ScrollViewUtil::ScrollToChildNextFrame(scroll, engine::RectTransform::Of(child), offset));
}

void ScriptUtil::ScrollToPosition(const engine::Ref<engine::GameObject>& scrollView, float position) {
  // Nothing is checked here, because the coroutine looks up the scroll rect after waiting and logs
  // a missing one then.
  ComponentSingleton<ScrollViewHost>::GetInstance()->StartCoroutine(
      ScrollViewUtil::ScrollToPositionAtEndOfFrame(scrollView, position));
}

void ScriptUtil::ScrollToItem(const engine::Ref<engine::GameObject>& scrollView,
                              const engine::Ref<engine::Transform>& item, float offset) {
  ComponentSingleton<ScrollViewHost>::GetInstance()->StartCoroutine(
      ScrollViewUtil::ScrollToItemAtEndOfFrame(scrollView, item, offset));
}

engine::Vector2 ScriptUtil::FitToText(const engine::Ref<engine::GameObject>& go) {
  auto text = go ? go->GetComponent<engine::Text>() : nullptr;
  if (!text) {
    Log::Error("ScriptUtil.FitToText: the object has no text");
    return {};
  }
  // Both preferred sizes are read before either axis is resized, so the new width cannot influence
  // the height applied here.
  const engine::Vector2 size{text->preferredWidth(), text->preferredHeight()};
  auto rect = engine::RectTransform::Of(go);
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, size.x);
  rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, size.y);
  return size;
}

}  // namespace kestrel
