// The scheduled rows over the loopback lobby peer's keep-alive answers: the
// window test against the server time, the display order, the build at the
// second answer only, and a bad window text.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "config/tables/equipment_tables.gen.h"
#include "core/TimeText.h"
#include "engine/DateTime.h"
#include "engine/Text.h"
#include "net/lobby/lobby.gen.h"
#include "session/ScheduledRowList.h"
#include "session/ServerTime.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using session::ScheduledRowList;

// Writes config rows whose start and end texts lie around a fixed server time, then checks which
// of them ScheduledRowList lists and in what order. The fixture takes now from the server clock,
// and Rows turns millisecond offsets into the text columns that the list parses. One test calls
// Build itself and moves the clock between builds; the other lets counted keep-alive answers
// trigger the build. The list is shared, so the second test first empties it with a build over no
// rows.
struct Window {
  int id;
  int order;
  int64_t startMs;  // relative to now
  int64_t endMs;
};

// The pattern ends at seconds, so a fraction of a second would be lost; the offsets used here are
// whole seconds.
std::string Text(int64_t epochMs) {
  return engine::DateTime(engine::DateTime::UnixEpochTicks + epochMs * engine::TimeSpan::TicksPerMillisecond)
      .ToString("yyyy-MM-dd HH:mm:ss");
}

class ScheduledRowsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    session::ServerTime::GetInstance().SetTimestamp(1700000000);
    // Taken from the server's local time, the same base the window texts are read in.
    now_ms_ = TimeText::EpochMillis(session::ServerTime::GetInstance().ToLocalDateTime());
  }
  // A given badEnd replaces the end text of the second row only, so it needs at least two windows
  // to have an effect.
  void Rows(const std::vector<Window>& windows, const char* badEnd = nullptr) {
    std::vector<config::ConfigRow07> rows(windows.size());
    for (size_t i = 0; i < windows.size(); ++i) {
      rows[i].SetColumn0(windows[i].id);
      rows[i].SetColumn7(windows[i].order);
      rows[i].SetColumn8(Text(now_ms_ + windows[i].startMs));
      rows[i].SetColumn9(badEnd && i == 1 ? std::string(badEnd) : Text(now_ms_ + windows[i].endMs));
    }
    auto table = std::make_shared<config::ConfigTable07>();
    table->SetRows(std::move(rows));
    config::ConfigTables::SetConfigTable07(table);
  }
  static std::vector<int> Listed() {
    std::vector<int> ids;
    for (const auto& r : ScheduledRowList::GetInstance().Rows()) ids.push_back(r.id);
    return ids;
  }
  int64_t now_ms_ = 0;
};

TEST_F(ScheduledRowsTest, RowsStrictlyInsideTheirWindowAreListedByOrderThenId) {
  Rows({{1, 5, 0, 60000}, {2, 5, -1000, 60000}, {3, 1, -1000, 1000}, {4, 5, -5000, 60000}, {5, 0, -9000, 0}});
  ScheduledRowList::GetInstance().Build();
  // Row 3 leads with order 1; rows 2 and 4 tie at order 5 and fall back to their ids.
  EXPECT_EQ(Listed(), (std::vector<int>{3, 2, 4})) << "a start equal to now, an end equal to now: not listed";
  session::ServerTime::GetInstance().SetTimestamp(1700000001);
  ScheduledRowList::GetInstance().Build();
  EXPECT_EQ(Listed(), (std::vector<int>{1, 2, 4})) << "one second later the first is in, the third out";
  const auto made = ScheduledRowList::MakeRow(config::ConfigTables::GetConfigTable07()->GetRow(2));
  ASSERT_TRUE(made);
  EXPECT_EQ(made->start, now_ms_ - 1000);
  EXPECT_EQ(ScheduledRowList::MakeRow(nullptr), std::nullopt);

  // A window text the date parser rejects ends the build there.
  Rows({{1, 0, -5000, 5000}, {2, 0, -5000, 5000}, {3, 0, -5000, 5000}}, "next week");
  // Row 1 was added before row 2 threw, so a failed build leaves a partial list, not the previous
  // one.
  EXPECT_THROW(ScheduledRowList::GetInstance().Build(), engine::FormatError);
  EXPECT_EQ(Listed(), (std::vector<int>{1}));
}

TEST_F(ScheduledRowsTest, TheListIsBuiltAtTheSecondKeepAliveAnswerOnly) {
  ScheduledRowList& list = ScheduledRowList::GetInstance();
  Rows({});
  list.Build();  // nothing left of an earlier build
  Rows({{7, 0, -100000000, 100000000}});
  // The server's clock in seconds, as the server time reads it.
  peer_.SetResponder(ScheduledRowList::kKeepAliveTag, [](const peers::LobbyPeer::Request&) {
    auto reply = std::make_unique<net::Lobby101Response>();
    reply->SetField0(1700000000);
    return reply;
  });
  list.ResetTrigger();
  Connect();
  auto answer = [&] {
    const int before = list.ReceivedCount(ScheduledRowList::kKeepAliveTag);
    // Moves the fixture's clock just past the interval, so that the next keep-alive falls due.
    now_ += net::LobbyConnectionManager::KeepAliveInterval + 0.1;
    return PumpUntil([&] { return list.ReceivedCount(ScheduledRowList::kKeepAliveTag) > before; });
  };
  ASSERT_TRUE(answer());
  EXPECT_FALSE(list.Fired());
  EXPECT_TRUE(Listed().empty());
  ASSERT_TRUE(answer());
  EXPECT_TRUE(list.Fired());
  EXPECT_EQ(Listed(), std::vector<int>{7});
  Rows({{8, 0, -100000000, 100000000}});
  ASSERT_TRUE(answer());
  EXPECT_EQ(Listed(), std::vector<int>{7}) << "the third answer builds nothing";

  // From the scripts: the trigger again, and the rows.
  script::LuaHost::GetInstance().DoString("ScheduledRowList.ResetTrigger() ScheduledRowList.Build()", "test");
  EXPECT_EQ(ScriptInt("ScheduledRowList.GetRows()[1].Id"), 8);
  EXPECT_EQ(ScriptInt("ScheduledRowList.GetCountdown()"), 1);
}

}  // namespace
}  // namespace kestrel::app::testing
