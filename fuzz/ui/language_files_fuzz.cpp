// A language index and a language file as the loader reads them. The input
// is split at its first 0xFF byte: before it the index, after it the file
// (given twice, so the second names a loaded language). Besides not
// crashing: every listed name comes back, a refused file registers nothing,
// and after readiness every lookup gives a text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "ui/LanguageManager.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using kestrel::ui::LanguageManager;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t cut = input.find('\xff');
  std::string_view index = input.substr(0, cut);
  std::string_view file = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);

  std::vector<std::string> files;
  std::string error;
  if (LanguageManager::ParseIndex(index, files, error)) {
    Check(error.empty());
  } else {
    Check(files.empty() && !error.empty());
  }

  LanguageManager& lm = LanguageManager::GetInstance();
  lm.Reset();
  lm.SetExpectedFileCount(2);
  const bool first = lm.ParseLanguageFile(file);
  lm.SelectInitialLanguage(1);
  Check(!lm.ParseLanguageFile(file));  // the same language again, or unreadable again
  lm.SelectInitialLanguage(2);
  Check(lm.IsReady());
  Check(lm.GetLanguageNames().size() == (first ? 1u : 0u));
  for (int id : {-1, 0, 1, 3, 10, 2147483647}) {
    std::string text = lm.GetText(id);
    if (!first) Check(text == LanguageManager::MissingText(id));
  }
  if (first) Check(lm.LookupText(lm.GetLanguageNames().front(), 1) == lm.GetLanguageNames().front());
  lm.Reset();
  lm.Unload();
  return 0;
}
