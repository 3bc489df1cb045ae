#pragma once
// Module 703. The sensitive-word filter the scripts use: at start-up its
// init enumerator reads the word list (one word per line, lines split on CR
// and LF, empty lines dropped, no trimming) and builds two engines from it.
// Contains asks engine A (folding, boundary test, one skipped character),
// then engine B (skip set, absorbed repeats, no boundary test). Replace masks
// with '*' what engine A finds, then what engine B finds in that result; the
// length in code units never changes.
//
// The word list comes through a loader hook, which the application fills
// with the resource manager (a load, then an unload of the same path and
// type); until then the engine's built-in resources serve it. Contains and
// Replace before Init raise NullReferenceError. Main thread only: engine B
// writes scratch state while it searches.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/IModule.h"
#include "core/Singleton.h"
#include "engine/Object.h"

namespace kestrel::engine {
class TextAsset;
}

namespace kestrel::ui {

class TolerantWordSearch;
class AutomatonWordSearch;

class WordFilter final : public Singleton<WordFilter>, public IModule {
 public:
  static constexpr int kModuleId = 703;
  static constexpr char16_t kMask = u'*';

  /// Loads the text asset at a path; Unload releases that load.
  struct ListSource {
    std::function<engine::Ref<engine::TextAsset>(const std::string& path)> load;
    std::function<void(const std::string& path)> unload;
  };
  /// An empty source restores the built-in resources.
  static void SetListSource(ListSource source);

  /// Scripts may make filters of their own besides the module's instance.
  WordFilter();
  ~WordFilter() override;

  /// Yields once, after both engines are built.
  engine::EnumeratorPtr Init() override;
  void Release() override {}
  void EarlyUpdate() override {}
  void Update() override {}
  void LateUpdate() override {}
  void FixedUpdate() override {}

  bool Contains(std::u16string_view text) const;
  std::u16string Replace(std::u16string_view text) const;
  /// The same through UTF-8 (ill-formed input becomes U+FFFD first).
  bool ContainsText(std::string_view utf8) const;
  std::string ReplaceText(std::string_view utf8) const;

  /// The words of a list text: split on CR and LF, empty pieces dropped, no trimming.
  static std::vector<std::u16string> SplitList(std::u16string_view text);

  /// True once Init has built the engines.
  bool IsBuilt() const { return engineA_ != nullptr; }

 private:
  friend class WordFilterInit;
  /// Creates both engines, then loads the list (a missing one is logged).
  void Build();
  void Load(const engine::TextAsset* asset);

  std::unique_ptr<TolerantWordSearch> engineA_;
  std::unique_ptr<AutomatonWordSearch> engineB_;
};

}  // namespace kestrel::ui
