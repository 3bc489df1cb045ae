// Received character state, session-level commands and feedback: what each
// passes on, the values the recorded ones put back over a replay, and the
// team-coloured name hints.
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <memory>
#include <string>
#include <vector>

#include "battle/modes/ObjectiveController.h"
#include "battle/routing/CharacterStateCommands.h"
#include "battle/routing/RelayAgents.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/setup_tables.gen.h"
#include "support/LogCapture.h"
#include "ui/panels/hints/HintCenter.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Stands in for both hint interfaces, so a test reads what would have been shown. Each request
// arrives by reference and is cloned, which lets it be inspected after the call that sent it has
// ended and keeps its concrete type for a later dynamic_cast. Both Show overloads fill the same
// list, so the count says how many hints appeared but not by which route.
struct RecordingHints final : ui::HintHandler, ui::DefaultHintHandler {
  void Show(const ui::HintRequest& r, bool) override { shown.push_back(r.Clone()); }
  void Show(const ui::HintRequest& r) override { shown.push_back(r.Clone()); }
  void Hide(int id) override { hidden.push_back(id); }
  std::vector<std::unique_ptr<ui::HintRequest>> shown;
  // One entry per call, repeats included, so its size counts hide calls rather than distinct
  // hints.
  std::vector<int> hidden;
};

class StateCommandsTest : public RoutedBattle {
 protected:
  // The hints member is declared further down but has a default initialiser, which runs before
  // this body, so the pointer is already set when it is registered here.
  StateCommandsTest() {
    config::testing::LoadSampleTables();
    // The flag's hint, a copy of row 1 under its id, in key order.
    config::testing::AddHintCopies({routing::CharacterFlagCommand::kFlagHint});
    ui::HintCenter::SetDefaultHandler(hints);
    // The same recorder takes types 0 to 7 as well as the default role, so hints of these types
    // end up in one list.
    for (int type = 0; type < 8; ++type) ui::HintCenter::RegisterHandler(hints, type, false);
  }
  ~StateCommandsTest() override {
    // Handlers and tables are reached through static calls and not through the fixture, so they
    // are cleared here to keep them from carrying over into the next test.
    ui::HintCenter::ClearHandlers();
    config::ConfigTables::Clear();
  }
  std::shared_ptr<RecordingHints> hints = std::make_shared<RecordingHints>();
};

TEST_F(StateCommandsTest, CharacterStateReachesTheCharacterOrTheLocalAgent) {
  // Sent with its optional record left empty. It goes first, so the single entry expected after
  // the second message also proves that this one recorded nothing.
  net::BattleMessage38 none;
  Send(none);
  net::BattleMessage38 event;
  event.Data.Field1.emplace();
  event.Data.Field1->Field1.value = kRemote;
  event.Data.Field1->Field2 = 6;
  Send(event);
  EXPECT_EQ(remote.calls, Calls{"value event 6"}) << "nothing without the record";

  net::BattleMessage530 floatValue;
  floatValue.Data.Field1.value = kRemote;
  floatValue.Data.Field2.value = 2.5f;
  Send(floatValue);
  EXPECT_FLOAT_EQ(remote.serverFloat.value, 2.5f);

  net::BattleMessage680 count;
  count.Data.Field1.value = kRemote;
  count.Data.Field2.value = 77;
  count.Data.Field3.value = 3;
  Send(count);
  EXPECT_EQ(remote.calls.back(), "use config 77 3");

  net::BattleMessage681 window;
  window.Data.Field1.value = 5;
  // Field2 is the remaining time and Field3 the duration, the reverse of the order the agent
  // receives: 1500 and 4000 arrive as 4 and 1.5 seconds.
  window.Data.Field2.value = 1500;
  window.Data.Field3.value = 4000;
  Send(window);
  net::BattleMessage682 windowB = {};
  windowB.Data.Field1.value = 6;
  // Above the signed 32-bit maximum of 2147483647. Read as signed it would be -294967296 ms, about
  // -294967 s, instead of 4000000 s.
  windowB.Data.Field2.value = 4000000000u;
  Send(windowB);
  net::BattleMessage656 query;
  query.Data.Field1.value = true;
  Send(query);
  ASSERT_EQ(localAgent.calls.size(), 3u);
  EXPECT_EQ(localAgent.calls[0], "window A 5 (4,1.5,0)") << "duration, then remaining, in seconds";
  EXPECT_EQ(localAgent.windowA, std::make_pair(4.0f, 1.5f)) << "1500 ms is 1.5 s exactly, not 1.50000012";
  EXPECT_EQ(localAgent.calls[1].rfind("window B 6 ", 0), 0u);
  EXPECT_EQ(localAgent.windowB, std::make_pair(0.0f, 4000000.0f)) << "milliseconds taken unsigned";
  EXPECT_EQ(localAgent.calls[2], "query on");

  localAgent.calls.clear();
  // Id 0 means that no local player is set. The id is put back right after the check, because the
  // release messages below are matched against it.
  Session().SetLocalPlayerId(0);
  Send(window);
  EXPECT_EQ(localAgent.calls, Calls{}) << "no local player yet";
  Session().SetLocalPlayerId(kLocal);

  net::BattleMessage367 release;
  release.Data.Field1.value = kRemote;
  // The kind sits from bit 54 upwards and the number in the low bits. 0x10009 has bit 16 set as
  // well as 9, and the agent is expected to report plain 9, so the higher bit must not leak into
  // the number.
  release.Data.Field2.value = (uint64_t(7) << 54) | 0x10009;
  Send(release);
  release.Data.Field1.value = kLocal;
  Send(release);
  EXPECT_EQ(localAgent.calls, Calls{"released 9"}) << "the local player's only";
  localAgent.calls.clear();
  // Only the kind changes from 7 to 16; player and low bits stay as they were, so the kind alone
  // accounts for the silence.
  release.Data.Field2.value = (uint64_t(16) << 54) | 0x10009;
  Send(release);
  EXPECT_EQ(localAgent.calls, Calls{}) << "kind 16 is another command's";
}

TEST_F(StateCommandsTest, AttributeAndFlagArePutBackOverAReplayAndTheFlagDrivesTheLocalHint) {
  // A starting value that differs from both the 9 sent below and a zero default, so the rewind
  // check can tell a restored value from a cleared one.
  remote.attributes[3] = 1.0f;
  net::BattleMessage371 attribute;
  attribute.Data.Field1.value = kRemote;
  attribute.Data.Field2 = 3;
  attribute.Data.Field3.value = 9.0f;
  Send(attribute);
  net::BattleMessage347 flag;
  flag.Data.Field1.value = kRemote;
  flag.Data.Field2.value = true;
  Send(flag);
  EXPECT_FLOAT_EQ(remote.attributes[3], 9.0f);
  EXPECT_TRUE(remote.flag);
  EXPECT_TRUE(hints->shown.empty()) << "another player's flag shows no hint";

  // Going back to 9 undoes both commands, and playing on to 11 runs them again. The undo needs the
  // value from before the first run, 1 here, not the one the command wrote.
  LiveAt(11);
  Rewind(9);
  EXPECT_FLOAT_EQ(remote.attributes[3], 1.0f) << "the value read before the first run";
  EXPECT_FALSE(remote.flag);
  PlayTo(11);
  EXPECT_FLOAT_EQ(remote.attributes[3], 9.0f);
  EXPECT_TRUE(remote.flag);

  LiveAt(12);
  flag.Data.Field1.value = kLocal;
  Send(flag);
  ASSERT_EQ(hints->shown.size(), 1u);
  EXPECT_EQ(hints->shown[0]->Id, routing::CharacterFlagCommand::kFlagHint);
  // The flag is still true for this send, so the motion state alone turns the show into a hide.
  // The last send does the reverse: state 0 with the flag false, which makes the second hide.
  local.motionState = 44;
  Send(flag);
  EXPECT_EQ(hints->hidden, std::vector<int>{routing::CharacterFlagCommand::kFlagHint}) << "motion state 44 hides it";
  local.motionState = 0;
  flag.Data.Field2.value = false;
  Send(flag);
  EXPECT_EQ(hints->hidden.size(), 2u);
}

TEST_F(StateCommandsTest, SessionCommandsPassTheirFieldsAndTheIgnoredOnesDoNothing) {
  net::BattleMessage113 state;
  state.Data.Field1.value = kRemote;
  state.Data.Field2 = 4;
  Send(state);
  // Field3 keeps this 9 for the later send to the local player, which is why that one reads "4 9".
  // The two sends to the remote player must leave no entry in the local agent's list.
  state.Data.Field3 = net::NetU8(9);
  Send(state);
  // The remote agent records through the IBattleAgent hook of the local agent type only.
  state.Data.Field1.value = kLocal;
  Send(state);
  EXPECT_EQ(localAgent.calls, Calls{"agent state 4 9"});
  state.Data.Field3.reset();
  Send(state);
  EXPECT_EQ(localAgent.calls.back(), "agent state 4 0") << "an absent value is 0";

  // Both counters run across the scan and the body message together, so the later checks for 1
  // mean one raise of each event over the two sends.
  int raisedB = 0, raisedD = 0;
  Context().RelayedMessageB.Add([&](const net::IBattleMessage*) { ++raisedB; });
  Context().RelayedMessageD.Add([&](const net::IBattleMessage*) { ++raisedD; });
  std::vector<RevealReport> reveals;
  Context().EnemyRevealed.Add([&](const RevealReport& r) { reveals.push_back(r); });
  std::vector<RevealList> scans;
  Context().SideTwoRevealed.Add([&](const RevealList& l) { scans.push_back(l); });
  net::BattleMessage89 scan;
  scan.Data.Field1 = 4;
  net::BattleData23 found;
  found.Field1 = 8;
  // Y is left unset here and in the body's position below, and both are expected to come out as 0.
  found.Field3.X.value = 3.0f;
  found.Field3.Z.value = -1.0f;
  scan.Data.Field4.Add(found);
  Send(scan);
  ASSERT_EQ(scans.size(), 1u) << "a scan's finds are side two's revealed players";
  EXPECT_EQ(scans[0].reporter, 4);
  ASSERT_EQ(scans[0].entries.size(), 1u);
  EXPECT_EQ(scans[0].entries[0].playerIndex, 8);
  EXPECT_EQ(scans[0].entries[0].position, (engine::Vector3{3.0f, 0, -1.0f}));
  net::BattleMessage141 body;
  body.Data.Field3 = 7;
  body.Data.Field4 = 3000;
  body.Data.Field6.X.value = 1.5f;
  body.Data.Field6.Z.value = -2.0f;
  Send(body);
  EXPECT_EQ(raisedB, 1);
  EXPECT_EQ(raisedD, 1);
  ASSERT_EQ(reveals.size(), 1u) << "the body is the heads-up's enemy reveal too";
  EXPECT_EQ(reveals[0].flag, 0);
  EXPECT_EQ(reveals[0].playerIndex, 7);
  EXPECT_EQ(reveals[0].durationMs, 3000u);
  EXPECT_EQ(reveals[0].position, (engine::Vector3{1.5f, 0, -2.0f}));

  // The capture starts only now, so it counts errors from the messages that follow. The call total
  // covers both agents, since neither may record anything. Message 652 goes out with an empty list
  // here; the objective test sends it filled.
  kestrel::testing::LogCapture log;
  const size_t before = remoteAgent.calls.size() + localAgent.calls.size();
  Send(net::BattleMessage652());
  Send(net::BattleMessage56());
  Send(net::BattleMessage466());
  Send(net::BattleMessage369());
  EXPECT_EQ(remoteAgent.calls.size() + localAgent.calls.size(), before);
  EXPECT_EQ(log.Errors(), 0u) << "routed, and nothing happens";

  // Uses the same capture, so the count goes from 0 to 1: a missing object is reported as an error
  // in the log and the send still returns normally.
  net::BattleMessage107 interact;
  interact.Data.Field2.value = 55;
  Send(interact);
  EXPECT_EQ(log.Errors(), 1u) << "a static object that is not there";
}

TEST_F(StateCommandsTest, JoinedPlayersAreAddedAndAReplayRemovesThemThenAddsThemAgain) {
  // These vectors own what the hooks hand out as raw pointers. The unique_ptr elements keep each
  // object's address stable as the vectors grow, and the first agent stays alive after its
  // removal, so the second is certain to have a different address.
  std::vector<std::unique_ptr<RecordingCharacter>> made;
  std::vector<std::unique_ptr<RecordingRemoteAgent>> agents;
  CharacterHooks hooks;
  hooks.createCharacter = [&](std::unique_ptr<CharacterSpawnInfo> info, bool) {
    made.push_back(std::make_unique<RecordingCharacter>(info->GetCharacterId()));
    made.back()->spawn = std::move(info);
    return made.back().get();
  };
  hooks.createAgent = [&](CharacterHooks::AgentKind, IBattleCharacter* c, const engine::Ref<engine::GameObject>&,
                          const std::string&) {
    // The cast relies on the character being one that the hook above made, as that hook creates
    // nothing but RecordingCharacter.
    agents.push_back(std::make_unique<RecordingRemoteAgent>(static_cast<RecordingCharacter*>(c)));
    return agents.back().get();
  };
  BattleSession::SetCharacterHooks(hooks);
  std::vector<int32_t> noticed;
  // Kept in a named variable so that the same handler can be passed to Remove at the end; it
  // captures a local by reference and must not stay subscribed after the test.
  ContextEvent<int32_t, std::any>::HandlerType onNotice(
      [&noticed](const int32_t& index, const std::any&) { noticed.push_back(index); });
  Context().PlayerNoticed.Add(onNotice);
  net::BattleMessage1015 joined;
  PlayerBattleRecord record;
  record.Field3.SetValue(12);
  record.Field8.SetValue(1);
  joined.Data.Field1.Add(record);
  kestrel::testing::LogCapture log;
  Send(joined);
  ASSERT_EQ(agents.size(), 1u);
  EXPECT_EQ(Context().GetPlayers()[12], agents[0].get());

  // The join lies between 9 and 11, so the rewind takes player 12 out and the replay calls the
  // hooks a second time, giving a new agent instead of reusing the first.
  LiveAt(11);
  Rewind(9);
  EXPECT_EQ(Context().GetPlayers().count(12), 0u) << "removed before the replay";
  PlayTo(11);
  ASSERT_EQ(agents.size(), 2u);
  EXPECT_EQ(Context().GetPlayers()[12], agents[1].get()) << "added again";
  EXPECT_EQ(noticed, std::vector<int32_t>{12}) << "the feed names the joined player once, not again in the replay";
  Context().PlayerNoticed.Remove(onNotice);
  Session().ClearTimeline();
  // The hooks are set through a static call and refer to this test's locals, so empty ones replace
  // them before those locals go.
  BattleSession::SetCharacterHooks({});
}

TEST_F(StateCommandsTest, FeedbackReachesTheObjectiveSitesAndNameHintsTakeTheTeamColour) {
  ObjectiveController& feedback = *ComponentSingleton<ObjectiveController>::GetInstance().get();
  std::vector<std::pair<int, int>> values;
  // The listener gets the old and the new value, so sending 2 twice from a start of 0 gives (0, 2)
  // and then (2, 2).
  feedback.StateTransition.Add([&](int32_t a, int32_t b) { values.push_back({a, b}); });
  net::BattleMessage655 value;
  value.Data.Field1 = 2;
  Send(value);
  Send(value);
  EXPECT_EQ(values, (std::vector<std::pair<int, int>>{{0, 2}, {2, 2}})) << "the held value still calls the listener";
  // Message 654 stores the state without a transition: the state becomes 3 while the listener's
  // list stays at two entries.
  net::BattleMessage654 set;
  set.Data.Field1 = 3;
  Send(set);
  EXPECT_EQ(feedback.GetState(), 3);
  EXPECT_EQ(values.size(), 2u);

  // The scene's sites: ids 4, 5 and 6 ("B" belongs with "B2"), one marker anchor each.
  std::vector<engine::Ref<engine::GameObject>> objects;
  const std::pair<int32_t, const char*> sites[] = {{4, "A"}, {5, "B"}, {6, "B2"}};
  for (const auto& [id, name] : sites) {
    objects.push_back(engine::GameObject::Create(name));
    engine::Ref<ObjectiveSite> site = objects.back()->AddComponent<ObjectiveSite>();
    site->SiteId = id;
    site->Name = name;
    // Must come before the anchor is pushed, because objects.back() is still the site's own object
    // here and becomes the anchor two lines later.
    site->MarkerParent = objects.back()->transform();
    feedback.Sites.push_back(site);
    objects.push_back(engine::GameObject::Create("anchor"));
    feedback.Anchors.push_back(objects.back()->transform());
  }
  std::vector<uint32_t> current;
  feedback.OnCurrentSiteChanged.Add([&](uint32_t id) { current.push_back(id); });
  std::vector<uint8_t> kinds;
  feedback.OnSiteStateReceived.Add([&](uint8_t kind) { kinds.push_back(kind); });
  // The round's active sites, straight to the controller: 4 and 5, and an id no site has.
  net::BattleMessage652 active;
  // The active list keeps the order and length of the message, so the unknown id 9 holds the third
  // place as a null entry. Site 6 exists but is not named, so it stays inactive.
  for (uint32_t id : {4u, 5u, 9u}) active.Data.Field1.Add(net::NetU32(id));
  const int history = Session().GetTimeline().HistoryCount();
  Send(active);
  ASSERT_TRUE(feedback.GetActiveSites());
  ASSERT_EQ(feedback.GetActiveSites()->size(), 3u);
  EXPECT_EQ((*feedback.GetActiveSites())[0].get(), feedback.Sites[0].get());
  EXPECT_EQ((*feedback.GetActiveSites())[2].get(), nullptr) << "no site of that id";
  EXPECT_TRUE(feedback.Sites[1]->IsActive());
  EXPECT_FALSE(feedback.Sites[2]->IsActive());
  EXPECT_EQ(Context().GetPublishedSites().size(), 3u) << "every site of the scene is published";
  EXPECT_EQ(Session().GetTimeline().HistoryCount(), history) << "not part of the replay history";
  // The next round names only sites the scene has.
  net::BattleMessage652 next;
  // A new list replaces the old one instead of adding to it: the size drops from 3 to 2 and the
  // null entry goes.
  for (uint32_t id : {4u, 5u}) next.Data.Field1.Add(net::NetU32(id));
  Send(next);
  ASSERT_EQ(feedback.GetActiveSites()->size(), 2u);
  // The site the device is in, and then one no active site has.
  net::BattleMessage661 select;
  select.Data.Field1.value = 5;
  Send(select);
  EXPECT_EQ(feedback.GetCurrentSite(), feedback.Sites[1].get());
  // Site 6 is in the scene but not in the active list, so the current site becomes null. The
  // change event still passes on the 6, so a listener can receive an id with no current site
  // behind it.
  select.Data.Field1.value = 6;
  Send(select);
  EXPECT_EQ(feedback.GetCurrentSite(), nullptr) << "6 is not active this round";
  EXPECT_EQ(current, (std::vector<uint32_t>{5, 6}));
  // A state kind for active site 4 (quiet): the related-by-name stateless sites keep theirs.
  net::BattleMessage651 state;
  state.Data.Field1.value = 2;
  state.Data.Field2.value = 4;
  state.Data.Field3.value = true;
  Send(state);
  EXPECT_EQ(feedback.Sites[0]->GetStateKind(), std::optional<uint8_t>(2));
  EXPECT_EQ(kinds, std::vector<uint8_t>{2});
  EXPECT_FALSE(feedback.GetAllActiveSitesHaveState()) << "site 5 has none yet";
  // Sites 4 and 5 make up the active list. With a kind for 4 alone the check is false, and the
  // kind for 5 completes it.
  state.Data.Field2.value = 5;
  Send(state);
  EXPECT_TRUE(feedback.GetAllActiveSitesHaveState());
  // The controller is a shared singleton that still lists these objects, so its site and anchor
  // lists are emptied as soon as the objects are destroyed.
  for (const auto& object : objects) engine::Object::DestroyImmediate(object.get());
  feedback.Sites.clear();
  feedback.Anchors.clear();

  // Both characters get the same name but teams 1 and 2, so a difference in colour between their
  // hints comes from the team.
  for (auto [character, team] : {std::pair{&local, 1}, std::pair{&remote, 2}}) {
    PlayerBattleRecord record;
    record.Field3.SetValue(character->id);
    record.Field5 = team;
    record.Field6 = "Rook";
    record.Field8.SetValue(1);
    character->spawn = CharacterSpawnInfo::Create(record, {});
    ASSERT_NE(character->spawn, nullptr);
  }
  net::BattleMessage386 name;
  name.Data.Field1.value = kLocal;
  Send(name);
  name.Data.Field1.value = kRemote;
  Send(name);
  name.Data.Field1.value = 30;
  Send(name);
  ASSERT_EQ(hints->shown.size(), 2u) << "a player without a character shows nothing";
  // A cast to a reference throws when the type is wrong, so a hint of another kind fails the test
  // here.
  const auto& first = dynamic_cast<const ui::ScrollTTTextItemEntityData&>(*hints->shown[0]);
  const auto& second = dynamic_cast<const ui::ScrollTTTextItemEntityData&>(*hints->shown[1]);
  EXPECT_EQ(first.Id, 1);
  EXPECT_EQ(first.Text2, "Rook");
  // Channels are bytes scaled to 0 to 1, so 204 becomes 0.8. The team colour goes on the first
  // text, while the second, which holds the player's name, stays white.
  EXPECT_EQ(first.Text1Color, (ui::HintColour{8 / 255.0f, 116 / 255.0f, 204 / 255.0f, 1}));
  EXPECT_EQ(first.Text2Color, (ui::HintColour{1, 1, 1, 1}));
  EXPECT_EQ(second.Text1Color, (ui::HintColour{157 / 255.0f, 37 / 255.0f, 54 / 255.0f, 1}));
}

}  // namespace
}  // namespace kestrel::battle::testing
