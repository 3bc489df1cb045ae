/*
 * Checks two ways of filling a missing map entry on demand: FactoryDictionary, which holds its
 * factory, and DictionaryExtensions::GetOrAdd, which is handed one per call. The tests watch when
 * the factory runs and what the container holds afterwards, so plain lookups come before the calls
 * that insert.
 */
#include "core/FactoryDictionary.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrel {
namespace {

TEST(FactoryDictionaryTest, MissingKeysAreMadeOnceAndOnlyByTheIndexer) {
  int made = 0;
  // The factory seeds a list with its key's length: "fps" starts as {3}, and the two pushes make
  // it {3, 60, 59}. The leading 3 proves that the factory's result was stored, not a default-made
  // vector.
  FactoryDictionary<std::string, std::vector<int>> series([&](const std::string& key) {
    ++made;
    return std::vector<int>{static_cast<int>(key.size())};
  });
  std::vector<int> out;
  EXPECT_FALSE(series.ContainsKey("fps"));
  EXPECT_FALSE(series.TryGetValue("fps", out));
  EXPECT_EQ(series.GetCount(), 0u);

  series["fps"].push_back(60);
  series["fps"].push_back(59);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(series["fps"], (std::vector<int>{3, 60, 59}));
  EXPECT_TRUE(series.ContainsKey("fps"));
  EXPECT_TRUE(series.TryGetValue("fps", out));
  EXPECT_EQ(out.size(), 3u);
  EXPECT_EQ(series.GetCount(), 1u);

  // The extra parentheses keep the comma between the template arguments from splitting the macro's
  // arguments.
  EXPECT_THROW((FactoryDictionary<int, int>(nullptr)), ArgumentNullError);
}

TEST(FactoryDictionaryTest, GetOrAdd) {
  std::map<int, std::shared_ptr<std::string>> map;
  map[1] = nullptr;
  // A present key is returned as stored, even when null; the factory is not called.
  EXPECT_EQ(DictionaryExtensions::GetOrAdd(map, 1, [](int) -> std::shared_ptr<std::string> {
              throw std::logic_error("factory must not run");
            }),
            nullptr);
  EXPECT_EQ(*DictionaryExtensions::GetOrAdd(map, 2, [](int k) { return std::make_shared<std::string>(std::to_string(k)); }),
            "2");

  // A throwing factory leaves the map unchanged.
  EXPECT_THROW(DictionaryExtensions::GetOrAdd(map, 3, [](int) -> std::shared_ptr<std::string> {
                 throw std::runtime_error("no");
               }),
               std::runtime_error);
  EXPECT_EQ(map.count(3), 0u);
  std::function<std::shared_ptr<std::string>(int)> none;
  EXPECT_THROW(DictionaryExtensions::GetOrAdd(map, 3, none), NullReferenceError);
  EXPECT_EQ(DictionaryExtensions::GetOrAdd(map, 1, none), nullptr);  // not needed for a present key

  std::map<std::string, std::vector<int>> lists;
  // With no factory the entry is default-made. The call returns a reference to the stored list, so
  // the second push lands behind the first.
  DictionaryExtensions::GetOrAdd(lists, std::string("a")).push_back(1);
  DictionaryExtensions::GetOrAdd(lists, std::string("a")).push_back(2);
  EXPECT_EQ(lists["a"], (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace kestrel
