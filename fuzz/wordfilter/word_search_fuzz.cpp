// A word list and a text through every search of the word filter library
// and the filter module. The input is split at its first 0xFF byte: before
// it, the list (UTF-8, one word a line, as the list asset is read); after it,
// the text. The first byte picks whether the text is read as UTF-8 (the
// script boundary) or as raw little-endian code units (any unit, surrogates
// alone included). Besides not crashing, lengths must hold: Replace keeps
// the length, spans lie inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Resources.h"
#include "wordfilter/AutomatonWordSearch.h"
#include "wordfilter/IndexedWordSearch.h"
#include "wordfilter/MultiPassWordSearch.h"
#include "wordfilter/TextUnits.h"
#include "wordfilter/TolerantWordSearch.h"
#include "wordfilter/WordFilter.h"

namespace {

using namespace kestrel::ui;

void Check(bool ok) {
  if (!ok) std::abort();
}

template <class M>
void CheckSpans(const std::vector<M>& matches, const std::u16string& text) {
  for (const M& m : matches) Check(m.Success && m.Start >= 0 && m.Start <= m.End && m.End < static_cast<int>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 4096) return 0;
  std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
  const bool rawText = data[0] & 1;
  size_t cut = in.find('\xff');
  std::string_view listBytes = in.substr(0, cut);
  std::string_view textBytes = cut == std::string_view::npos ? std::string_view() : in.substr(cut + 1);

  std::vector<std::u16string> words = WordFilter::SplitList(Utf16(listBytes));
  std::u16string text;
  if (rawText) {
    for (size_t i = 0; i + 1 < textBytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<uint8_t>(textBytes[i]) | (static_cast<uint8_t>(textBytes[i + 1]) << 8)));
  } else {
    text = Utf16(textBytes);
  }

  TolerantWordSearch a(1);
  a.Build(words);
  a.ContainsAny(text);
  WordMatch first = a.FindFirst(text);
  if (first.Success) CheckSpans(std::vector<WordMatch>{first}, text);
  CheckSpans(a.FindAll(text), text);
  Check(a.Replace(text, u'*').size() == text.size());

  AutomatonWordSearch b;
  b.Build(words);
  b.Contains(text);
  CheckSpans(b.FindAll(text), text);
  Check(b.Replace(text, u'*').size() == text.size());

  MultiPassWordSearch m(1);
  m.Build(words);
  m.ContainsAny(text);
  m.FindFirst(text);
  CheckSpans(m.FindAll(text), text);

  IndexedWordSearch x;
  x.Build(words);
  x.ContainsAny(text);
  CheckSpans(x.FindAll(text), text);
  Check(x.Replace(text, u'*').size() == text.size());

  // The module itself, its list given as the asset's text.
  static kestrel::engine::TextAsset* asset = nullptr;
  delete asset;
  asset = new kestrel::engine::TextAsset("words", std::string(listBytes));
  WordFilter::SetListSource({[](const std::string&) { return kestrel::engine::Ref<kestrel::engine::TextAsset>(asset); }, {}});
  WordFilter filter;
  filter.Init()->MoveNext();
  filter.Contains(text);
  Check(filter.Replace(text).size() == text.size());
  filter.ReplaceText(textBytes);
  return 0;
}
