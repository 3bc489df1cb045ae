// Arbitrary text read as a YAML record: never a crash, only null and a log.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/Log.h"
#include "core/YamlUtil.h"

namespace {
struct Item {
  int id = 0;
  float weight = 0;
  std::string name;
  // The visitor type is left open, so this one list of keys serves both reading and writing.
  template <class A>
  void Fields(A& a) {
    a("id", id);
    a("weight", weight);
    a("name", name);
  }
};
// Combines plain values, a list of nested records and a map whose values are lists.
struct Doc {
  bool flag = false;
  int64_t big = 0;
  std::vector<Item> items;
  std::map<std::string, std::vector<double>> table;
  template <class A>
  void Fields(A& a) {
    a("flag", flag);
    a("big", big);
    a("items", items);
    a("table", table);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  kestrel::Log::SetLevel(0);
  auto doc = kestrel::YamlUtil::Deserialize<Doc>(std::string_view(reinterpret_cast<const char*>(data), size));
  if (doc) {
    // Whatever was accepted must survive being written and read again; only the number of items is
    // compared, not their values.
    auto again = kestrel::YamlUtil::Deserialize<Doc>(kestrel::YamlUtil::Serialize(*doc));
    if (!again || again->items.size() != doc->items.size()) __builtin_trap();
  }
  return 0;
}
