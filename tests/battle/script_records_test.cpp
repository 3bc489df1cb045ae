/*
 * Checks small value records that turn data into another form: version numbers into text, packed
 * ids into their parts, a lobby push into plain values and marked text into clean text. The
 * records share no state, so each check builds its own input.
 */
#include "battle/match/ScriptRecords.h"

#include <gtest/gtest.h>

#include "core/PackedIdUtil.h"
#include "net/lobby/lobby.gen.h"

namespace kestrel::battle {
namespace {

TEST(ScriptRecordsTest, VersionTextsAndEquality) {
  AppVersion v;
  v.Major = 1;
  v.Minor = 2;
  v.Patch = 30;
  v.Text1 = "store";
  EXPECT_EQ(v.ToDotted(), "1.2.30");
  EXPECT_EQ(v.ToPrefixedDotted(), "v1.2.30");
  EXPECT_EQ(v.ToText(), "1.2.30 (store)");
  EXPECT_EQ(v.Format(), v.ToText());
  AppVersion w = v;
  EXPECT_TRUE(v.Equals(w));
  w.Text4 = "x";
  EXPECT_FALSE(v.Equals(w)) << "the fourth text counts too";
}

TEST(ScriptRecordsTest, PackedIdPartsAndTheOtherRecords) {
  // Each part gets a value that shows a wrong mask or shift: the owner 0x2A1F3 is wider than the
  // single byte 0xF3 that OwnerIndex returns.
  const uint64_t id = PackedIdUtil::Compose(0x3FF, 0x2A1F3, 0xBEEF, 0x1234);
  EXPECT_EQ(PackedIdParts::Kind(id), 1023u) << "bit 63 set: no sign extension";
  EXPECT_EQ(PackedIdParts::OwnerIndex(id), 0xF3u) << "the owner's low byte";
  EXPECT_EQ(PackedIdParts::Value16(id), 0xBEEFu);
  EXPECT_EQ(PackedIdParts::Slot(id), 0x1234u);
  EXPECT_EQ(PackedIdParts::Kind(PackedIdUtil::Compose(512, 0, 0, 0)), 512u);
  EXPECT_EQ(PackedIdParts::ZeroA(id) + PackedIdParts::ZeroB(), 0);

  net::Lobby1052Request push;
  push.SetField0(3);
  push.SetField1(4);
  // Wider than 32 bits, so a narrowing copy would give 0.
  push.SetField2(1LL << 40);
  Lobby1052Values values;
  values.Fill(push);
  EXPECT_EQ(values.Value0 + values.Value1, 7);
  EXPECT_EQ(values.Value2, 1LL << 40);

  // Both markers vanish without leaving a gap, while the line break becomes a space.
  const std::string marked = "a" + MarkerTextCleaner::Text3() + "b\nc" + MarkerTextCleaner::Text3();
  EXPECT_EQ(MarkerTextCleaner::Clean(marked), "ab c");
  EXPECT_EQ(MarkerTextCleaner::Text3(), MarkerTextCleaner::Text2() + "/" + MarkerTextCleaner::Text1() + "]");
}

}  // namespace
}  // namespace kestrel::battle
