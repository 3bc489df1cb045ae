// The match being set up, built from the match-assignment push, and the rules
// that tell which of its choices are open at the keep-alive server time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/match/MatchReport.h"
#include "battle/match/SideReportUtil.h"
#include "config/ConfigTables.h"
#include "config/tables/character_tables.gen.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/lobby.gen.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

std::shared_ptr<net::LobbyRecord105> Side(int64_t status, std::vector<std::pair<int64_t, int64_t>> members) {
  auto side = std::make_shared<net::LobbyRecord105>();
  side->SetField0(status);
  side->SetField1(9);
  side->SetField2(20 + status);
  std::vector<std::shared_ptr<net::LobbyRecord108>> list;
  for (auto [id, value] : members) {
    list.push_back(std::make_shared<net::LobbyRecord108>());
    list.back()->SetField0(id);
    list.back()->SetField2("p" + std::to_string(id));
    list.back()->SetField3(value);
  }
  side->SetField3(list);
  return side;
}

std::shared_ptr<net::LobbyRecord214> Choice(int64_t id, int64_t opens, int64_t closes) {
  auto c = std::make_shared<net::LobbyRecord214>();
  c->SetField0(id);
  c->SetField1(opens);
  c->SetField2(closes);
  return c;
}

class MatchReportTest : public ::testing::Test {
 protected:
  MatchReportTest() {
    // Choices 1 to 4 sort by column 10 in the order 4, 3, 2, 1; choice 3 names a closed hint.
    std::vector<config::ConfigRow23> rows(4);
    for (int i = 0; i < 4; ++i) {
      rows[i].SetColumn0(i + 1);
      rows[i].SetColumn10(10 - i);
    }
    auto table = std::make_shared<config::ConfigTable23>();
    table->SetRows(std::move(rows));
    config::ConfigTables::SetConfigTable23(table);
    message.SetField0(1);
    message.SetField2(2);
    message.SetField3(3);
    message.SetField4(30);
    message.SetField5(Side(1, {{10, 100}, {11, 110}}));
    message.SetField6(Side(0, {{20, 200}}));
  }
  ~MatchReportTest() override {
    config::ConfigTables::Clear();
    Lobby().SetTimeValue(0);
  }
  static net::LobbyConnectionManager& Lobby() { return net::LobbyConnectionManager::GetInstance(); }
  net::Lobby1014Request message;
};

TEST_F(MatchReportTest, TheReportTakesBothSidesTheirMembersAndTheSortedChoices) {
  Lobby().SetTimeValue(100);
  // 3 and 1 are open (by id), 4 and 2 are not (by the table's order: 4 before 2).
  message.SetField7({Choice(2, 500, 0), Choice(3, 50, 0), Choice(4, -1, 0), Choice(1, 0, 0)});
  auto report = MatchReport::BuildFromMessage(10, message);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetFirstChoiceId(), 1);
  std::vector<int32_t> order;
  for (const MatchChoice& c : *report->GetChoices()) order.push_back(c.Id);
  EXPECT_EQ(order, (std::vector<int32_t>{3, 4, 2}));
  EXPECT_EQ(report->GetFlag(), 1);
  EXPECT_EQ(report->GetValue3(), 3);
  EXPECT_FLOAT_EQ(report->GetCountdownSeconds(), 30.0f);
  EXPECT_EQ(report->GetMembers().size(), 3u);
  EXPECT_EQ(report->FindEntry(20)->Name, "p20");
  EXPECT_EQ(report->FindEntry(20)->Value, 1);
  EXPECT_EQ(report->GetLocalEntry()->Id, 10);
  EXPECT_EQ(report->FindEntry(99), nullptr);
  const SideReport& first = *report->GetFirstSide();
  EXPECT_EQ(first.GetStatus(), 1);
  EXPECT_EQ(first.GetSideValueA(), 21);
  EXPECT_EQ(first.GetMemberValue(11), 110);
  EXPECT_EQ(*first.GetMemberIds(), (std::vector<int32_t>{10, 11}));

  // A removed member stays listed by id; its value is then unknown.
  report->GetFirstSide()->RemoveMember(11);
  EXPECT_EQ(*first.GetMemberIds(), (std::vector<int32_t>{10, 11}));
  kestrel::testing::LogCapture log;
  EXPECT_EQ(first.GetMemberValue(11), -1);
  EXPECT_EQ(log.Errors(), 1u);
  report->SetSideMemberValue(20, 7);
  EXPECT_EQ(report->GetSecondSide()->GetMemberValue(20), 7);
}

TEST_F(MatchReportTest, PushesWithoutASideOrWithRepeatedIdsAreHandledAndLogged) {
  kestrel::testing::LogCapture log;
  message.SetField6(nullptr);
  EXPECT_EQ(MatchReport::BuildFromMessage(10, message), nullptr);
  EXPECT_EQ(log.Errors(), 1u);

  message.SetField6(Side(0, {{20, 200}, {20, 201}}));
  message.SetField7({Choice(2, 0, 0), Choice(3, 0, 0), Choice(2, -1, 0)});
  auto report = MatchReport::BuildFromMessage(10, message);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->GetSecondSide()->GetMemberValue(20), 201);
  EXPECT_EQ(report->GetSecondSide()->GetMemberIds()->size(), 1u);
  // The later choice 2 never opens, so 3 sorts first.
  EXPECT_EQ(report->GetFirstChoiceId(), 3);
  ASSERT_EQ(report->GetChoices()->size(), 1u);
  EXPECT_EQ(report->GetChoices()->at(0).Opens, -1);
  EXPECT_GE(log.Errors(), 3u);  // side member, match member and choice repeated
}

TEST_F(MatchReportTest, ChoicesAreOpenWhileTheirWindowHoldsTheServerTime) {
  auto empty = MatchReport::BuildFromMessage(10, message);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->GetFirstChoiceId(), 0);
  EXPECT_TRUE(MatchChoiceRules::Create(empty)->IsOpen(0));

  // Before any keep-alive answer the server time is 0.
  message.SetField7({Choice(1, 0, 0), Choice(2, 0, 0), Choice(3, -1, 0), Choice(4, 50, 100)});
  auto report = MatchReport::BuildFromMessage(10, message);
  auto rules = MatchChoiceRules::Create(report);
  EXPECT_EQ(rules->GetFirstChoiceId(), 1);
  EXPECT_TRUE(rules->IsOpen(2));
  EXPECT_FALSE(rules->IsOpen(3));
  EXPECT_FALSE(rules->IsOpen(4));
  EXPECT_FALSE(rules->IsOpen(9));
  Lobby().SetTimeValue(99);
  EXPECT_TRUE(rules->IsOpen(4));
  Lobby().SetTimeValue(100);  // closing at now is closed
  EXPECT_FALSE(rules->IsOpen(4));
  EXPECT_FALSE(rules->CheckAndHint(2));
  EXPECT_TRUE(rules->CheckAndHint(4));  // no hint named: closed, nothing shown

  // Teammates skip the own id.
  report->FindEntry(10)->Value = 5;
  EXPECT_FALSE(rules->HasTeammateWithValue(5));
  report->FindEntry(11)->Value = 5;
  EXPECT_TRUE(rules->HasTeammateWithValue(5));
  EXPECT_FALSE(rules->HasTeammateWithValue(200));  // the other side does not count
}

TEST_F(MatchReportTest, MemberUpdatesRaiseTheirEventsOnlyOnChange) {
  auto report = MatchReport::BuildFromMessage(10, message);
  std::vector<std::string> heard;
  report->MemberValueChanged = report->MemberValueChanged + Callback<int32_t, int32_t>([&](int32_t id, int32_t v) {
    heard.push_back("value " + std::to_string(id) + "=" + std::to_string(v));
  });
  report->MemberProgressChanged = report->MemberProgressChanged + Callback<int32_t, float>([&](int32_t id, float) {
    heard.push_back("progress " + std::to_string(id));
  });
  report->RaiseMemberProgress(11, 0.7f);
  report->RaiseMemberProgress(11, 0.5f);
  report->RaiseMemberProgress(11, 0.7f);
  EXPECT_FLOAT_EQ(report->FindEntry(11)->Progress, 0.7f);
  report->AnnounceMemberValue(20, 1);  // state 1 never makes the value known
  report->AnnounceMemberValue(20, 3);
  report->AnnounceMemberValue(20, 3);
  EXPECT_EQ(heard, (std::vector<std::string>{"progress 11", "value 20=1"}));

  // The first side's value is 9, not 1: list A feeds the second side; the first pair of an id wins.
  report->ApplySideValues({{20, 5}, {20, 6}}, {{10, 7}});
  EXPECT_EQ(report->GetSecondSide()->GetMemberValue(20), 5);
  EXPECT_EQ(report->GetFirstSide()->GetMemberValue(10), 7);
  EXPECT_EQ(report->GetFirstSide()->GetMemberValue(11), 110);  // no pair: kept
  report->AnnounceMemberValue(11, 3);  // every value is known now
  EXPECT_EQ(heard.size(), 2u);

  report->RemoveMember(20);
  EXPECT_EQ(report->FindEntry(20), nullptr);
  EXPECT_EQ(report->GetFirstSide()->GetSideMembers().size(), 2u);
  kestrel::testing::LogCapture log;
  report->SetMemberValue(20, 1, {});
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(MatchReportTest, DurationsUseTheirLargestWholeUnit) {
  const std::vector<std::pair<int64_t, std::string>> cases = {
      {59, "59s"}, {60, "1m"}, {3599, "59m"}, {3600, "1h"}, {86399, "23h"}, {86400, "1d"}, {-5, "-5s"}};
  for (const auto& [seconds, text] : cases) EXPECT_EQ(MatchChoiceRules::FormatDuration(seconds), text) << seconds;
  EXPECT_EQ(MatchChoiceRules::GetChoiceText(1), "");  // no text named
}

TEST(SideReportUtilTest, ForwardsValueStatusAndSideValueInThatOrder) {
  // The record's fields 2, 0 and 1 become the side value, status and value.
  std::shared_ptr<SideReport> side = MatchReport::SideFromRecord(*Side(1, {{5, 0}}));
  std::vector<int32_t> got;
  EXPECT_TRUE(SideReportUtil::Forward([&](int32_t a, int32_t b, int32_t c) { got = {a, b, c}; }, side));
  EXPECT_EQ(got, (std::vector<int32_t>{9, 1, 21}));

  // Constructed as (side value, status, value): forwarded reversed.
  SideReportUtil::Forward([&](int32_t a, int32_t b, int32_t c) { got = {a, b, c}; }, SideReport(3, 2, 1, {}));
  EXPECT_EQ(got, (std::vector<int32_t>{1, 2, 3}));

  kestrel::testing::LogCapture log;
  got.clear();
  EXPECT_FALSE(SideReportUtil::Forward([&](int32_t a, int32_t, int32_t) { got = {a}; }, std::shared_ptr<SideReport>()));
  EXPECT_TRUE(got.empty());
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

}  // namespace
}  // namespace kestrel::battle
