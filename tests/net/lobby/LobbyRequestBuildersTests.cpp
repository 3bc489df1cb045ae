/*
 * Checks the functions that turn plain values into lobby request messages: which fields they set,
 * how they map codes, and when they give no request at all. Slots builds the pair lists passed in,
 * and Sent encodes a request and decodes the bytes again, so the compared pairs are those that
 * survive the wire and not just those held in memory. The remaining checks read the getters or
 * compare the encoded bytes.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "net/lobby/LobbyRequestBuilders.h"
#include "support/LogCapture.h"

namespace kestrel::net {
namespace {

using Pairs = std::vector<std::pair<int64_t, int64_t>>;  // (id, slot)

LobbySlotList Slots(const Pairs& pairs) {
  LobbySlotList list;
  for (auto [id, slot] : pairs) {
    auto p = std::make_shared<LobbyRecord103>();
    p->SetField0(id);
    p->SetField1(slot);
    list.push_back(p);
  }
  return list;
}

// What the server reads: the pairs after a round trip over the wire.
Pairs Sent(Lobby1024Request& request) {
  std::vector<uint8_t> wire = request.EncodeToBytes();
  Lobby1024Request back(wire);
  Pairs pairs;
  for (const auto& p : back.GetField2()) pairs.emplace_back(p->GetField0(), p->GetField1());
  return pairs;
}

TEST(LobbyRequestBuilders, Tag1012WalksOnePositionOverBothTables) {
  Lobby1012Rotation rotation;
  std::vector<int64_t> values;
  for (int i = 0; i < 3; ++i) values.push_back(rotation.Next(1)->GetField0());
  values.push_back(rotation.Next(11)->GetField0());
  for (int i = 0; i < 3; ++i) values.push_back(rotation.Next(1)->GetField0());
  const auto& a = Lobby1012Rotation::FirstTable;
  const auto& b = Lobby1012Rotation::SecondTable;
  // Both tables share one index that wraps after six entries. The fourth call reads b[3] and the
  // fifth a[4], so changing tables neither restarts the walk nor skips a place. Seven calls leave
  // the position at 7 mod 6 = 1.
  EXPECT_EQ(values, (std::vector<int64_t>{a[0], a[1], a[2], b[3], a[4], a[5], a[0]}));
  EXPECT_EQ(rotation.Position(), 1);
  EXPECT_NE(a, b);
}

TEST(LobbyRequestBuilders, FieldsThatFollowTheClientsRules) {
  // The flag sets the bit worth 2 and does not add 2: 5 becomes 7 and 0 becomes 2, but 6 already
  // has the bit and stays 6.
  struct Flag {
    int64_t value;
    bool flag;
    int64_t sent;
  } flags[] = {{5, true, 7}, {6, true, 6}, {4, false, 4}, {0, true, 2}};
  for (const Flag& c : flags) EXPECT_EQ(MakeLobby1036Request(c.value, c.flag)->GetField0(), c.sent) << c.value;

  // Zero leaves the field absent, while other numbers travel as decimal text with their sign.
  // Presence is checked after a round trip because the getter alone can't tell an absent text from
  // an empty one.
  struct Text {
    int64_t number;
    bool present;
    const char* text;
  } texts[] = {{0, false, ""}, {12, true, "12"}, {-12, true, "-12"}};
  for (const Text& c : texts) {
    auto request = MakeLobby419Request(c.number);
    std::vector<uint8_t> wire = request->EncodeToBytes();
    Lobby419Request back(wire);
    EXPECT_EQ(back.HasField0(), c.present) << c.number;
    EXPECT_EQ(back.GetField0(), c.text) << c.number;
  }

  for (auto [code, field1] : {std::pair<int64_t, int64_t>{4, 2}, {3, 1}, {0, 1}}) {
    auto request = MakeLobby301Request(77, code, "note");
    EXPECT_EQ(request->GetField0(), 77);
    EXPECT_EQ(request->GetField1(), field1) << code;
    EXPECT_EQ(request->GetField2(), "note");
    EXPECT_EQ(request->GetField3(), code);
  }

  auto none = MakeLobby1002Request(0, 9);
  EXPECT_FALSE(none->HasField0());
  // After the slot count 2, the word 1 skips absent field 0, and 0x14 is the value 9 stored inline
  // as (9 + 1) * 2 = 20.
  EXPECT_EQ(none->EncodeToBytes(), (std::vector<uint8_t>{0x02, 0x00, 0x01, 0x00, 0x14, 0x00}));  // only field 1
  auto some = MakeLobby1002Request(-3, 9);
  EXPECT_TRUE(some->HasField0() && some->HasField1());
  EXPECT_EQ(some->GetField0(), -3);
}

TEST(LobbyRequestBuilders, SlotChangesSendTheWholeListWithSlotZero) {
  // A new id replaces the slot's pair in place, or is appended if the slot has none; -1 removes
  // the pair. Afterwards {0, 0} is appended when no pair holds slot 0, which is why dropping slot
  // 0 moves its pair to the end.
  struct Case {
    const char* what;
    Pairs slots;
    int64_t slot, newId;
    Pairs sent;
  } cases[] = {
      {"into an empty list", {}, 1, 7, {{7, 1}, {0, 0}}},
      {"-1 into an empty list", {}, 1, -1, {{0, 0}}},
      {"replacing one slot", {{4, 0}, {5, 1}, {6, 2}}, 1, 9, {{4, 0}, {9, 1}, {6, 2}}},
      {"dropping one slot", {{4, 0}, {5, 1}}, 1, -1, {{4, 0}}},
      {"dropping slot 0 brings its empty pair back", {{4, 0}, {5, 1}}, 0, -1, {{5, 1}, {0, 0}}},
      {"a slot without a pair gets one", {{5, 1}}, 2, 8, {{5, 1}, {8, 2}, {0, 0}}},
  };
  for (const Case& c : cases) {
    LobbySlotList own = Slots(c.slots);
    // The last argument, 100, matches none of the new ids, so a request is built in each case.
    auto request = MakeLobby1024SlotChange(2, 31, own, c.slot, c.newId, 100);
    ASSERT_NE(request, nullptr) << c.what;
    EXPECT_EQ(request->GetField0(), 1) << c.what;  // kind 2 travels as 1
    EXPECT_EQ(request->GetField1(), 31) << c.what;
    EXPECT_EQ(Sent(*request), c.sent) << c.what;
    EXPECT_EQ(own.size(), c.slots.size()) << c.what;  // the entry's own list is left alone
  }
  EXPECT_EQ(MakeLobby1024SlotChange(1, 31, Slots({{5, 1}}), 1, 5, 5), nullptr);  // shown already: nothing to send

  testing::LogCapture log;
  EXPECT_EQ(MakeLobby1024SlotChange(3, 31, {}, 1, 7, 0), nullptr);
  EXPECT_EQ(MakeLobby1024SlotChange(4, 31, {}, 1, 7, 0), nullptr);
  EXPECT_EQ(log.Errors(), 2u) << log.Dump();
}

TEST(LobbyRequestBuilders, AnEntrySentUnchangedCarriesItsKindCode) {
  struct Case {
    int kind;
    bool coded;
    int64_t code;
    Pairs sent;
  } cases[] = {{1, true, 0, {{5, 1}, {0, 0}}},
               {2, true, 1, {{5, 1}, {0, 0}}},
               {3, true, 3, {{0, 0}}},
               {4, true, 2, {{0, 0}}},
               {5, false, 0, {{0, 0}}}};
  for (const Case& c : cases) {
    // Kinds 1 to 4 map to codes 0, 1, 3 and 2, while kind 5 sets no code. Kind 1 and kind 5 both
    // read back as 0, so HasField0 is what separates them. Kinds 1 and 2 send the list; the others
    // send just the {0, 0} pair.
    auto request = MakeLobby1024Entry(c.kind, 12, Slots({{5, 1}}));
    EXPECT_EQ(request->HasField0(), c.coded) << c.kind;
    EXPECT_EQ(request->GetField0(), c.code) << c.kind;
    EXPECT_EQ(Sent(*request), c.sent) << c.kind;
  }
  // A list that already has a pair for slot 0 gets no second one.
  EXPECT_EQ(Sent(*MakeLobby1024Entry(1, 12, Slots({{0, 0}, {5, 1}}))), (Pairs{{0, 0}, {5, 1}}));
}

}  // namespace
}  // namespace kestrel::net
