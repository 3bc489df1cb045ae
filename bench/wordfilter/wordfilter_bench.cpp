// The word filter (module 703, both engines as it composes them) over
// synthetic lists of 10,000 and 50,000 words and texts of 20 and 200 units,
// beside a naive fold-and-search (the baseline) and a plain Aho-Corasick over
// the folded text; and the build of both engines with the heap it keeps,
// beside building a hash set of the folded words.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/Resources.h"
#include "wordfilter/ReferenceSearches.h"  // tests/
#include "wordfilter/TextConvert.h"
#include "wordfilter/TextUnits.h"
#include "wordfilter/WordFilter.h"

namespace {

using namespace kestrel;

// Mostly ideographs from a pool of 3,000, some ASCII letters and capitals.
char16_t RandomUnit(std::mt19937& rng) {
  std::uniform_int_distribution<int> kind(0, 9), cjk(0, 2999), letter(0, 25);
  int k = kind(rng);
  // Seven draws in ten give an ideograph, two a small letter and one a capital. The ideographs
  // span 0x4E00 to 0x59B7, so each character is a single UTF-16 unit and no surrogates occur.
  if (k < 7) return static_cast<char16_t>(0x4E00 + cjk(rng));
  if (k < 9) return static_cast<char16_t>(u'a' + letter(rng));
  return static_cast<char16_t>(u'A' + letter(rng));
}

std::vector<std::u16string> MakeWords(size_t count) {
  // Seeding with the count gives the same list on each run with the same library, and different
  // lists for the two sizes.
  std::mt19937 rng(static_cast<unsigned>(count));
  // Both bounds are inclusive, so words have two to six units. Repeated words are not filtered
  // out.
  std::uniform_int_distribution<int> len(2, 6);
  std::vector<std::u16string> words(count);
  for (auto& w : words) {
    w.resize(static_cast<size_t>(len(rng)));
    for (char16_t& c : w) c = RandomUnit(rng);
  }
  return words;
}

// Texts with a listed word planted in every fourth.
std::vector<std::u16string> MakeTexts(const std::vector<std::u16string>& words, size_t length) {
  std::mt19937 rng(static_cast<unsigned>(length));
  std::vector<std::u16string> texts(64);
  for (size_t t = 0; t < texts.size(); ++t) {
    std::u16string& s = texts[t];
    s.resize(length);
    for (char16_t& c : s) c = RandomUnit(rng);
    if (t % 4 == 0) {
      const std::u16string& w = words[rng() % words.size()];
      // The word overwrites as many units as it has, starting in the middle: in a text of 20 a
      // six-unit word covers units 10 to 15. If it ran past the end, replace would lengthen the
      // text, and the resize below would cut it back to length.
      s.replace(length / 2, w.size(), w);
      s.resize(length);
    }
  }
  return texts;
}

// Everything derived from one word count. The entries of folded are in the order of words, plain
// is built from folded, and texts is filled on demand with the text length as its key.
struct Fixture {
  std::vector<std::u16string> words, folded;
  std::unique_ptr<ui::WordFilter> filter;
  std::unique_ptr<testing::TextbookAutomaton> plain;
  std::map<size_t, std::vector<std::u16string>> texts;
};

// Each word, the last included, is followed by a line break, and the whole is converted to UTF-8
// for the text asset.
std::string ListText(const std::vector<std::u16string>& words) {
  std::u16string joined;
  for (const auto& w : words) joined += w + u"\r\n";
  return ui::Utf8(joined);
}

// The asset is static because the list source hands out a reference to it after this function's
// setup line has passed. A new call replaces it, and the source then serves the newer list. Init
// returns a routine that does nothing more here than the single MoveNext drives it to do.
std::unique_ptr<ui::WordFilter> BuildFilter(const std::string& list) {
  static std::unique_ptr<engine::TextAsset> asset;
  asset = std::make_unique<engine::TextAsset>("words", list);
  ui::WordFilter::SetListSource({[](const std::string&) { return engine::Ref<engine::TextAsset>(asset.get()); }, {}});
  auto filter = std::make_unique<ui::WordFilter>();
  filter->Init()->MoveNext();
  return filter;
}

// The library may call a benchmark function several times while it settles on an iteration count,
// so fixtures are kept by word count and built once, before the timed loop. The map holds
// pointers, and a returned reference stays valid as other sizes are added.
Fixture& Get(size_t count) {
  static std::map<size_t, std::unique_ptr<Fixture>> cache;
  auto& f = cache[count];
  if (!f) {
    f = std::make_unique<Fixture>();
    f->words = MakeWords(count);
    for (const auto& w : f->words) f->folded.push_back(ui::TextConvert::Fold(w));
    f->filter = BuildFilter(ListText(f->words));
    f->plain = std::make_unique<testing::TextbookAutomaton>(f->folded);
  }
  return *f;
}

const std::vector<std::u16string>& Texts(Fixture& f, size_t length) {
  // A new key yields an empty vector, which marks texts not made yet; MakeTexts returns 64, so a
  // filled entry is never empty. Map nodes do not move, so the reference survives later
  // insertions.
  auto& t = f.texts[length];
  if (t.empty()) t = MakeTexts(f.words, length);
  return t;
}

// Registers the four combinations; range(0) is the word count and range(1) the text length.
void Args(benchmark::internal::Benchmark* b) {
  for (int count : {10000, 50000})
    for (int length : {20, 200}) b->Args({count, length});
}

void Contains_Baseline(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0, hits = 0;
  for (auto _ : state) {
    // Folding is inside the loop because the words were folded beforehand and the raw text must be
    // brought to the same form to match.
    std::u16string text = ui::TextConvert::Fold(texts[i++ % texts.size()]);
    bool found = false;
    for (const auto& w : f.folded)
      if (text.find(w) != std::u16string::npos) {
        found = true;
        break;
      }
    // The total grows with the number of iterations, so it is comparable between runs only
    // relative to that number.
    hits += found;
    benchmark::DoNotOptimize(found);
  }
  state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(Contains_Baseline)->Apply(Args);

void Contains_PlainAhoCorasick(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    std::u16string text = ui::TextConvert::Fold(texts[i++ % texts.size()]);
    // Search collects its matches before empty() is asked, whereas the naive loop above stops at
    // the first word found.
    benchmark::DoNotOptimize(f.plain->Search(text).empty());
  }
}
BENCHMARK(Contains_PlainAhoCorasick)->Apply(Args);

void Contains(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0;
  // The raw text goes in; unlike the two variants above, no separate Fold call comes first.
  for (auto _ : state) benchmark::DoNotOptimize(f.filter->Contains(texts[i++ % texts.size()]));
}
BENCHMARK(Contains)->Apply(Args);

void Replace_Baseline(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const std::u16string& raw = texts[i++ % texts.size()];
    std::u16string text = ui::TextConvert::Fold(raw), out = raw;
    // The search resumes one unit after each match start, so overlapping matches count: "aa" in
    // "aaa" is found at 0 and 1, and all three units are masked. Positions found in the folded
    // text index the raw copy, which relies on folding keeping one unit for one unit.
    for (const auto& w : f.folded)
      for (size_t at = text.find(w); at != std::u16string::npos; at = text.find(w, at + 1))
        for (size_t k = 0; k < w.size(); ++k) out[at + k] = u'*';
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(Replace_Baseline)->Apply(Args);

void Replace_PlainAhoCorasick(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) {
    const std::u16string& raw = texts[i++ % texts.size()];
    std::u16string out = raw;
    // A match's end is inclusive: start 3 and end 5 mask units 3, 4 and 5.
    for (const testing::Found& m : f.plain->Search(ui::TextConvert::Fold(raw)))
      for (int k = m.start; k <= m.end; ++k) out[static_cast<size_t>(k)] = u'*';
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(Replace_PlainAhoCorasick)->Apply(Args);

void Replace(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  const auto& texts = Texts(f, static_cast<size_t>(state.range(1)));
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.filter->Replace(texts[i++ % texts.size()]));
}
BENCHMARK(Replace)->Apply(Args);

void Build_Baseline(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    std::unordered_set<std::u16string> set;
    // Folding is part of the measured build, and words that fold alike share one set entry.
    for (const auto& w : f.words) set.insert(ui::TextConvert::Fold(w));
    benchmark::DoNotOptimize(set.size());
  }
}
BENCHMARK(Build_Baseline)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Builds both engines from the list; "heap" is what the built filter keeps.
void Build(benchmark::State& state) {
  Fixture& f = Get(static_cast<size_t>(state.range(0)));
  // The list text is prepared ahead of the loop, so joining and encoding it are not timed.
  std::string list = ListText(f.words);
  double kept = 0;
  for (auto _ : state) {
    size_t before = mallinfo2().uordblks;
    std::unique_ptr<ui::WordFilter> filter = BuildFilter(list);
    // Read while the filter is still alive. Each iteration overwrites the value, so the counter
    // reports the last build; the filter is then freed at the end of the iteration, within the
    // timed part.
    kept = static_cast<double>(mallinfo2().uordblks - before);
    benchmark::DoNotOptimize(filter.get());
  }
  state.counters["heap"] = benchmark::Counter(kept, benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}
BENCHMARK(Build)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
