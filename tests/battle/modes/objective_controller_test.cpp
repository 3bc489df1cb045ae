/*
 * Drives the objective controller through its state, its list of active sites and the site states,
 * and reads the results back through listeners, recorded sends and a session. The fixture makes
 * the local agent, the sender and the controller, while each test adds the sites and anchors it
 * needs. Sites have to be in the controller before SetActiveSites is called, and there must be an
 * anchor for each slot that is to be filled. A current site is then chosen from those active
 * slots.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/RequestSender.h"
#include "battle/modes/ObjectiveController.h"
#include "battle/modes/ObjectiveEventCounter.h"
#include "battle/session/BattleAgents.h"
#include "character/RecordingChannels.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;

// A living character with fixed ids; the team is the one value that tests change.
struct Character final : IBattleCharacter {
  uint64_t GetPackedId() const override { return 4; }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return 4; }
  int team = 1;
};

// Owns its character and hands out a pointer to it, so the agent has to outlive whatever reads the
// local agent.
struct Agent final : IBattleAgent {
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return &character; }
  Character character;
};

class ObjectiveTest : public testing::BattleFixture {
 protected:
  ObjectiveTest() {
    Context().SetLocalAgent(&agent);
    net::NetworkManager::GetInstance().SetSender(std::make_shared<RequestSender>(&channels));
    At(BattleSession::kLive, 10);
    // The counter is shared by the whole process, so it starts afresh for each test.
    ObjectiveEventCounter::GetInstance().Reset();
    controller = ObjectiveController::GetInstance().get();
    // Both listeners write to one list, which lets a test check their order as well as their
    // number.
    controller->StateChanged.Add([this] { events.push_back("changed"); });
    controller->OnStateChanged.Add([this](int32_t s) { events.push_back("state " + std::to_string(s)); });
  }
  // The sender points at the channels member, so it is removed first. The controller goes too,
  // because its listeners capture this fixture.
  ~ObjectiveTest() override {
    net::NetworkManager::GetInstance().SetSender(nullptr);
    for (auto& go : objects) engine::Object::DestroyImmediate(go.get());
    engine::Object::DestroyImmediate(controller->gameObject().get());
  }
  // Makes a site and appends it to the controller's list. The objects vector keeps the game object
  // until the fixture ends, so the plain pointer stays usable throughout the test.
  ObjectiveSite* Site(int id, const std::string& name) {
    auto go = GameObject::Create("site");
    objects.push_back(go);
    auto site = go->AddComponent<ObjectiveSite>();
    site->SiteId = id;
    site->Name = name;
    site->MarkerParent = go->transform();
    controller->Sites.push_back(site);
    return site.get();
  }
  // Anchors are matched to active sites by slot, so n limits how many leading slots can be filled.
  void Anchors(int n) {
    for (int i = 0; i < n; ++i) {
      auto go = GameObject::Create("anchor");
      objects.push_back(go);
      controller->Anchors.push_back(go->transform());
    }
  }

  Agent agent;
  character::testing::RecordingChannels channels;
  ObjectiveController* controller = nullptr;
  std::vector<std::string> events;
  std::vector<Ref<GameObject>> objects;
};

// Compares three ways to change the state: the local change that sends, the server's change that
// does not, and a plain set while rewinding.
TEST_F(ObjectiveTest, StateChangesRaiseTheirEventsAndTheLocalChangeAlwaysSends) {
  ObjectiveController::SetValueAndSend(*controller, 5);
  EXPECT_EQ(controller->GetState(), 5);
  EXPECT_EQ(events, (std::vector<std::string>{"changed", "state 5"}));
  ASSERT_EQ(channels.sent.size(), 1u);
  // An unchanged value submits nothing but is still sent.
  std::vector<int32_t> submitted;
  controller->ValueSubmitted.Add([&](int32_t previous) { submitted.push_back(previous); });
  ObjectiveController::SetValueAndSend(*controller, 5);
  EXPECT_EQ(events.size(), 2u);
  EXPECT_TRUE(submitted.empty());
  EXPECT_EQ(channels.sent.size(), 2u);

  // The server's state tells the transition and sends nothing back.
  std::vector<std::pair<int32_t, int32_t>> transitions;
  controller->StateTransition.Add([&](int32_t a, int32_t b) { transitions.emplace_back(a, b); });
  controller->ApplyServerState(0);
  EXPECT_EQ(transitions, (std::vector<std::pair<int32_t, int32_t>>{{5, 0}}));
  // The listener receives the value being replaced, so the step from 5 to 0 reports 5.
  EXPECT_EQ(submitted, std::vector<int32_t>{5});
  EXPECT_EQ(channels.sent.size(), 2u);

  // While rewinding the value still changes and the events still run.
  At(BattleSession::kRewinding, 10);
  controller->SetState(1);
  EXPECT_EQ(controller->GetState(), 1);
  EXPECT_EQ(events.back(), "state 1");
}

TEST_F(ObjectiveTest, ActiveSitesTakeAnchorsAndTheCurrentSiteIsTheLastMatch) {
  ObjectiveSite* a = Site(1, "A");
  ObjectiveSite* b = Site(2, "B");
  Site(3, "C");
  Anchors(2);
  std::vector<std::pair<ecs::PackedId, BattleContext::ObjectRef>> published;
  Context().SitesPublished.Add([&](const auto& list) { published = list; });
  kestrel::testing::LogCapture log;
  // Slot 0 takes site 2 and the first anchor. Slot 1 stays empty for the unknown id 9 but still
  // uses up its position, so site 1 lands in slot 2, where two anchors do not reach. Only that
  // last case is logged.
  controller->SetActiveSites({2, 9, 1});
  EXPECT_EQ(log.Errors(), 1u) << "the third id has no anchor";
  ASSERT_TRUE(controller->GetActiveSites());
  const auto& active = *controller->GetActiveSites();
  ASSERT_EQ(active.size(), 3u);
  EXPECT_EQ(active[0].get(), b);
  EXPECT_FALSE(active[1]) << "an unknown id leaves its slot empty";
  EXPECT_FALSE(active[2]);
  EXPECT_EQ(b->GetLabel(), ObjectiveController::kFirstLabel);
  EXPECT_TRUE(b->IsActive());
  EXPECT_FALSE(a->IsActive());
  // The anchor is moved under the site's marker parent; the site itself stays where it is.
  EXPECT_EQ(controller->Anchors[0]->parent().get(), b->MarkerParent.get());
  EXPECT_EQ(published.size(), 3u) << "every site is published";

  std::vector<uint32_t> changed;
  controller->OnCurrentSiteChanged.Add([&](uint32_t id) { changed.push_back(id); });
  controller->SetCurrentSite(2);
  EXPECT_EQ(controller->GetCurrentSite(), b);
  EXPECT_EQ(controller->GetCurrentSiteId(), ecs::PackedId(2));
  // Site 1 exists but got no anchor above, so it is not active. The current site becomes null, its
  // id 0 and its colour opaque black, while the event still reports the requested 1.
  controller->SetCurrentSite(1);
  EXPECT_EQ(controller->GetCurrentSite(), nullptr) << "not an active site";
  EXPECT_EQ(controller->GetCurrentSiteId(), ecs::PackedId(0));
  EXPECT_EQ(controller->GetCurrentSiteColour(), (engine::Color{0, 0, 0, 1}));
  EXPECT_EQ(changed, (std::vector<uint32_t>{2, 1}));
}

// Names are related when one contains the other: "Hall East" contains "Hall", and "Hall" contains
// "Hal". "Cellar" and "Roof" are unrelated to it, and differ only in that "Roof" already has a
// state.
TEST_F(ObjectiveTest, ASiteStateClearsOnlyStatelessSitesOfUnrelatedNames) {
  ObjectiveSite* s = Site(1, "Hall");
  ObjectiveSite* within = Site(2, "Hall East");
  ObjectiveSite* inside = Site(3, "Hal");
  ObjectiveSite* other = Site(4, "Cellar");
  ObjectiveSite* stated = Site(5, "Roof");
  Anchors(1);
  controller->SetActiveSites({1});
  stated->ApplyState(9, true);
  std::vector<std::pair<int32_t, bool>> raised;
  Context().SiteStateChanged.Add([&](int32_t kind, bool quiet) { raised.emplace_back(kind, quiet); });
  // Taken after the setup, so the check below measures just the one report.
  const int count = ObjectiveEventCounter::GetInstance().GetCount();

  controller->OnSiteState(1, 3, true);
  EXPECT_EQ(s->GetStateKind(), 3);
  EXPECT_EQ(raised, (std::vector<std::pair<int32_t, bool>>{{3, true}})) << "a quiet state still tells the context";
  EXPECT_EQ(ObjectiveEventCounter::GetInstance().GetCount(), count + 1);
  EXPECT_FALSE(within->HasState());
  EXPECT_FALSE(inside->HasState());
  EXPECT_EQ(other->GetStateKind(), 0) << "an unrelated stateless site is cleared";
  EXPECT_EQ(stated->GetStateKind(), 9) << "a site with a state is never cleared";
  // Site 1 is the only active site, so its state alone completes the set.
  EXPECT_TRUE(controller->GetAllActiveSitesHaveState());

  // An inactive site clears only the stateless sites its name contains.
  ObjectiveSite* part = Site(6, "East");
  ObjectiveSite* loose = Site(7, "North");
  // Site 2 is not active, so only names found inside "Hall East" matter: "East" is, "North" is
  // not.
  controller->OnSiteState(2, 1, true);
  EXPECT_EQ(part->GetStateKind(), 0);
  EXPECT_FALSE(loose->HasState());
  // The flag drops although active site 1 keeps its state, so a report for an inactive site is
  // enough to turn it off.
  EXPECT_FALSE(controller->GetAllActiveSitesHaveState());
  EXPECT_EQ(raised.size(), 1u) << "an inactive site does not tell the context";

  // Raised by hand because it is already false; otherwise the check after the unknown id would
  // prove nothing.
  controller->SetAllActiveSitesHaveState(true);
  controller->OnSiteState(99, 1, false);
  EXPECT_FALSE(controller->GetAllActiveSitesHaveState()) << "an unknown site";
}

// The team is changed between calls with no notice to anyone, so the text and colour have to be
// looked up from the local character each time.
TEST_F(ObjectiveTest, TextsColoursAndProgressFollowTheTeamAndPhase) {
  ObjectiveSite* s = Site(1, "A");
  agent.character.team = 0;
  EXPECT_EQ(s->GetStatusText(), "");
  EXPECT_EQ(ObjectiveController::GetStateColour(), (engine::Color{1, 1, 1, 1}));
  agent.character.team = 2;
  EXPECT_EQ(ObjectiveController::GetStateColour(), (engine::Color{1, 0, 0, 1}));
  agent.character.team = 7;
  kestrel::testing::LogCapture log;
  EXPECT_EQ(s->GetStatusText(), "") << "an unknown team gives the empty text";
  EXPECT_EQ(ObjectiveController::GetStateColour(), (engine::Color{1, 1, 1, 1}));
  EXPECT_LE(log.Errors(), 1u) << "logged once";

  EXPECT_EQ(ObjectiveController::GetPhaseProgress(), 0.0f);
  At(BattleSession::kLive, 0);
  // With the clock at 0 the expected quarter is 1 - 30000 / 40000 = 0.25.
  Context().SetPhase(6, 30000, 40000);
  EXPECT_NEAR(ObjectiveController::GetPhaseProgress(), 0.25f, 1e-5);
}

TEST_F(ObjectiveTest, APointInsideAnActiveSitesColliderIsInside) {
  // Created before there are active sites, so it has to look them up on each query and not once at
  // construction.
  ObjectiveSession session(&Context());
  EXPECT_FALSE(session.IsInsideObjective({0, 0, 0})) << "before any active sites";
  ObjectiveSite* s = Site(1, "A");
  s->gameObject()->AddComponent<engine::BoxCollider>();
  // Without an anchor the slot would stay empty and no collider would be tested.
  Anchors(1);
  controller->SetActiveSites({1});
  // The site stands at the origin with a default box, so x = 0.2 falls inside it and x = 3 well
  // outside.
  EXPECT_TRUE(session.IsInsideObjective({0.2f, 0, 0}));
  EXPECT_FALSE(session.IsInsideObjective({3, 0, 0}));
  EXPECT_TRUE(session.GetModeOption());
  controller->SetCurrentSite(1);
  EXPECT_EQ(session.GetObjectiveSite(), s);
}

}  // namespace
}  // namespace kestrel::battle
