/*
 * Turns paths into addresses, joins and screens text, and formats progress, with no state kept
 * between calls. The entry check combines the record's own path test, a character screen and the
 * MD5 text test, and an entry must pass all three. Conversion to an address resolves relative
 * paths against the current directory.
 */
#include "update-flows/UpdateFlowUtil.h"

#include <cctype>
#include <filesystem>

namespace kestrel::app::flowutil {

std::string Slashes(std::string text) {
  for (char& c : text) {
    if (c == '\\') c = '/';
  }
  return text;
}

std::string AsAddress(const std::string& pathOrUrl) {
  if (pathOrUrl.find("://") != std::string::npos) return Slashes(pathOrUrl);
  std::error_code ec;
  std::string absolute = std::filesystem::absolute(pathOrUrl, ec).string();
  return "file://" + Slashes(ec ? pathOrUrl : absolute);
}

std::string JoinUrl(const std::string& base, const std::string& name) {
  if (base.empty()) return name;
  if (name.empty()) return base;
  bool a = base.back() == '/', b = name.front() == '/';
  if (a && b) return base + name.substr(1);
  if (a || b) return base + name;
  return base + "/" + name;
}

bool IsMd5Text(std::string_view text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool IsSafeEntry(const ResourceEntry& entry) {
  if (!entry.IsSafePath()) return false;
  // No scheme or drive anywhere ("c:", "http:"), and no control characters.
  for (const std::string* s : {&entry.Folder, &entry.Name}) {
    for (char c : *s) {
      if (c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  return IsMd5Text(entry.Hash);
}

bool IsWebAddress(std::string_view address) {
  std::string_view rest;
  if (address.substr(0, 7) == "http://") {
    rest = address.substr(7);
  } else if (address.substr(0, 8) == "https://") {
    rest = address.substr(8);
  } else {
    return false;
  }
  if (rest.empty() || rest.front() == '/') return false;
  for (char c : address) {
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  }
  return true;
}

std::string PercentText(int done, int total) {
  // Integer division rounds down: 199 of 200 shows 99%, so 100% waits until done reaches total.
  int percent = total > 0 ? done * 100 / total : 0;
  return std::to_string(percent) + "%";
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(path, ec);
}

}  // namespace kestrel::app::flowutil
