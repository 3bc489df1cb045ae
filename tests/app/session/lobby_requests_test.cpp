// The scripts' lobby requests as the loopback lobby peer reads them back: the
// table's fields and their sources, the requests with rules of their own, the
// two sending modes, the waiting view, the 115 callback and the login texts.
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "battle/match/LobbyRequests.h"
#include "engine/Random.h"
#include "net/lobby/LobbyRequestBuilders.h"
#include "net/lobby/lobby.gen.h"
#include "session/ServerDataManagers.h"
#include "session/ValueHolders.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using battle::LobbyRequests;

// The lobby is not signed in until a test calls Received, so a test can look at queued requests
// first. Nothing sets signedIn_ back, so later sends in the same test go out signed in.
class LobbyRequestsTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    // The source reads signedIn_ at each call, so changing the member is enough to sign in.
    net::NetSend::SetSignedInSource([this] { return signedIn_; });
  }
  void TearDown() override {
    // Both holders are singletons that outlive the test. A leftover carried value or server row
    // would show up in the requests of later tests.
    session::CarriedValue::GetInstance().Set(0);
    session::ServerDataManagerB::GetInstance().Reset();
    SessionTest::TearDown();
  }
  /// Connects, signs in and waits until the peer has one more request of the tag.
  std::shared_ptr<net::TaggedMessage> Received(int tag) {
    // The count is taken before connecting, so a request still waiting in the queue counts as new.
    // Call this right after the send: a request the peer already has is part of the starting
    // count, and the wait would end in nullptr.
    const size_t before = Count(tag);
    if (!Lobby().IsConnected()) Connect();
    signedIn_ = true;
    if (!PumpUntil([&] { return Count(tag) > before; })) return nullptr;
    return LastRequest(tag);
  }
  size_t Count(int tag) const {
    size_t n = 0;
    for (const auto& r : peer_.Requests()) n += r.tag == tag ? 1 : 0;
    return n;
  }
  // The count is read from the script side and grows through a test, so compare it with an earlier
  // reading.
  static size_t Views() { return static_cast<size_t>(ScriptInt("#Seen.views")); }
  bool signedIn_ = false;
};

// Comparing encodings lets one check serve all message types, without a comparison for each.
std::vector<uint8_t> Bytes(net::TaggedMessage& m) { return m.EncodeToBytes(); }

// Every row's fields exist in its message type with the kind its source writes.
TEST(LobbyRequestRows, EveryFieldFitsItsMessageType) {
  using S = LobbyRequests::Source;
  // This walks the table alone and sends nothing, so it needs neither the fixture nor a peer.
  for (const LobbyRequests::Row& row : LobbyRequests::Rows()) {
    const net::LobbyTypeInfo* type = net::FindLobbyType(row.type);
    ASSERT_NE(type, nullptr) << row.name;
    EXPECT_EQ(type->tag, row.tag) << row.name;
    for (const LobbyRequests::Field& f : row.fields) {
      const net::LobbyFieldInfo* info = nullptr;
      for (const auto& candidate : type->fields)
        if (candidate.tag == f.tag) info = &candidate;
      ASSERT_NE(info, nullptr) << row.name << " field " << f.tag;
      const bool text = f.source == S::Text || f.source == S::PlayerText;
      if (text) {
        EXPECT_EQ(info->kind, net::LobbyFieldKind::String) << row.name << " field " << f.tag;
      } else if (f.source == S::List) {
        EXPECT_EQ(info->kind, net::LobbyFieldKind::Int64List) << row.name << " field " << f.tag;
      } else {
        // Sources other than texts and lists write an integer, which a Bool field takes too:
        // Send1058A below passes 5 and the peer reads true.
        EXPECT_TRUE(info->kind == net::LobbyFieldKind::Int64 || info->kind == net::LobbyFieldKind::Bool)
            << row.name << " field " << f.tag;
      }
    }
  }
}

TEST_F(LobbyRequestsTest, TableRowsFillTheirFieldsFromArgumentsAndStoredValues) {
  // 9000000000 does not fit in 32 bits, so a narrowed value would fail the Send1073 case.
  session::CarriedValue::GetInstance().Set(9000000000);
  // The 31 of this row is what Send401 must put into field 0.
  ASSERT_NO_THROW(session::ServerDataManagerB::GetInstance().Fill({{"127.0.0.1:1", 31, 0, -1, "a"}}));
  struct Case {
    // The expected message is built by a function, so each case makes its own when it is compared.
    const char* name;
    LobbyRequests::Args args;
    std::function<std::shared_ptr<net::TaggedMessage>()> expected;
  };
  const std::vector<Case> cases = {
      {"Send107", {{1, 2, 3, 4}, {}, {}},
       [] {
         auto m = std::make_shared<net::Lobby107Request>();
         // Arguments follow the row's order, not the field numbers: 1, 2, 3, 4 land in fields 0,
         // 3, 1, 2.
         m->SetField0(1), m->SetField3(2), m->SetField1(3), m->SetField2(4);
         return m;
       }},
      {"Send1073", {{5}, "note", {7, 8}},
       [] {
         auto m = std::make_shared<net::Lobby1073Request>();
         // Field 3 is the carried value set above; the arguments supply only the 5, the text and
         // the list.
         m->SetField0(5), m->SetField1({7, 8}), m->SetField2("note"), m->SetField3(9000000000);
         return m;
       }},
      {"Send401", {{6}, {}, {}},
       [] {
         auto m = std::make_shared<net::Lobby401Request>();
         m->SetField0(31), m->SetField1(6);
         return m;
       }},
      {"Send1017Second", {{8}, {}, {}},
       [] {
         auto m = std::make_shared<net::Lobby1017Request>();
         m->SetField1(8);
         return m;
       }},
      {"Send132", {{1, 2}, {}, {3}},
       [] {
         auto m = std::make_shared<net::Lobby132Request>();
         // The two integers go to fields 0 and 2, with the list between them in field 1.
         m->SetField0(1), m->SetField2(2), m->SetField1({3});
         return m;
       }},
      {"Send111", {{int64_t{1} << 40}, "seen2", {}},
       [] {
         auto m = std::make_shared<net::Lobby111Request>();
         // The shift starts from int64_t because shifting a plain int by 40 is undefined.
         m->SetField0("seen2"), m->SetField1(int64_t{1} << 40);
         return m;
       }},
      {"Send1058A", {{5}, {}, {}},
       [] {
         auto m = std::make_shared<net::Lobby1058Request>();
         m->SetField0(true);
         return m;
       }},
      {"Send1028", {}, [] { return std::make_shared<net::Lobby1028Request>(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LobbyRequests::Row* row = LobbyRequests::FindRow(c.name);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(LobbyRequests::Send(c.name, c.args));
    auto got = Received(row->tag);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(Bytes(*got), Bytes(*c.expected()));
  }
  // The capture starts after the good sends, so the two errors belong to the two refusals below.
  kestrel::testing::LogCapture log;
  EXPECT_FALSE(LobbyRequests::Send("Send107", {{1}, {}, {}})) << "too few integers";
  EXPECT_FALSE(LobbyRequests::Send("Send9999", {}));
  EXPECT_EQ(log.Errors(), 2u);
}

TEST_F(LobbyRequestsTest, RequestsWithRulesOfTheirOwn) {
  LobbyRequests::Send1002(0);
  auto m1002 = std::dynamic_pointer_cast<net::Lobby1002Request>(Received(1002));
  ASSERT_NE(m1002, nullptr);
  // The has bits tell an unset field from one sent as zero: the 0 leaves bit 0 clear while bit 1
  // is still set.
  EXPECT_FALSE(m1002->HasBits().Get(0));
  EXPECT_TRUE(m1002->HasBits().Get(1));

  LobbyRequests::Send419(0);
  auto m419 = Received(419);
  ASSERT_NE(m419, nullptr);
  // With 0 the request still goes out, but carries no field.
  EXPECT_FALSE(m419->HasBits().Any());

  // The flag turns 5 into 7 and 4 into 6; without it 4 goes out unchanged.
  for (auto [value, flag, want] : {std::tuple{5, true, 7}, {4, true, 6}, {4, false, 4}}) {
    LobbyRequests::Send1036(value, flag);
    auto m = std::dynamic_pointer_cast<net::Lobby1036Request>(Received(1036));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetField0(), want);
  }
  // The code itself travels in field 3, while field 1 is derived from it: 4 gives 2 and 3 gives 1.
  for (auto [code, want] : {std::pair{4, 2}, {3, 1}}) {
    LobbyRequests::Send301(9, code, "t");
    auto m = std::dynamic_pointer_cast<net::Lobby301Request>(Received(301));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetField1(), want);
    EXPECT_EQ(m->GetField3(), code);
  }

  // The rotation runs 0 to 5 and starts again, whatever the kind.
  while (LobbyRequests::Rotation1012() != 0) LobbyRequests::Send1012(2);
  std::vector<int64_t> got;
  // The kind picks the table, but both kinds share one position. The second send therefore takes
  // b[1], not b[0], and the seventh wraps to a[0].
  for (int kind : {1, 2, 1, 2, 1, 2, 1}) {
    LobbyRequests::Send1012(kind);
    auto m = std::dynamic_pointer_cast<net::Lobby1012Request>(Received(1012));
    ASSERT_NE(m, nullptr);
    got.push_back(m->GetField0());
  }
  const auto& a = net::Lobby1012Rotation::FirstTable;
  const auto& b = net::Lobby1012Rotation::SecondTable;
  EXPECT_EQ(got, (std::vector<int64_t>{a[0], b[1], a[2], b[3], a[4], b[5], a[0]}));
}

TEST_F(LobbyRequestsTest, ImmediateRequestsAreDroppedWhileDisconnectedQueuedOnesWaitForTheSignIn) {
  // Pending requests are compared with this starting count, so the test does not depend on an
  // empty queue.
  const size_t pending = net::NetSend::PendingCount();
  LobbyRequests::Send("Send104", {{}, "early", {}});
  EXPECT_EQ(net::NetSend::PendingCount(), pending);
  LobbyRequests::Send("Send105", {{}, "queued", {}});
  EXPECT_EQ(net::NetSend::PendingCount(), pending + 1);
  Connect();
  // These frames run connected but not signed in, giving the queued request a chance to leave too
  // early.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Count(105), 0u) << "not before the sign-in";
  auto m = std::dynamic_pointer_cast<net::Lobby105Request>(Received(105));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetField0(), "queued");
  // The 105 has arrived by now, so a 104 that had merely been held back is ruled out as well.
  EXPECT_EQ(Count(104), 0u);

  // Connected, the immediate one goes out with the player's text.
  LobbyRequests::Send("Send104", {{}, "now", {}});
  ASSERT_TRUE(PumpUntil([&] { return Count(104) == 1; }));
  auto m104 = std::dynamic_pointer_cast<net::Lobby104Request>(LastRequest(104));
  ASSERT_NE(m104, nullptr);
  EXPECT_EQ(m104->GetField0(), "now");
  // The call gave one text, yet bit 1 is set too, so that field is filled from elsewhere than the
  // arguments.
  EXPECT_TRUE(m104->HasBits().Get(1));
}

TEST_F(LobbyRequestsTest, TheWaitingViewOpensForTheRowsThatSaySo) {
  for (auto [name, opens] : {std::pair{"Send1013", true}, {"Send1051", true}, {"Send418", true}, {"Send1015", false}}) {
    const size_t before = Views();
    const LobbyRequests::Row* row = LobbyRequests::FindRow(name);
    ASSERT_NE(row, nullptr);
    // One integer is passed for each character of the row's arguments, so a three-character row
    // gets 1, 1, 1 and is not refused for having too few.
    LobbyRequests::Send(name, {std::vector<int64_t>(std::string(row->arguments).size(), 1), {}, {}});
    // No frame runs between the send and this check: the view has to open within the call, even
    // without a connection.
    EXPECT_EQ(Views(), before + (opens ? 1 : 0)) << name;
    if (opens) {
      EXPECT_EQ(ScriptText("Seen.views[#Seen.views].key"), SessionNames::kScriptViewKeys[9]);
      EXPECT_EQ(ScriptInt("Seen.views[#Seen.views].layer"), 10);
    }
  }
}

TEST_F(LobbyRequestsTest, ASecond115ReplacesTheCallbackWhichTheAnswerRunsOnce) {
  peer_.SetResponder(115, [](const peers::LobbyPeer::Request&) {
    auto answer = std::make_unique<net::Lobby115Response>();
    answer->SetField0(0);
    return answer;
  });
  int first = 0, second = 0;
  LobbyRequests::Send115(1, 22, 3, 4, [&](int) { ++first; });
  // Adding 1 + code makes a single run with 0 come to 1; a second run or another code would give a
  // different sum.
  LobbyRequests::Send115(1, 22, 3, 4, [&](int code) { second += 1 + code; });
  auto m = std::dynamic_pointer_cast<net::Lobby115Request>(Received(115));
  ASSERT_NE(m, nullptr);
  // The integer 22 travels as text.
  EXPECT_EQ(m->GetField1(), "22");
  ASSERT_TRUE(PumpUntil([] { return !LobbyRequests::HasPending115(); }));
  // Extra frames after the callback is cleared would reveal a second run. The callbacks also hold
  // references to locals, so the wait above must finish before the test returns.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1) << "run once, with 0";
}

TEST_F(LobbyRequestsTest, LoginTextsKeepWhatAnEmptyTextWouldReplaceAndScriptsReachTheFacade) {
  Login().SetAccount("stored");
  // The empty account text must leave "stored" in place while the token is still taken.
  LobbyRequests::SetLoginTexts("", "session");
  EXPECT_TRUE(Login().HasAccount());
  EXPECT_TRUE(Login().HasToken());
  Login().SetAccount({});
  // With nothing stored, an empty text must not count as an account either.
  LobbyRequests::SetLoginTexts("", "");
  EXPECT_FALSE(Login().HasAccount());

  script::LuaHost& lua = script::LuaHost::GetInstance();
  lua.DoString("LobbyRequests.SetLoginOptions(true, { 1 }); LobbyRequests.Send1056(3, 4)", "test");
  EXPECT_TRUE(Login().GetOptionFlag());
  EXPECT_TRUE(Login().GetOptionObject().IsTable());
  auto m = std::dynamic_pointer_cast<net::Lobby1056Request>(Received(1056));
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->GetField1(), 4);
  EXPECT_ANY_THROW(lua.DoString("LobbyRequests.Send1056('x', 4)", "test")) << "a script error, nothing sent";

  // Seeding twice with 17 replays the same three draws. They are taken in separate declarators
  // because those run left to right, which function arguments do not guarantee.
  engine::Random::InitState(17);
  const int a = engine::Random::Range(1, 100), b = engine::Random::Range(1, 100), c = engine::Random::Range(1, 100);
  engine::Random::InitState(17);
  EXPECT_EQ(LobbyRequests::MakeRandomTriple(), std::to_string(a) + "-" + std::to_string(b) + "-" + std::to_string(c));
}

}  // namespace
}  // namespace kestrel::app::testing
