/*
 * Turns a YAML sequence of name and path records into the entries YamlNameSet's constructor loops
 * over, and supplies the text replacement it applies to paths bound for the index.
 */
#include "core/YamlNameSet.h"

#include <system_error>

#include "core/Log.h"
#include "core/YamlUtil.h"

namespace kestrel {
namespace {

struct EntryRecord {
  std::string name;
  std::string path;
  template <class A>
  void Fields(A& a) {
    a("name", name);
    a("path", path);
  }
};

}  // namespace

namespace detail {

std::optional<std::vector<YamlNameEntry>> ReadYamlNameEntries(const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  std::vector<EntryRecord> records;
  try {
    records = YamlUtil::DeserializeFile<std::vector<EntryRecord>>(path);
  } catch (const std::exception& e) {
    Log::ErrorConcat("The name list cannot be read", e.what());
    return std::nullopt;
  }
  std::vector<YamlNameEntry> out;
  out.reserve(records.size());
  for (EntryRecord& r : records) out.push_back({std::move(r.name), std::move(r.path)});
  return out;
}

std::string ReplaceAll(std::string text, std::string_view fragment, std::string_view replacement) {
  // An empty fragment matches at every position, so the loop below would not end.
  if (fragment.empty()) return text;
  // The search resumes after the inserted text, so a match formed by a removal stays: taking "ab"
  // out of "aabb" leaves "ab".
  for (size_t at = text.find(fragment); at != std::string::npos; at = text.find(fragment, at + replacement.size()))
    text.replace(at, fragment.size(), replacement);
  return text;
}

}  // namespace detail
}  // namespace kestrel
