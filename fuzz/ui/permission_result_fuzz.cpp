// Result strings from the native layer through ProcessResult: either null, or
// one state of 0 to 2 per permission, each then cached.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/RuntimePermissions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 64) return 0;
  // The first byte picks how many permissions there are (0 to 7); the rest is the result text.
  const size_t count = data[0] % 8;
  std::vector<std::string> permissions;
  for (size_t i = 0; i < count; ++i) permissions.push_back("fuzz" + std::to_string(i));
  const std::string digits(reinterpret_cast<const char*>(data + 1), size - 1);
  auto states = kestrel::ui::RuntimePermissions::ProcessResult(permissions, digits);
  if (!states) return 0;
  if (states->size() != permissions.size()) std::abort();
  for (size_t i = 0; i < states->size(); ++i) {
    const int s = (*states)[i];
    if (s < 0 || s > 2) std::abort();
    if (kestrel::ui::RuntimePermissions::GetCachedPermission(permissions[i], -1) != s) std::abort();
  }
  return 0;
}
