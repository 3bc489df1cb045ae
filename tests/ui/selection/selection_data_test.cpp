// The match data the selection panels read: members in roster order, the
// report's events relayed, the pick request, character texts and icons, and
// the members' role names on the map.
#include "PrepFixture.h"

#include "config/tables/character_tables.gen.h"
#include "config/tables/map_tables.gen.h"
#include "ui/selection/MatchSelectionData.h"
#include "ui/selection/RoleNameText.h"

namespace kestrel::ui::testing {
namespace {

class SelectionDataTest : public PrepTest {
 protected:
  /// Mode 4 on map 10; the first side (kind 2) holds the members with their slot values.
  std::shared_ptr<MatchSelectionData> Source(std::vector<std::pair<int, int>> members, int local = kLocal) {
    net::Lobby1014Request m;
    m.SetField2(10);
    m.SetField3(4);
    auto side = std::make_shared<net::LobbyRecord105>();
    side->SetField1(2);
    std::vector<std::shared_ptr<net::LobbyRecord108>> records;
    for (auto [id, slot] : members) {
      auto r = std::make_shared<net::LobbyRecord108>();
      r->SetField0(id);
      r->SetField2("p" + std::to_string(id));
      r->SetField3(slot);
      records.push_back(r);
    }
    side->SetField3(records);
    m.SetField5(side);
    // The second side is present but has no members, which gives a second side count of 0.
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    battle::CurrentObjectHolder::GetInstance().SetMatch(local, m);
    // The null argument is the preparation state; the source answers these tests from the report
    // alone.
    return std::make_shared<MatchSelectionData>(battle::CurrentObjectHolder::GetInstance().GetReport(), nullptr);
  }
};

TEST_F(SelectionDataTest, TheLocalMemberLeadsTheSortedFirstSide) {
  auto data = Source({{12, 0}, {5, 1}, {9, 255}}, 9);
  // The local player 9 comes first and the rest follow by ascending id, whatever the order in the
  // message: 12, 5, 9 becomes 9, 5, 12.
  EXPECT_EQ(data->GetFirstSideMemberIds(), (std::vector<int32_t>{9, 5, 12}));
  EXPECT_EQ(data->GetFirstSideCount(), 3);
  EXPECT_EQ(data->GetSecondSideCount(), 0);
  EXPECT_TRUE(data->IsOnFirstSide(5));
  EXPECT_EQ(data->GetFirstSideValue(), 2);
  EXPECT_EQ(data->GetMemberName(12), "p12");
  EXPECT_EQ(data->GetModeRowId(), 10);

  // Replaces the current match by one in which the local player 9 is not a member, so nobody is
  // moved to the front.
  auto away = Source({{12, 0}, {5, 1}}, 9);
  EXPECT_EQ(away->GetFirstSideMemberIds(), (std::vector<int32_t>{5, 12})) << "a local member elsewhere keeps the order";
  EXPECT_EQ(away->GetLocalCharacterId(), 0) << "no local entry";
  // An unknown member yields a default, 0 or false, and one logged error per query. The capture
  // starts here, so the calls above do not count.
  kestrel::testing::LogCapture log;
  EXPECT_EQ(away->GetMemberConfirmedCharacter(77), 0);
  EXPECT_FALSE(away->IsMemberLocked(77));
  EXPECT_EQ(log.Errors(), 2u);
}

TEST_F(SelectionDataTest, TheReportsEventsAreRelayedAndAPickGoesToTheServer) {
  Connect();
  auto data = Source({{kLocal, 0}, {kOther, 1}});
  auto& report = *battle::CurrentObjectHolder::GetInstance().GetReport();
  report.SetLocalFlag();  // no subscriber: nothing happens
  std::vector<std::string> seen;
  // Each handler writes one line to seen, so the comparison below checks the arguments and the
  // order of the relayed events together.
  data->LocalLockSet = data->LocalLockSet + Callback<>([&] { seen.push_back("lock"); });
  data->SelectionChanged =
      data->SelectionChanged + Callback<int32_t, int32_t>([&](int32_t id, int32_t c) {
        seen.push_back("pick " + std::to_string(id) + " " + std::to_string(c));
      });
  data->MemberStatusChanged = data->MemberStatusChanged + Callback<int32_t, bool, bool>([&](int32_t id, bool first, bool s) {
                                seen.push_back("status " + std::to_string(id) + (first ? " first " : " second ") +
                                               (s ? "on" : "off"));
                              });
  report.SetLocalFlag();
  report.SetMemberValue(kOther, 2, {});
  // The first bool of the relayed event says whether the member is on the first side, the second
  // is the flag itself, hence "first on" for kOther.
  report.SetMemberFlag(kOther, true);
  EXPECT_EQ(seen, (std::vector<std::string>{"lock", "pick 7002 2", "status 7002 first on"}));
  EXPECT_TRUE(data->IsMemberLocked(kLocal));
  EXPECT_EQ(data->GetLocalCharacterId(), 1) << "the entry's value";

  data->RequestSelect(2);
  const auto sent = Sent(1);
  ASSERT_EQ(Tags(sent), std::vector<int>{1020});
  EXPECT_EQ(Body<net::Lobby1020Request>(sent[0]).GetField0(), 2);

  // The test holds the last reference, so this destroys the source. A relay left on the report
  // would then run on a dead object in the next call.
  data.reset();
  report.SetLocalFlag();  // a source gone takes its relays with it
}

TEST_F(SelectionDataTest, CharacterTextsAndIcons) {
  const CharacterTexts rook = MatchSelectionData::CharacterTextsOf(1);
  EXPECT_EQ(rook.second, "Grenades") << "column 29 of 1 names the first listed item";
  // The row is edited in place and the texts are read from it again on the next call, so the
  // change shows at once.
  config::ConfigTables::GetCharacterTable()->GetRow(1)->SetColumn29(2);
  EXPECT_EQ(MatchSelectionData::CharacterTextsOf(1).second, "") << "column 29 of 2 shows none";
  EXPECT_EQ(MatchSelectionData::CharacterTextsOf(99).first, "");

  CharacterIconSource icons;
  EXPECT_EQ(icons.GetCharacterIcon(2), std::optional<std::string>("ui/character/icons/icon_wren"));
  // An id without a table row gives nullopt rather than an empty path.
  EXPECT_EQ(icons.GetCharacterIcon(99), std::nullopt);
  EXPECT_EQ(icons.GetContextIcon(1001), std::optional<std::string>("ui/weapons/rifle_wide"));
  EXPECT_EQ(icons.GetContextIcon(5), std::nullopt);
}

TEST_F(SelectionDataTest, RoleNamesComeFromTheMapsAreaArrays) {
  // Starts with text in it to show that Get also overwrites the second name when there is none to
  // give.
  std::string second = "stale";
  EXPECT_EQ(RoleNameText::Get(255, 10, 2, 4, second), "Anywhere");
  EXPECT_EQ(second, "");
  EXPECT_EQ(RoleNameText::Get(0, 10, 1, 4, second), "Dock") << "variant 1 reads column 10 before the layout";
  EXPECT_EQ(second, "");
  EXPECT_EQ(RoleNameText::Get(1, 10, 2, 1, second), "Anywhere") << "column 11's -1";
  config::ConfigTables::GetConfigTable54()->GetRow(10)->SetGroupAreaPairsC(config::IntArray({5301, 5302, 5302, 5303, 5303}));
  // In mode 4 slot s reads the pair at positions 2s and 2s + 1. Slot 2 reads position 4, which is
  // 5303 or "Vault", and position 5, which the five values do not have.
  EXPECT_EQ(RoleNameText::Get(2, 10, 2, 4, second), "Vault");
  EXPECT_EQ(second, "Anywhere") << "position 5 is beyond the array";
  EXPECT_EQ(RoleNameText::Get(0, 99, 1, 1, second), "Anywhere") << "no map row";

  auto data = Source({{kLocal, 1}});
  // The member's slot 1 leads to positions 2 and 3 of the same array, so the first name is empty
  // and the second is "Vault".
  EXPECT_EQ(data->GetMemberRoleText(kLocal, second), "") << "mode 4 pairs: positions 2 (an area without a name) and 3";
  EXPECT_EQ(second, "Vault");
}

}  // namespace
}  // namespace kestrel::ui::testing
