/*
 * Reads the word list once and answers queries through two search engines built from the same
 * words. The enumerator from Init runs Build, which creates the engines, fetches the asset and
 * passes its split lines to both; Contains and Replace need that to have happened. The UTF-8
 * variants convert and delegate to them.
 */
#include "wordfilter/WordFilter.h"

#include <vector>

#include "core/CollectionErrors.h"
#include "core/Log.h"
#include "core/StepOnceInit.h"
#include "engine/Resources.h"
#include "wordfilter/AutomatonWordSearch.h"
#include "wordfilter/FilterTexts.h"
#include "wordfilter/TextUnits.h"
#include "wordfilter/TolerantWordSearch.h"

namespace kestrel::ui {

namespace {

// Created on first use and never destroyed, so it stays usable while other statics are torn down.
WordFilter::ListSource& Source() {
  static auto* source = new WordFilter::ListSource();
  return *source;
}

}  // namespace

// State 0 at creation, 1 after the build step, -1 while running and when finished.

void WordFilter::SetListSource(ListSource source) { Source() = std::move(source); }

// Defined here, where the engine types are complete, because the header only declares them and the
// unique_ptr members must be able to delete them.
WordFilter::WordFilter() = default;
WordFilter::~WordFilter() = default;

engine::EnumeratorPtr WordFilter::Init() {
  return std::make_shared<StepOnceInit>([this] { Build(); }, "the word filter's init cannot be reset");
}

void WordFilter::Build() {
  // Both engines exist before the list is read, so a missing or empty list does not make later
  // queries throw NullReferenceError.
  engineA_ = std::make_unique<TolerantWordSearch>(1);
  engineB_ = std::make_unique<AutomatonWordSearch>();
  const std::string path(texts::kWordListPath);
  ListSource& source = Source();
  engine::Ref<engine::TextAsset> asset = source.load ? source.load(path) : engine::Resources::Load<engine::TextAsset>(path);
  if (!asset) {
    Log::Error(std::string(texts::kWordListMissing));
  } else {
    Load(asset.get());
  }
  // Every load is matched by an unload, also when nothing was found.
  if (source.load && source.unload) source.unload(path);
}

void WordFilter::Load(const engine::TextAsset* asset) {
  if (!asset || asset->text().empty()) return;
  std::vector<std::u16string> words = SplitList(Utf16(asset->text()));
  engineA_->Build(words);
  engineB_->Build(words);
}

std::vector<std::u16string> WordFilter::SplitList(std::u16string_view text) {
  std::vector<std::u16string> words;
  size_t begin = 0;
  // Runs one past the end so that a last line without a break is still emitted. For "ab\r\ncd" the
  // cuts fall at 2, 3 and 6; the empty piece between CR and LF is dropped.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    if (i > begin) words.emplace_back(text.substr(begin, i - begin));
    begin = i + 1;
  }
  return words;
}

bool WordFilter::Contains(std::u16string_view text) const {
  if (!engineA_ || !engineB_) throw NullReferenceError("the word filter is used before its Init has run");
  return engineA_->ContainsAny(text) || engineB_->Contains(text);
}

std::u16string WordFilter::Replace(std::u16string_view text) const {
  if (!engineA_ || !engineB_) throw NullReferenceError("the word filter is used before its Init has run");
  std::u16string r = engineA_->Replace(text, kMask);
  return engineB_->Replace(r, kMask);
}

bool WordFilter::ContainsText(std::string_view utf8) const { return Contains(Utf16(utf8)); }
// The way through UTF-16 replaces ill-formed input even when no word is masked.
std::string WordFilter::ReplaceText(std::string_view utf8) const { return Utf8(Replace(Utf16(utf8))); }

}  // namespace kestrel::ui
