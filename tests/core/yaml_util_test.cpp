/*
 * Checks conversion between C++ records and YAML text or files. A record lists its members once in
 * Fields, and the same list serves both reading and writing. Text that cannot be read gives an
 * empty optional and one logged error, while the file functions either throw or fall back to a
 * default record. Layout mixes scalars, an enum, lists, maps and nested records, so that one round
 * trip covers them together.
 */
#include "core/YamlUtil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel {
namespace {

enum class Side { Left = 1, Right = 2 };

struct Slot {
  int id = 0;
  float x = 0, y = 0;
  // The visitor receives each key with a reference to its member, so it can read or fill the
  // record. A member left out here is not stored.
  template <class A>
  void Fields(A& a) {
    a("id", id);
    a("x", x);
    a("y", y);
  }
  bool operator==(const Slot&) const = default;
};

struct Layout {
  // Defaults that differ from zero or empty show whether a missing key left the member alone.
  int version = 3;
  int64_t owner = 0;
  bool locked = false;
  double scale = 1.0;
  Side side = Side::Left;
  std::string title = "default";
  std::vector<Slot> slots;
  std::map<std::string, std::vector<int>> groups;
  std::map<int32_t, Slot> byKey;
  template <class A>
  void Fields(A& a) {
    a("version", version);
    a("owner", owner);
    a("locked", locked);
    a("scale", scale);
    a("side", side);
    a("title", title);
    a("slots", slots);
    a("groups", groups);
    a("byKey", byKey);
  }
  bool operator==(const Layout&) const = default;
};

TEST(YamlUtilTest, RecordsRoundTripExactly) {
  Layout l;
  l.version = 7;
  // This is 2^53 + 1; passing through a double would turn it into 9007199254740992.
  l.owner = 9007199254740993;  // beyond double precision
  l.locked = true;
  l.scale = 0.1;
  l.side = Side::Right;
  // The colon, the hash and the line break would change the meaning of unquoted text.
  l.title = "a: b # not a comment\nsecond line";
  l.slots = {{1, 0.3f, -2.5e-8f}, {2, 1e30f, 0}};
  // Keys that YAML could take for a null must come back as the strings "null" and "".
  l.groups = {{"null", {1, 2}}, {"", {}}};
  l.byKey = {{-3, {1, 2, 3}}, {70000, {}}};
  std::string text = YamlUtil::Serialize(l);
  std::optional<Layout> back = YamlUtil::Deserialize<Layout>(text);
  ASSERT_TRUE(back) << text;
  EXPECT_EQ(*back, l) << text;

  Layout empty;
  // Must be written out as an empty string; if it were dropped or read as missing, the title would
  // return as "default".
  empty.title = "";
  std::optional<Layout> e = YamlUtil::Deserialize<Layout>(YamlUtil::Serialize(empty));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->title, "");
}

TEST(YamlUtilTest, MissingKeysKeepDefaultsAndUnknownKeysAreIgnored) {
  std::optional<Layout> l = YamlUtil::Deserialize<Layout>("title: hello\nextra: [1, 2]\nslots:\n  - id: 4\n");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->title, "hello");
  EXPECT_EQ(l->version, 3);
  ASSERT_EQ(l->slots.size(), 1u);
  EXPECT_EQ(l->slots[0], (Slot{4, 0, 0}));
}

TEST(YamlUtilTest, BadTextGivesNullAndOneError) {
  struct Case {
    const char* text;
    // Text the error must contain: the record type, the path of the faulty field, the bad key or
    // what was expected. For example, 99999999999 exceeds the int range in the first slot, so
    // slots[0].id is named.
    const char* logged;
  } cases[] = {
      {"", "Layout"},
      {"title: [unclosed", "Layout"},
      {"version: twelve", "version"},
      {"slots:\n  - id: 99999999999\n", "slots[0].id"},
      {"locked: maybe", "locked"},
      {"- just\n- a list\n", "map was expected"},
      {"byKey:\n  seven: {id: 1}\n", "byKey"},
      {"byKey:\n  99999999999: {id: 1}\n", "99999999999"},
      {"byKey:\n  7.5: {id: 1}\n", "byKey"},
  };
  for (const Case& c : cases) {
    kestrel::testing::LogCapture log;
    EXPECT_FALSE(YamlUtil::Deserialize<Layout>(c.text)) << c.text;
    EXPECT_EQ(log.Errors(), 1u) << c.text << "\n" << log.Dump();
    EXPECT_TRUE(log.Contains(c.logged)) << c.text << "\n" << log.Dump();
  }
}

TEST(YamlUtilTest, DeeplyNestedDocumentsAreRefused) {
  // Ten thousand unclosed lists: the parser has to give up with one ordinary error however deep
  // the nesting goes.
  std::string deep(10000, '[');
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(YamlUtil::Deserialize<Layout>(deep));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(YamlUtilTest, FilesRaiseOrFallBackToTheDefault) {
  kestrel::testing::TempDir dir;
  // Neither folder exists yet, so the first reads meet a missing file.
  auto path = dir.path() / "layouts" / "42" / "layout_1.yaml";
  EXPECT_THROW(YamlUtil::DeserializeFile<Layout>(path), std::runtime_error);
  EXPECT_EQ(YamlUtil::DeserializeFileOrDefault<Layout>(path), Layout{});

  Layout l;
  l.title = "saved";
  YamlUtil::SerializeFile(path, l);  // creates the folders
  EXPECT_EQ(YamlUtil::DeserializeFile<Layout>(path), l);
  // No temporary file may remain beside the target after a successful save.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));

  // The stream is a temporary, closed at the end of this statement, so the broken text is on disk
  // before the next read.
  std::ofstream(path) << "title: [broken";
  EXPECT_THROW(YamlUtil::DeserializeFile<Layout>(path), YamlError);
  kestrel::testing::LogCapture log;
  // A file that exists but cannot be parsed also yields the default, with one error logged.
  EXPECT_EQ(YamlUtil::DeserializeFileOrDefault<Layout>(path), Layout{});
  EXPECT_EQ(log.Errors(), 1u);
}

}  // namespace
}  // namespace kestrel
