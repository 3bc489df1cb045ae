#include "engine/Text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kestrel::engine {
namespace {

std::string FormatFixed(double v, int digits) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// Shortest text that round-trips, as the class library prints doubles.
std::string FormatGeneral(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  for (int precision = 15; precision <= 17; ++precision) {
    std::snprintf(buf, sizeof buf, "%.*g", precision, v);
    if (std::strtod(buf, nullptr) == v) break;
  }
  return buf;
}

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

}  // namespace

std::string FormatArg::ToString(std::string_view format) const {
  char spec = format.empty() ? '\0' : format[0];
  switch (kind_) {
    case Kind::Null: return "";
    case Kind::Text: return text_;
    case Kind::Bool: return i_ ? "True" : "False";
    case Kind::Int:
    case Kind::UInt: {
      bool neg = kind_ == Kind::Int && i_ < 0;
      uint64_t mag = kind_ == Kind::UInt ? u_ : (neg ? 0 - static_cast<uint64_t>(i_) : static_cast<uint64_t>(i_));
      if (spec == 'X' || spec == 'x') {
        char buf[32];
        uint64_t bits = kind_ == Kind::UInt ? u_ : static_cast<uint64_t>(i_);
        std::snprintf(buf, sizeof buf, spec == 'X' ? "%llX" : "%llx", static_cast<unsigned long long>(bits));
        std::string s = buf;
        int width = DigitsOf(format, 0);
        if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        return s;
      }
      if (spec == 'D' || spec == 'd') {
        std::string s = std::to_string(mag);
        int width = DigitsOf(format, 0);
        if (static_cast<int>(s.size()) < width) s.insert(0, width - s.size(), '0');
        return neg ? "-" + s : s;
      }
      if (spec == 'F' || spec == 'f' || spec == 'N' || spec == 'n') {
        double v = kind_ == Kind::UInt ? static_cast<double>(u_) : static_cast<double>(i_);
        return FormatFixed(v, DigitsOf(format, 2));
      }
      return (neg ? "-" : "") + std::to_string(mag);
    }
    case Kind::Float:
      if (spec == 'F' || spec == 'f' || spec == 'N' || spec == 'n') return FormatFixed(f_, DigitsOf(format, 2));
      if (spec == 'P' || spec == 'p') return FormatFixed(f_ * 100.0, DigitsOf(format, 2)) + " %";
      return FormatGeneral(f_);
  }
  return "";
}

std::string FormatArgs(std::string_view format, const FormatArg* args, size_t count) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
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
    size_t close = format.find('}', i);
    if (close == std::string_view::npos) throw FormatError("input string was not in a correct format");
    std::string_view item = format.substr(i + 1, close - i - 1);
    size_t p = 0;
    size_t index = 0;
    bool any = false;
    while (p < item.size() && item[p] >= '0' && item[p] <= '9') {
      index = index * 10 + static_cast<size_t>(item[p] - '0');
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
    std::string_view spec;
    if (p < item.size()) {
      if (item[p] != ':') throw FormatError("input string was not in a correct format");
      spec = item.substr(p + 1);
    }
    if (index >= count) throw FormatError("index (zero based) must be less than the size of the argument list");
    std::string text = args[index].ToString(spec);
    size_t width = static_cast<size_t>(align < 0 ? -align : align);
    if (text.size() < width) {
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
