/*
 * Checks a set of asset paths loaded from a YAML list, which also passes some of those paths to an
 * index supplied by the caller. The recording index stands in for a real one and shows what it was
 * given. A file that cannot be used leaves the set empty.
 */
#include "core/YamlNameSet.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

// Records what it is given; answers a lookup with the key's length.
struct RecordingIndex {
  // A pointer, so that records reach the test's own vector even if the set keeps a copy of the
  // index.
  std::vector<std::string>* seen;
  size_t operator()(const std::string& path) {
    seen->push_back(path);
    return path.size();
  }
};

TEST(YamlNameSetTest, NamesEveryPathAndIndexesOneKind) {
  testing::TempDir dir;
  auto file = dir.Write("names.yaml",
                        "- name: ui_common.spriteatlas\n"
                        "  path: Assets/Res/UI/ui_common.spriteatlas\n"
                        "- name: hero.prefab\n"
                        "  path: Assets/Res/Hero/hero.prefab\n");
  std::vector<std::string> seen;
  YamlNameSet<RecordingIndex> set(file, RecordingIndex{&seen});
  EXPECT_TRUE(set.Contains("Assets/Res/Hero/hero.prefab"));
  EXPECT_TRUE(set.Contains("Assets/Res/UI/ui_common.spriteatlas"));
  EXPECT_FALSE(set.Contains("hero.prefab"));
  // Only the sprite atlas is indexed, with Assets/Res/ cut off. Checked before Lookup, which calls
  // the same functor and would record its key too.
  EXPECT_EQ(seen, (std::vector<std::string>{"UI/ui_common.spriteatlas"}));
  EXPECT_EQ(set.Lookup("abc"), 3u);
}

TEST(YamlNameSetTest, MissingOrBadFilesGiveAnEmptySet) {
  testing::TempDir dir;
  std::vector<std::string> seen;
  testing::LogCapture log;
  YamlNameSet<RecordingIndex> missing(dir / "none.yaml", RecordingIndex{&seen});
  EXPECT_EQ(missing.Count(), 0u);
  // A missing file is not an error, unlike the malformed ones below.
  EXPECT_EQ(log.Errors(), 0u);

  // Broken syntax, a root that is not a list, and a name that is not plain text.
  for (const char* text : {"- name: [unclosed\n", "name: not a list\n", "- name: {a: 1}\n  path: x\n"}) {
    log.Clear();
    YamlNameSet<RecordingIndex> bad(dir.Write("bad.yaml", text), RecordingIndex{&seen});
    EXPECT_EQ(bad.Count(), 0u) << text;
    EXPECT_EQ(log.Errors(), 1u) << text << log.Dump();
  }
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace kestrel
