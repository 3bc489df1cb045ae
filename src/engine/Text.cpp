/*
 * Turns a composite format and its arguments into text. FormatArgs scans the format, copies
 * literal text and hands each item's format part to FormatArg::ToString, which chooses by the
 * argument's kind. Numbers then go either to FormatNumber, for a letter with an optional digit
 * count, or to FormatCustomNumber, for a placeholder pattern; both build on FormatFixed for
 * rounding. Malformed items and unknown number letters throw FormatError, so no partial text is
 * returned.
 */
#include "engine/Text.h"

#include "engine/DateTime.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestrel::engine {
namespace {

// Adds one unit in the last place of a plain decimal text ("-1.99" -> "-2.00").
void IncrementLast(std::string& s) {
  // Carries from the right, stepping over the point and the sign: a 9 becomes 0 and the carry
  // moves on, any other digit absorbs it.
  size_t i = s.size();
  while (i-- > 0) {
    if (s[i] == '.' || s[i] == '-') continue;
    if (s[i] != '9') {
      ++s[i];
      return;
    }
    s[i] = '0';
  }
  // Every digit was 9, so a new leading 1 goes in after the sign: "-9.99" has become "-0.00" and
  // ends as "-10.00".
  s.insert(s[0] == '-' ? 1 : 0, 1, '1');
}

// Fixed-point text, halves rounded away from zero as the class library does
// (printf rounds exact halves to even).
std::string FormatFixed(double v, int digits) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  std::string s = buf;
  // Below 1e15 the text with 30 extra digits fits the buffer easily.
  if (std::isfinite(v) && std::fabs(v) < 1e15) {
    char exact[400];
    std::snprintf(exact, sizeof exact, "%.*f", digits + 30, v);
    std::string_view e = exact;
    size_t cut = e.size() - 30;
    // An exact half shows as a 5 followed only by zeros. 0.125 to two digits is cut to "0.12" and
    // raised to "0.13"; 2.675 is stored just below the half, reads 2.67499... and keeps printf's
    // "2.67".
    if (e[cut] == '5' && e.find_first_not_of('0', cut + 1) == std::string_view::npos) {
      // With no digits asked for, the character before the cut is the decimal point, which must go
      // too: 2.5 gives "2", then "3".
      s.assign(e.substr(0, digits == 0 ? cut - 1 : cut));
      IncrementLast(s);
    }
  }
  // The class library never prints a negative zero.
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// Shortest text that round-trips, as the class library prints doubles and
// floats; exponents as "E+20" / "E-05".
std::string FormatGeneral(double v, bool single) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  if (single) {
    // Tries rising precision until the text parses back to the same float; nine digits are enough
    // for any float. The comparison must be made in float, since 0.1f widened to double is not the
    // double 0.1.
    for (int precision = 1; precision <= 9; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, v);
      if (std::strtof(buf, nullptr) == static_cast<float>(v)) break;
    }
  } else {
    // 15 digits already give short text for simple values, because %g drops trailing zeros: 0.1
    // prints as "0.1". The sum 0.1 + 0.2 needs 17 and prints as 0.30000000000000004.
    for (int precision = 15; precision <= 17; ++precision) {
      std::snprintf(buf, sizeof buf, "%.*g", precision, v);
      if (std::strtod(buf, nullptr) == v) break;
    }
  }
  std::string s = buf;
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

// Reads the count after the format letter: "F3" gives 3, while "F" alone or a non-digit after the
// letter gives the fallback. Stopping at 99 keeps d from overflowing and bounds the buffers
// callers need.
int DigitsOf(std::string_view f, int fallback) {
  if (f.size() <= 1) return fallback;
  int d = 0;
  for (char c : f.substr(1)) {
    if (c < '0' || c > '9') return fallback;
    d = d * 10 + (c - '0');
    if (d > 99) return 99;
  }
  return d;
}

// Tells "F2" from a pattern such as "#,0.00": one letter, then nothing but digits. Callers rely on
// a true result meaning that the format is not empty.
bool IsStandardNumeric(std::string_view f) {
  if (f.empty() || !std::isalpha(static_cast<unsigned char>(f[0]))) return false;
  for (char c : f.substr(1))
    if (c < '0' || c > '9') return false;
  return true;
}

// Inserts "," every three digits of the integer part of a plain number text.
std::string Group(std::string s) {
  size_t start = s[0] == '-' ? 1 : 0;
  size_t dot = s.find('.');
  size_t end = dot == std::string::npos ? s.size() : dot;
  // Works leftwards from the point, so an insertion never shifts a position still to be visited.
  // The bound leaves no comma straight after the sign: "-123456.7" becomes "-123,456.7" and stops.
  for (size_t pos = end; pos > start + 3;) {
    pos -= 3;
    s.insert(pos, 1, ',');
  }
  return s;
}

// printf writes at least two exponent digits, this form at least three: 1234.5 with two digits
// goes from "1.23e+03" to "1.23E+003".
std::string FormatExponent(double v, int digits, bool upper) {
  char buf[400];
  std::snprintf(buf, sizeof buf, "%.*e", digits, v);
  std::string s = buf;
  size_t e = s.find('e');
  if (e == std::string::npos) return s;  // nan, inf
  std::string mant = s.substr(0, e);
  char sign = s[e + 1];
  std::string exp = s.substr(e + 2);
  while (exp.size() < 3) exp.insert(0, 1, '0');
  return mant + (upper ? 'E' : 'e') + sign + exp;
}

// Custom numeric pattern: literal text around one run of 0 # , . placeholders;
// '%' multiplies by 100; quotes and '\\' give literals.
std::string FormatCustomNumber(double v, std::string_view f) {
  // The scan collects literal text before and after the number and counts its placeholders. For
  // "#,##0.00" it finds minInt 1, minFrac 2, maxFrac 2 and grouping, so 1234.5 becomes "1,234.50".
  std::string prefix, suffix;
  int minInt = 0, minFrac = 0, maxFrac = 0;
  bool group = false, sawDot = false, inNumber = false, doneNumber = false, percent = false;
  std::string* lit = &prefix;
  for (size_t i = 0; i < f.size(); ++i) {
    char c = f[i];
    // The first other character after the run ends it for good; later placeholder characters are
    // copied as literal text.
    bool placeholder = c == '0' || c == '#' || ((c == ',' || c == '.') && !doneNumber);
    if (placeholder && !doneNumber) {
      inNumber = true;
      if (c == '.') sawDot = true;
      else if (c == ',') group = group || !sawDot;
      else if (sawDot) {
        ++maxFrac;
        // A 0 makes every decimal place up to its own mandatory, so "0.#0" keeps two places even
        // though the first is a #.
        if (c == '0') minFrac = maxFrac;
      } else if (c == '0') {
        ++minInt;
      }
      continue;
    }
    if (inNumber) {
      doneNumber = true;
      lit = &suffix;
    }
    if (c == '\'' || c == '"') {
      size_t close = f.find(c, i + 1);
      if (close == std::string_view::npos) throw FormatError("unterminated quoted text in a number format");
      lit->append(f.substr(i + 1, close - i - 1));
      i = close;
    } else if (c == '\\') {
      if (i + 1 < f.size()) *lit += f[++i];
    } else {
      if (c == '%') percent = true;
      *lit += c;
    }
  }
  // A pattern without placeholders yields just its literal text; the value does not appear.
  if (!inNumber) return prefix;
  if (percent) v *= 100;
  std::string s = FormatFixed(v, maxFrac);
  bool neg = s[0] == '-';
  if (neg) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string ip = dot == std::string::npos ? s : s.substr(0, dot);
  std::string fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
  // Only # stood before the point, so a lone zero is dropped: 0.5 under "#.##" gives ".5".
  if (ip == "0" && minInt == 0) ip.clear();
  while (static_cast<int>(ip.size()) < minInt) ip.insert(0, 1, '0');
  // Grouping comes after the zero padding, so that the padding is grouped as well: 5 under "0,000"
  // gives "0,005".
  if (group && !ip.empty()) ip = Group(ip);
  std::string num = ip + (fp.empty() ? "" : "." + fp);
  // The sign goes next to the digits, after the prefix: -5 under "$0" gives "$-5".
  if (neg && num.find_first_not_of("0.,") != std::string::npos) num.insert(0, 1, '-');
  return prefix + num + suffix;
}

// Needs a non-empty format, as it reads the first character at once; both callers check with
// IsStandardNumeric. Letter case matters only for E, where it sets the case of the exponent mark.
std::string FormatNumber(double v, bool integral, bool single, std::string_view format) {
  const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(format[0])));
  switch (letter) {
    case 'F': return FormatFixed(v, DigitsOf(format, 2));
    case 'N': return Group(FormatFixed(v, DigitsOf(format, 2)));
    case 'C': {
      // Formats the magnitude so that the sign can stand before the currency mark: -1234.5 gives
      // "-¤1,234.50".
      std::string s = Group(FormatFixed(v < 0 ? -v : v, DigitsOf(format, 2)));
      return (v < 0 ? "-\u00A4" : "\u00A4") + s;
    }
    case 'P': return Group(FormatFixed(v * 100.0, DigitsOf(format, 2))) + " %";
    case 'E': return FormatExponent(v, DigitsOf(format, 6), format[0] == 'E');
    case 'G':
    case 'R':
      if (format.size() > 1 && letter == 'G') {
        int digits = DigitsOf(format, 0);
        if (digits > 0) {
          // Room for 99 digits, sign, point and a three-digit exponent.
          char buf[128];
          std::snprintf(buf, sizeof buf, "%.*G", digits, v);
          return buf;
        }
      }
      // Whole numbers are written out without an exponent, however large.
      if (integral) return FormatFixed(v, 0);
      return FormatGeneral(v, single);
    default: throw FormatError("unknown number format");
  }
}

}  // namespace

// A date is packed into the two integer fields, ticks in i_ and its kind in u_; ToString rebuilds
// it from both.
FormatArg::FormatArg(const DateTime& d)
    : kind_(Kind::DateTime), i_(d.Ticks()), u_(static_cast<uint64_t>(d.Kind())) {}
FormatArg::FormatArg(const TimeSpan& t) : kind_(Kind::TimeSpan), i_(t.ticks) {}

std::string FormatArg::ToString(std::string_view format) const {
  char letter = format.empty() ? '\0' : format[0];
  switch (kind_) {
    case Kind::Null: return "";
    case Kind::Text: return text_;
    case Kind::Bool: return i_ ? "True" : "False";
    case Kind::DateTime: return engine::DateTime(i_, static_cast<DateTimeKind>(u_)).ToString(format);
    case Kind::TimeSpan: return engine::TimeSpan(i_).ToString(format);
    case Kind::Int:
    case Kind::UInt: {
      bool neg = kind_ == Kind::Int && i_ < 0;
      // Negating in unsigned arithmetic is defined even for the smallest int64_t, whose magnitude
      // does not fit the signed type.
      uint64_t mag = kind_ == Kind::UInt ? u_ : (neg ? 0 - static_cast<uint64_t>(i_) : static_cast<uint64_t>(i_));
      if (letter == 'X' || letter == 'x') {
        char buf[32];
        // Hex shows the bits of the value widened to 64 bits, so -1 prints sixteen F's.
        uint64_t bits = kind_ == Kind::UInt ? u_ : static_cast<uint64_t>(i_);
        std::snprintf(buf, sizeof buf, letter == 'X' ? "%llX" : "%llx", static_cast<unsigned long long>(bits));
        std::string s = buf;
        int width = DigitsOf(format, 0);
        if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        return s;
      }
      if (letter == 'D' || letter == 'd') {
        std::string s = std::to_string(mag);
        int width = DigitsOf(format, 0);
        // The width counts digits only, the sign comes on top: -5 under "D3" gives "-005".
        if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        return neg ? "-" + s : s;
      }
      // Printed from the integer itself, which keeps every digit; a double holds all integers
      // exactly only up to 2^53.
      if (format.empty() || ((letter == 'G' || letter == 'g' || letter == 'R' || letter == 'r') && format.size() == 1))
        return (neg ? "-" : "") + std::to_string(mag);
      double v = kind_ == Kind::UInt ? static_cast<double>(u_) : static_cast<double>(i_);
      if (IsStandardNumeric(format)) return FormatNumber(v, true, false, format);
      return FormatCustomNumber(v, format);
    }
    case Kind::Float:
      if (format.empty()) return FormatGeneral(f_, single_);
      if (IsStandardNumeric(format)) {
        if (letter == 'D' || letter == 'd' || letter == 'X' || letter == 'x')
          throw FormatError("integer format given a floating-point value");
        return FormatNumber(f_, false, single_, format);
      }
      return FormatCustomNumber(f_, format);
  }
  return "";
}

std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // Opening braces consume their own closing one below, so a } met here must be doubled.
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatError("input string was not in a correct format");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    // The item ends at the first }, so its format part cannot contain one. "{0,-8:F2}" splits into
    // index 0, alignment -8 and format "F2".
    size_t close = format.find('}', i);
    if (close == std::string_view::npos) throw FormatError("input string was not in a correct format");
    std::string_view item = format.substr(i + 1, close - i - 1);
    size_t p = 0;
    size_t index = 0;
    bool any = false;
    while (p < item.size() && item[p] >= '0' && item[p] <= '9') {
      index = index * 10 + static_cast<size_t>(item[p] - '0');
      // Checked at each digit, so a long run of digits cannot overflow the index; the alignment is
      // limited the same way.
      if (index > 1000000) throw FormatError("format index too large");
      ++p;
      any = true;
    }
    if (!any) throw FormatError("input string was not in a correct format");
    while (p < item.size() && item[p] == ' ') ++p;
    long align = 0;
    if (p < item.size() && item[p] == ',') {
      ++p;
      bool neg = false;
      if (p < item.size() && item[p] == '-') {
        neg = true;
        ++p;
      }
      bool digits = false;
      while (p < item.size() && item[p] >= '0' && item[p] <= '9') {
        align = align * 10 + (item[p] - '0');
        if (align > 100000) throw FormatError("alignment too large");
        ++p;
        digits = true;
      }
      if (!digits) throw FormatError("input string was not in a correct format");
      if (neg) align = -align;
    }
    while (p < item.size() && item[p] == ' ') ++p;
    std::string_view itemFormat;
    if (p < item.size()) {
      if (item[p] != ':') throw FormatError("input string was not in a correct format");
      itemFormat = item.substr(p + 1);
    }
    if (index >= count) throw FormatError("index (zero based) must be less than the size of the argument list");
    std::string text = args[index].ToString(itemFormat);
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (text.size() < width) {
      // A positive alignment pads on the left: 1.5 under "{0,6:F2}" gets two spaces before "1.50".
      // Text longer than the width is never cut.
      if (align > 0) text.insert(0, width - text.size(), ' ');
      else text.append(width - text.size(), ' ');
    }
    out += text;
    i = close;
  }
  return out;
}

std::string Format(std::string_view format, std::initializer_list<FormatArg> args) {
  return FormatArgs(format, args.begin(), args.size());
}

}  // namespace kestrel::engine
