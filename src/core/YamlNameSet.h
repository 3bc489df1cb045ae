#pragma once
// A set of asset names read from a YAML list, with an index fed from the
// entries of one kind. The file is a sequence of entries:
//
//   - name: ui_common.spriteatlas
//     path: Assets/Res/UI/ui_common.spriteatlas
//   - name: hero.prefab
//     path: Assets/Res/Hero/hero.prefab
//
// Every entry's path goes into the name set. For an entry whose name ends
// with kIndexedSuffix, the path with PathFragment replaced by kReplacement is
// also passed to the index (TIndex is called with one text). A missing file
// gives an empty set; a file that does not read is logged and gives an empty set.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace kestrel {

struct YamlNameEntry {
  std::string name;
  std::string path;
};

namespace detail {
/// The file's entries; nothing for a missing file, nothing after a logged error for a bad one.
std::optional<std::vector<YamlNameEntry>> ReadYamlNameEntries(const std::filesystem::path& path);
/// `text` with every occurrence of `fragment` replaced.
std::string ReplaceAll(std::string text, std::string_view fragment, std::string_view replacement);
}  // namespace detail

template <class TIndex>
class YamlNameSet {
 public:
  static constexpr std::string_view kIndexedSuffix = ".spriteatlas";
  static constexpr std::string_view kReplacement = "";
  /// The path part that the index does not want; the resources' root folder.
  static inline std::string PathFragment = "Assets/Res/";

  explicit YamlNameSet(const std::filesystem::path& path, TIndex index = TIndex()) : index_(std::move(index)) {
    auto entries = detail::ReadYamlNameEntries(path);
    if (!entries) return;
    for (const YamlNameEntry& e : *entries) {
      if (e.name.size() >= kIndexedSuffix.size() &&
          std::string_view(e.name).substr(e.name.size() - kIndexedSuffix.size()) == kIndexedSuffix)
        index_(detail::ReplaceAll(e.path, PathFragment, kReplacement));
      names_.insert(e.path);
    }
  }

  bool Contains(std::string_view name) const { return names_.count(std::string(name)) > 0; }
  /// The index applied to `key`.
  decltype(auto) Lookup(std::string_view key) { return index_(std::string(key)); }

  size_t Count() const { return names_.size(); }
  TIndex& index() { return index_; }

 private:
  std::unordered_set<std::string> names_;
  TIndex index_;
};

}  // namespace kestrel
