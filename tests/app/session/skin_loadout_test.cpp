// The skin loadouts over the loopback lobby peer, with the scripts' table of
// eight functions recording what reaches them: the 156 requests built from
// the skin and character rows, the 158 pairs and their callback, the
// forwarded answers and the script list.
#include <gtest/gtest.h>

#include <tuple>

#include "SessionFixture.h"
#include "battle/match/LobbyRequests.h"
#include "battle/match/SkinLoadoutManager.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "net/lobby/lobby.gen.h"
#include "session/DataRegistry.h"
#include "support/LogCapture.h"

namespace kestrel::app::testing {
namespace {

using battle::SkinLoadoutManager;

// Each note function appends its name and message to Skins.calls, while OnRecord156 stores its
// four arguments, so [3] is the skin and [4] the kind (Lua counts from 1). Skins.list stays nil
// until a test assigns it.
constexpr const char* kSkinScripts = R"(
  Skins = { calls = {}, records = {} }
  local function note(name) return function(m) Skins.calls[#Skins.calls + 1] = { name, m } end end
  SkinLoadouts = {
    On119 = note("119"), On121 = note("121"), On154 = note("154"),
    Function4 = note("f4"), Function6 = note("f6"), Function7 = note("f7"),
    OnRecord156 = function(c, v, skin, kind) Skins.records[#Skins.records + 1] = { c, v, skin, kind } end,
    ListProvider = function() return Skins.list end,
  }
)";

config::IntArray Ints(std::vector<int32_t> v) { return config::IntArray(std::move(v)); }

// Installs small tables that the expected records follow from. Skin 500 targets id 7 and skin 501
// targets nothing. Character 1 has 7 and 8 in its first list and 7 in its second; character 2 has
// just 9 in its first.
class SkinLoadoutTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    std::vector<config::SkinItemRow> skins(2);
    skins[0].SetId(500);
    skins[0].SetTargetItemIds(Ints({7}));
    skins[1].SetId(501);  // no target ids
    auto skinTable = std::make_shared<config::SkinItemTable>();
    skinTable->SetRows(std::move(skins));
    config::ConfigTables::SetSkinItemTable(skinTable);
    std::vector<config::CharacterRow> characters(2);
    characters[0].SetColumn0(1);
    characters[0].SetLoadoutList1(Ints({7, 8}));
    characters[0].SetLoadoutList2(Ints({7}));
    characters[1].SetColumn0(2);
    characters[1].SetLoadoutList1(Ints({9}));
    auto characterTable = std::make_shared<config::CharacterTable>();
    characterTable->SetRows(std::move(characters));
    config::ConfigTables::SetCharacterTable(characterTable);
    script::LuaHost::GetInstance().DoString(kSkinScripts, "skins");
    // Must come after the script has run, because the functions are fetched here. A test that
    // replaces one of them later has to call Init again.
    script::LuaCallbacks::Init();  // fetches the manager's functions
    Connect();
    // Stands in for a finished sign-in, which these tests never run.
    net::NetSend::SetSignedInSource([] { return true; });
  }
  /// The 156 request the peer reads next: (character, value) per record.
  std::vector<std::pair<int64_t, int64_t>> Next156() {
    // The count is taken on entry, so call this straight after a send and before anything else
    // pumps; a request the peer has already read would be missed.
    const size_t before = Count(156);
    // The {-1, -1} pair marks a timeout, which keeps it apart from an empty result, since a
    // request without records is valid.
    if (!PumpUntil([&] { return Count(156) > before; })) return {{-1, -1}};
    auto m = std::dynamic_pointer_cast<net::Lobby156Request>(LastRequest(156));
    std::vector<std::pair<int64_t, int64_t>> records;
    for (const auto& r : m->GetField1()) records.emplace_back(r->GetField1(), r->GetField2());
    return records;
  }
  size_t Count(int tag) const {
    size_t n = 0;
    for (const auto& r : peer_.Requests()) n += r.tag == tag ? 1 : 0;
    return n;
  }
  static int64_t RecordCalls() { return ScriptInt("#Skins.records"); }
  static SkinLoadoutManager& Manager() { return SkinLoadoutManager::GetInstance(); }
};

TEST_F(SkinLoadoutTest, ASkinGoesOntoTheMatchingEntriesOfBothListsOrEveryEntryOfTheFirst) {
  using Records = std::vector<std::pair<int64_t, int64_t>>;
  // Target 7 matches once in each list of character 1, giving {1, 7} twice. Its 8 and character
  // 2's 9 do not match.
  Manager().SendSkinToMatching(500, {1, 2});
  EXPECT_EQ(Next156(), (Records{{1, 7}, {1, 7}})) << "one from each list";
  EXPECT_EQ(RecordCalls(), 2);
  EXPECT_EQ(ScriptInt("Skins.records[1][4]"), SkinLoadoutManager::kMatchingRecord);

  Manager().SendSkinToMatching(500, {2});
  EXPECT_EQ(Next156(), Records{}) << "no match still sends";
  // The script function runs once per record, so an empty request leaves the count at 2.
  EXPECT_EQ(RecordCalls(), 2);

  // This form needs no target id, so skin 501 works here. It walks the first list alone: 7 and 8,
  // then 9, without the second list's 7.
  Manager().SendSkinToAll(501, {1, 2});
  EXPECT_EQ(Next156(), (Records{{1, 7}, {1, 8}, {2, 9}}));
  EXPECT_EQ(ScriptInt("Skins.records[#Skins.records][4]"), SkinLoadoutManager::kAllRecord);
  EXPECT_EQ(ScriptInt("Skins.records[#Skins.records][3]"), 501);

  // No skin row, or no target id for the matching form: nothing goes out.
  const size_t sent = Count(156);
  Manager().SendSkinToMatching(501, {1});
  Manager().SendSkinToAll(999, {1});
  // A few frames let a wrongly sent request reach the peer before the count is compared.
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(Count(156), sent);

  // A character without a row is left out, logged.
  kestrel::testing::LogCapture log;
  // Character 3 has no row and costs one error, while character 2 still goes out. Its 9 is not a
  // target of skin 500, which shows that targets play no part in this form.
  Manager().SendSkinToAll(500, {3, 2});
  EXPECT_EQ(Next156(), (Records{{2, 9}}));
  EXPECT_EQ(log.Errors(), 1u);
}

TEST_F(SkinLoadoutTest, PairsKeepTheirCallbackForTheNextAnswerOnly) {
  peer_.SetResponder(158, [](const peers::LobbyPeer::Request& r) {
    auto answer = std::make_unique<net::Lobby158Response>();
    // Echoes the request's pairs, so what GetPairs returns later has been to the peer and back.
    answer->SetField0(std::dynamic_pointer_cast<net::Lobby158Request>(r.body)->GetField0());
    return answer;
  });
  int runs = 0;
  // The two lists are joined by position: 1 with 10 and 2 with 20.
  Manager().SendPairs({1, 2}, {10, 20}, [&] { ++runs; });
  ASSERT_TRUE(PumpUntil([&] { return runs == 1; }));
  EXPECT_EQ(Manager().GetPairs(), (std::vector<battle::IntPair>{{1, 10}, {2, 20}}));

  // Unequal lists send nothing and keep an earlier pending callback.
  Manager().SendPairs({}, {}, [&] { runs += 10; });
  // The weights tell the callbacks apart. Two ids against three values is refused, so runs goes
  // from 1 to 11; if this callback had replaced the pending one, 100 would have been added
  // instead.
  Manager().SendPairs({1, 2}, {1, 2, 3}, [&] { runs += 100; });
  ASSERT_TRUE(PumpUntil([&] { return runs == 11; })) << "the empty answer still runs the callback";
  EXPECT_TRUE(Manager().GetPairs().empty());
  EXPECT_EQ(Count(158), 2u);

  // An answer nobody waits for leaves the pairs.
  script::LuaHost::GetInstance().DoString("SkinLoadoutManager.SendPairs({ 4 }, { 40 }, nil)", "test");
  // Waiting for the third answer proves it arrived, so the empty pairs below are not just read too
  // early. The echoed 4 and 40 are dropped because no callback was pending.
  ASSERT_TRUE(PumpUntil([&] { return Manager().ReceivedCount(158) == 3; }));
  EXPECT_TRUE(Manager().GetPairs().empty());
}

TEST_F(SkinLoadoutTest, AnswersReachTheirScriptFunctionsAndFailuresOnlyTheLog) {
  peer_.SetResponder(119, [](const peers::LobbyPeer::Request&) { return std::make_unique<net::Lobby119Response>(); });
  // The first change fails with code 12, the second succeeds.
  int changes = 0;
  peer_.SetResponder(121, [&changes](const peers::LobbyPeer::Request&) {
    auto answer = std::make_unique<net::Lobby121Response>();
    // Both fields depend on changes, which must be raised last. The first answer is code 12 with
    // false, the second code 0 with true.
    answer->SetField0(changes == 0 ? 12 : 0);
    answer->SetField1(changes++ > 0);
    return answer;
  });
  kestrel::testing::LogCapture log;
  battle::LobbyRequests::Send119();
  battle::LobbyRequests::Send121(5);
  battle::LobbyRequests::Send121(5);
  // Three requests give two calls, because the failed 121 goes to the log and not to the scripts.
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("#Skins.calls") == 2; }));
  net::Lobby154Request push;
  // The peer sends this one unasked, so it tests the listener without a request before it.
  peer_.Push(154, &push);
  ASSERT_TRUE(PumpUntil([] { return ScriptInt("#Skins.calls") == 3; }));
  EXPECT_EQ(ScriptText("Skins.calls[1][1] .. Skins.calls[2][1] .. Skins.calls[3][1]"), "119121154");
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("12"));

  script::LuaHost::GetInstance().DoString("Skins.list = { 3, 4 }", "test");
  EXPECT_EQ(Manager().GetScriptList(), (std::vector<int64_t>{3, 4}));
  // An entry that is not a number voids the whole list, giving the same nullopt as a missing list
  // and not an empty vector.
  script::LuaHost::GetInstance().DoString("Skins.list = { 'x' }", "test");
  EXPECT_EQ(Manager().GetScriptList(), std::nullopt);
  script::LuaHost::GetInstance().DoString("Skins.list = nil", "test");
  EXPECT_EQ(Manager().GetScriptList(), std::nullopt);

  // Without the listeners nothing more arrives.
  Manager().RemoveListeners();
  peer_.Push(154, &push);
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(ScriptInt("#Skins.calls"), 3);
  // The manager is a singleton, so its listeners are put back for the tests that follow.
  Manager().AddListeners();
}

// The wardrobe's character tab: the 119 answer's characters go into the player's skins entry
// through the scripts, a cosmetic of a kind already worn replaces it, and a record of another type is refused.
TEST_F(SkinLoadoutTest, TheSkinsAnswerFillsThePlayersEntryWhereACosmeticReplacesItsKind) {
  // Replaces the fixture's skin table. Ids 102 and 103 share kind 3 and 202 has kind 2, so adding
  // 103 must push out 102 and leave 202.
  std::vector<config::SkinItemRow> cosmetics(3);
  for (auto [row, id, kind] : {std::tuple{0, 102, 3}, {1, 103, 3}, {2, 202, 2}}) {
    cosmetics[row].SetId(id);
    cosmetics[row].SetKind(kind);
  }
  auto cosmeticTable = std::make_shared<config::SkinItemTable>();
  cosmeticTable->SetRows(std::move(cosmetics));
  config::ConfigTables::SetSkinItemTable(cosmeticTable);
  peer_.SetResponder(119, [](const peers::LobbyPeer::Request&) {
    auto answer = std::make_unique<net::Lobby119Response>();
    auto worn = std::make_shared<net::LobbyRecord003>();
    worn->SetField0(1);
    worn->SetField1({102, 202});
    auto group = std::make_shared<net::LobbyRecord018>();
    group->SetField0(7);
    group->SetField2({500});
    worn->SetField2({group});
    answer->SetField1({worn});
    return answer;
  });
  // AddItemFor puts 103 in the place of 102, turning "102+202" into "103+202". The last step
  // passes the whole 119 message where a character record belongs, and pcall turns the resulting
  // error into a value the test can read.
  script::LuaHost::GetInstance().DoString(R"(
    SkinLoadouts.On119 = function(m)
      for _, record in ipairs(m:GetField1()) do CharacterSkinsEntry.Update(42, record) end
      Worn = table.concat(CharacterSkinsEntry.GetSkins(42, 1).ItemIds, "+")
      Groups = #CharacterSkinsEntry.GetSkins(42, 1).Groups
      CharacterSkinsEntry.AddItemFor(42, 1, 103)
      After = table.concat(CharacterSkinsEntry.Get(42):TryGet(1).ItemIds, "+")
      Refused = not pcall(CharacterSkinsEntry.Update, 42, m)
    end
  )", "test");
  // Fetches the functions again; without this the recorder taken in SetUp would still receive the
  // answer.
  script::LuaCallbacks::Init();
  battle::LobbyRequests::Send119();
  // After is set before Refused, but both belong to one run of the script function, so Refused is
  // set too once the wait ends.
  ASSERT_TRUE(PumpUntil([] { return !ScriptText("After").empty(); }));
  EXPECT_EQ(ScriptText("Worn"), "102+202");
  EXPECT_EQ(ScriptInt("Groups"), 1);
  EXPECT_EQ(ScriptText("After"), "103+202");
  EXPECT_EQ(ScriptInt("Refused and 1 or 0"), 1);
  // Takes player 42 out of the shared registry so that the entry does not reach other tests.
  session::DataRegistry::GetInstance().Remove(42);
}

}  // namespace
}  // namespace kestrel::app::testing
