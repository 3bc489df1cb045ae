// Arbitrary text as a URL (the first line is the parameter's name): the
// lookup never crashes, and a value it finds is one piece of a query: no
// separator or question mark in it, and only for a URL with a query.
#include <cstddef>
#include <cstdint>
#include <string>

#include "ui/CaptureUtil.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const size_t newline = text.find('\n');
  const std::string name = newline == std::string::npos ? std::string("a") : text.substr(0, newline);
  const std::string url = newline == std::string::npos ? text : text.substr(newline + 1);
  const auto value = kestrel::ui::CaptureUtil::GetUrlParameter(url, name);
  if (value) {
    if (url.find('?') == std::string::npos) __builtin_trap();
    if (value->find_first_of("&=?") != std::string::npos) __builtin_trap();
  }
  return 0;
}
