/*
 * Feeds the battle session the events and requests of a running battle and checks where they end
 * up: remote shots, blasts, kills, item and camera interactions, and requests for control of a
 * device. Fakes for characters, agents, items and cameras return what a test stores in their
 * fields and note the calls they get. Outgoing requests pass through a real sender into recording
 * channels, where Sent reads back the message ids. Incoming events are looked up by player id or
 * item id in the battle context, so a test has to register its agents and items there first. Much
 * of the behaviour depends on the session state, the local character's team and the current focus
 * target.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "battle/BattleFixture.h"
#include "battle/BattleManager.h"
#include "battle/RequestSender.h"
#include "battle/effects/EffectSpawner.h"
#include "battle/effects/Effects.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/SpectateList.h"
#include "battle/session/SpectatorRoster.h"
#include "character/RecordingChannels.h"
#include "core/PackedIdUtil.h"
#include "engine/physics/Collider.h"
#include "net/lobby/NetworkManager.h"
#include "battle/session/InputState.h"
#include "support/LogCapture.h"

namespace kestrel::battle {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Vector3;
using testing::BattleFixture;

// The getters return plain fields, so a test changes the character by assigning to them.
// Presentation calls are appended to one list as text, which lets a test check their order as well
// as their number.
struct Character final : IBattleCharacter {
  Character(int id, int team) : id(id), team(team) {}
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  bool IsBlocked() const override { return blocked; }
  int GetCharacterId() const override { return id; }
  ISceneItem* GetLinkedItem() const override { return linked; }
  IViewingProp* GetCameraAnchorProp() const override { return anchor; }
  ecs::PackedId GetSpecialModeData() const override { return held; }
  int32_t GetSpecialModeId() const override { return heldProp; }
  void PresentFire(int mode) override { calls.push_back("fire " + std::to_string(mode)); }
  void SetEquipmentDisplay(bool on) override { calls.push_back(on ? "display on" : "display off"); }
  // Keeps the x of the second vector alone, cut to a whole number, so tests give their points
  // distinct whole x values.
  void ShowBlast(Vector3, Vector3 p) override { calls.push_back("blast " + std::to_string(static_cast<int>(p.x))); }
  void ShowHit(int32_t part, const std::optional<std::pair<Vector3, Vector3>>& ray, Vector3, Vector3) override {
    calls.push_back("hit " + std::to_string(part) + (ray ? " ray" : ""));
  }
  int id, team;
  bool blocked = false;
  ISceneItem* linked = nullptr;
  IViewingProp* anchor = nullptr;
  ecs::PackedId held;
  int32_t heldProp = 0;
  std::vector<std::string> calls;
};

struct Weapon final : IShotWeapon {
  void PresentFire(int mode) override { fired.push_back(mode); }
  // One unit above the origin, which is why a missed shot of 3 along x ends at (3, 1, 0).
  Vector3 GetMuzzlePosition() const override { return {0, 1, 0}; }
  std::vector<int> fired;
};

// An agent that can also be the session's focus target. It borrows its character, so two agents
// can share one, as the dead player's proxy does further down.
struct Agent final : IBattleAgent, IFocusTarget {
  explicit Agent(Character* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  bool IsLive() const override { return live; }
  IShotWeapon* GetShotWeapon() override { return &weapon; }
  // Notes the kind and the part; the other arguments are dropped.
  void OnDeath(int32_t kind, int32_t part, int32_t, int32_t, Vector3) override {
    calls.push_back("death " + std::to_string(kind) + " " + std::to_string(part));
  }
  void OnKillMade() override { calls.push_back("kill made"); }
  void InteractWithItem(ISceneItem* item, int state, bool release, bool linked) override {
    calls.push_back(std::string(item ? "item " : "no item ") + std::to_string(state) + (release ? " release" : "") +
                    (linked ? " linked" : ""));
  }
  void TakeBackItem(uint16_t slot) override { calls.push_back("take back " + std::to_string(slot)); }
  std::pair<uint16_t, uint16_t> GetItemPair() const override { return {3, 5}; }
  // Notes the slot and never calls the function it is given, so nothing that should follow the
  // switch happens in these tests.
  void SwitchToSlotEquipmentThen(int32_t slot, std::function<void()>) override {
    calls.push_back("slot " + std::to_string(slot));
  }
  ICameraTarget* GetCameraTarget() override { return nullptr; }
  Character* character;
  Weapon weapon;
  bool live = true;
  std::vector<std::string> calls;
};

// A scene item whose activation is just its interactable flag, so a despawn by the session can be
// seen as interactable turning false. View modes are kept in the order they were set.
struct Item final : ISceneItem, IFocusTarget, ISceneItemActivation {
  explicit Item(ecs::PackedId id) : id(id) {}
  ecs::PackedId GetId() const override { return id; }
  bool IsInteractable() const override { return interactable; }
  bool IsDestroyed() const override { return destroyed; }
  void SetViewMode(int mode) override { modes.push_back(mode); }
  ICameraTarget* GetCameraTarget() override { return nullptr; }
  void Activate(float) override { interactable = true; }
  void Deactivate() override { interactable = false; }
  float GetActivationTime() const override { return 0; }
  ecs::PackedId id;
  bool interactable = true, destroyed = false;
  std::vector<int> modes;
};

struct Camera final : IViewingProp {
  explicit Camera(int id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return destroyed; }
  int id;
  bool destroyed = false;
};

// Builds an item id from the owning player and the slot, with the other two parts fixed. ItemId(7,
// 6) is the item in slot 6 of player 7, and the session reads both parts back when it returns an
// item.
ecs::PackedId ItemId(uint32_t owner, uint32_t slot) { return ecs::PackedId(PackedIdUtil::Compose(3, owner, 1, slot)); }

// Player 4 on team 1 is the local one and player 7 on team 2 the remote one. Only 7 is entered in
// the player table here; a test that needs to find 4 there adds it itself. The session starts live
// at time 10.
class EventRoutingTest : public BattleFixture {
 protected:
  EventRoutingTest() : local(4, 1), remote(7, 2), localAgent(&local), remoteAgent(&remote) {
    Context().SetLocalAgent(&localAgent);
    Context().GetPlayers()[7] = &remoteAgent;
    Session().SetLocalPlayerId(4);
    auto sender = std::make_shared<RequestSender>(&channels);
    net::NetworkManager::GetInstance().SetSender(sender);
    At(BattleSession::kLive, 10);
  }
  ~EventRoutingTest() override {
    // The sender holds a pointer to the channels member, so it has to leave the network manager
    // before that member is destroyed.
    net::NetworkManager::GetInstance().SetSender(nullptr);
    EffectSpawner::AltMode = true;
  }
  std::vector<uint32_t> Sent() const {
    std::vector<uint32_t> ids;
    for (const auto& entry : channels.sent) ids.push_back(std::get<0>(entry));
    return ids;
  }
  // Puts a box collider on the z axis and keeps a reference to it, so that TearDown can destroy
  // it. Its near face is half a unit before the centre: at z = 5 the hit is at 4.5.
  Ref<GameObject> Box(float z, const std::string& tag) {
    auto go = GameObject::Create("box");
    go->transform()->SetPosition({0, 0, z});
    if (!tag.empty()) go->SetTag(tag);
    go->AddComponent<engine::BoxCollider>();
    objects.push_back(go);
    return go;
  }
  // Destroys the boxes at once and not at a later frame, so that no collider is left for the next
  // test's traces.
  void TearDown() override {
    for (auto& go : objects) engine::Object::DestroyImmediate(go.get());
  }

  Character local, remote;
  Agent localAgent, remoteAgent;
  character::testing::RecordingChannels channels;
  std::vector<Ref<GameObject>> objects;
};

TEST_F(EventRoutingTest, RemoteShotsTraceAtMostFourAndTaggedCollidersTakeNoImpact) {
  auto scene = GameObject::Create("effects");
  objects.push_back(scene);
  scene->AddComponent<EffectManager>();
  Box(5, BattleSession::kNoImpactTags[0]);
  Box(-5, "");
  kestrel::testing::LogCapture log;
  // Six shots go in and four points come out. The first is aimed at the tagged box, the others go
  // 3 along x and hit nothing.
  std::vector<RemoteShot> shots(6, RemoteShot{{0, 0, 0}, {1, 0, 0}, 3});
  shots[0] = {{0, 0, 0}, {0, 0, 1}, 10};
  std::vector<Vector3> points;
  Session().OnRemoteShots(7, 1, shots, points);
  ASSERT_EQ(points.size(), 4u);
  EXPECT_NEAR(points[0].z, 4.5f, 1e-4) << "the tagged box's face";
  EXPECT_TRUE(BattleManager::GetInstance()->GetLastImpact().path.empty()) << "no impact on a tagged collider";
  EXPECT_EQ(points[3], Vector3(3, 1, 0)) << "a miss ends at the muzzle plus the shot";
  EXPECT_EQ(remoteAgent.weapon.fired, std::vector<int>{1});
  // The character presents the volley once, not once per shot, with its equipment display switched
  // off and on again after it.
  EXPECT_EQ(remote.calls, (std::vector<std::string>{"fire 1", "display off", "display on"}));

  // An untagged collider takes the impact.
  std::vector<RemoteShot> back{{{0, 0, 0}, {0, 0, -1}, 10}};
  Session().OnRemoteShots(7, 0, back, points);
  EXPECT_EQ(BattleManager::GetInstance()->GetLastImpact().path, BattleManager::kDefaultImpactEffect);

  // The local player's own shots are not relayed; once it has died they are.
  points.clear();
  // With 4 in the player table, the empty result below comes from the check on the local id and
  // not from a failed lookup.
  Context().GetPlayers()[4] = &localAgent;
  Session().OnRemoteShots(4, 0, back, points);
  EXPECT_TRUE(points.empty());
  Session().SetLocalPlayerId(0);
  Session().OnRemoteShots(4, 0, back, points);
  EXPECT_EQ(points.size(), 1u) << "after the local death its id is handled as remote";
}

TEST_F(EventRoutingTest, ABlastWithAShortHitListWalksTheShorterLengthAndReportsLocalHits) {
  std::vector<std::vector<int32_t>> raised;
  Context().ShotHits.Add([&](const std::vector<int32_t>& ids) { raised.push_back(ids); });
  kestrel::testing::LogCapture log;
  // Points and hit ids are paired by index. Three points against two ids give two pairs, both for
  // player 7, and one logged error for the differing lengths. The repeated 7 is reported once.
  Session().OnBlast({4, {}, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, std::vector<uint8_t>{7, 7}});
  EXPECT_EQ(remote.calls, (std::vector<std::string>{"blast 1", "blast 2"}));
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_EQ(raised, (std::vector<std::vector<int32_t>>{{7}})) << "distinct ids, the owner being local";
  Session().OnBlast({4, {}, {{1, 0, 0}}, std::nullopt});
  EXPECT_EQ(log.Errors(), 2u) << "a missing list is logged";
  At(BattleSession::kReplaying, 10);
  Session().OnBlast({4, {}, {{1, 0, 0}}, std::vector<uint8_t>{7}});
  EXPECT_EQ(raised.size(), 1u) << "no hits reported while replaying";
}

TEST_F(EventRoutingTest, AKillReachesVictimAndKillerAndReturnsTheVictimsLoadout) {
  Item item(ItemId(7, 2));
  remote.linked = &item;
  // Player 7 is the victim and 4 the killer; 3 and 2 arrive at the victim's agent as the kind and
  // part of its death.
  const KillLoadout loadout = Session().OnKill(7, 3, 2, 4, 0, 0, 0, {});
  EXPECT_EQ(remoteAgent.calls, std::vector<std::string>{"death 3 2"});
  EXPECT_EQ(localAgent.calls, std::vector<std::string>{"kill made"});
  EXPECT_EQ(loadout.linkedObject, &item);
  EXPECT_EQ(loadout.itemPair, (std::pair<uint16_t, uint16_t>{3, 5}));
  remoteAgent.live = false;
  // The character still has its linked item, but an agent that is not live gives the empty
  // loadout: no object and 255 for both items.
  const KillLoadout none = BattleSession::GetKillLoadout(&remoteAgent);
  EXPECT_EQ(none.linkedObject, nullptr);
  EXPECT_EQ(none.itemPair, (std::pair<uint16_t, uint16_t>{255, 255}));
}

TEST_F(EventRoutingTest, ItemInteractionsKeepTheLastStateAndFollowTheSessionState) {
  Item item(ItemId(4, 1));
  Context().RegisterSceneItem(&item);
  auto& table = Session().GetItemInteractions();
  const auto key = std::make_pair(uint8_t{7}, item.id);

  // The call returns the state stored before it, and 4 stands for none. Setting 2 next therefore
  // returns 4, and going back to 4 returns 2 and erases the entry.
  EXPECT_EQ(Session().OnSceneItemInteraction(7, item.id, 4, false), 4);
  EXPECT_TRUE(table.empty()) << "the none state with nothing stored changes nothing";
  EXPECT_EQ(Session().OnSceneItemInteraction(7, item.id, 2, false), 4);
  EXPECT_EQ(table.at(key), 2);
  EXPECT_EQ(Session().OnSceneItemInteraction(7, item.id, 4, false), 2);
  EXPECT_TRUE(table.empty()) << "the none state removes a stored 2";
  // The agent is told about each call, including the first, which changed nothing in the table.
  EXPECT_EQ(remoteAgent.calls, (std::vector<std::string>{"item 4", "item 2", "item 4"}));

  // Another player's state 1 shows the plain view; while replaying every state does.
  item.modes.clear();
  Session().OnSceneItemInteraction(7, item.id, 1, false);
  At(BattleSession::kReplaying, 10);
  Session().OnSceneItemInteraction(7, item.id, 2, false);
  EXPECT_EQ(item.modes, (std::vector<int>{ISceneItem::kPlainView, ISceneItem::kPlainView}));

  // The local player takes its own linked item in state 1: controlled, and the item becomes the focus.
  At(BattleSession::kLive, 10);
  local.linked = &item;
  // Starts from the local agent as the focus, so that the change to the item and back can be seen.
  Session().FocusLocalAgent();
  item.modes.clear();
  Session().OnSceneItemInteraction(4, item.id, 1, false);
  EXPECT_EQ(item.modes, std::vector<int>{ISceneItem::kControlledView});
  EXPECT_EQ(Session().GetFocusTarget(), &item);
  // Its release returns to the local agent.
  Session().OnSceneItemInteraction(4, item.id, 3, true);
  EXPECT_EQ(Session().GetFocusTarget(), &localAgent);

  kestrel::testing::LogCapture log;
  // Player 9 has no agent, and slot 9 of player 7 was never registered. Both are logged and the
  // call returns normally.
  Session().OnSceneItemInteraction(9, item.id, 1, false);
  Session().OnSceneItemInteraction(7, ItemId(7, 9), 1, false);
  EXPECT_EQ(log.Errors(), 2u) << "a missing agent and a missing item";
  // A session state that the interaction code doesn't handle raises an exception, unlike a failed
  // lookup.
  At(6, 10);
  EXPECT_THROW(Session().OnSceneItemInteraction(7, item.id, 1, false), std::invalid_argument);
}

TEST_F(EventRoutingTest, DeviceRequestsAskForTheNextUsableDeviceOrCamera) {
  Item a(ItemId(4, 1)), b(ItemId(4, 2));
  Context().AddSelectableItem(&a);
  Context().AddSelectableItem(&b);
  a.destroyed = b.destroyed = true;
  EXPECT_FALSE(Session().RequestDeviceControl()) << "every scene item destroyed";
  EXPECT_TRUE(Sent().empty());
  EXPECT_FALSE(Session().IsAwaitingControl());

  b.destroyed = false;
  local.linked = &a;
  // On team 1 the search starts after the linked item: from a it finds b, which is usable, and
  // message 86 goes out.
  EXPECT_TRUE(Session().RequestDeviceControl());
  EXPECT_EQ(Sent(), std::vector<uint32_t>{86});
  EXPECT_TRUE(Session().IsAwaitingControl());
  // From b the search passes the destroyed a and comes round to b again. Asking for the item
  // already linked would change nothing, so no request is sent.
  local.linked = &b;
  channels.sent.clear();
  EXPECT_FALSE(Session().RequestDeviceControl()) << "the successor is the linked item itself";

  // Other teams step through the cameras.
  local.team = 2;
  Camera c1(1), c2(2);
  BattleManager::GetInstance()->SetSpectateList(std::make_shared<SpectateList>(std::vector<IViewingProp*>{&c1, &c2}));
  // Cameras are stepped from the anchor, so c1 leads to c2, and the request is message 105 where
  // items use 86.
  local.anchor = &c1;
  EXPECT_TRUE(Session().RequestDeviceControl());
  EXPECT_EQ(Sent(), std::vector<uint32_t>{105});
  c1.destroyed = c2.destroyed = true;
  EXPECT_FALSE(Session().RequestDeviceControl());
}

TEST_F(EventRoutingTest, WatchingTheRosterOpensTheSpectatingViewsAndTheObserveControlAsksForThePointedItem) {
  Item a(ItemId(4, 1));
  Context().AddSelectableItem(&a);
  // The item the local character points at; the observe action asks for this one.
  local.held = a.id;
  // Creates the roster, which the battle manager holds, and makes it the focus target.
  Session().WatchSpectatorRoster();
  IFocusTarget* roster = Session().GetFocusTarget();
  ASSERT_NE(roster, nullptr);
  ASSERT_EQ(roster, BattleManager::GetInstance()->GetSpectatorRoster().get());
  EXPECT_TRUE(Context().IsObserving()) << "the spectating views opened";
  InputState::GetInstance().PrimaryActionRequested = true;
  SpectatorRoster::ObserveAction();
  EXPECT_EQ(Sent(), std::vector<uint32_t>{86}) << "the pointed-at item asked for";
  // The input state is shared between tests, so a flag left set would trigger requests in a later
  // one.
  InputState::GetInstance().PrimaryActionRequested = false;
}

TEST_F(EventRoutingTest, TheObserveControlAsksForTheNextDeviceOrCameraOnlyWithItsFlag) {
  InputState& input = InputState::GetInstance();
  Item a(ItemId(4, 1)), b(ItemId(4, 2));
  Context().AddSelectableItem(&a);
  Context().AddSelectableItem(&b);
  local.held = a.id;
  SpectatorRoster::ObserveAction();
  EXPECT_TRUE(Sent().empty()) << "no action flag";
  input.PrimaryActionRequested = true;
  SpectatorRoster::ObserveAction();
  EXPECT_EQ(Sent(), std::vector<uint32_t>{86}) << "the pointed-at item is usable";
  // With both items destroyed neither the pointed-at item nor a successor is left to ask for, so
  // the flag alone sends nothing.
  a.destroyed = b.destroyed = true;
  channels.sent.clear();
  SpectatorRoster::ObserveAction();
  EXPECT_TRUE(Sent().empty()) << "no usable item: the hint instead";

  // Other teams: the second flag, the camera after the held one.
  local.team = 2;
  Camera c1(1), c2(2);
  BattleManager::GetInstance()->SetSpectateList(std::make_shared<SpectateList>(std::vector<IViewingProp*>{&c1, &c2}));
  // The first flag is still set from the team 1 part, which shows that it has no effect for team
  // 2.
  SpectatorRoster::ObserveAction();
  EXPECT_TRUE(Sent().empty()) << "the first flag is not theirs";
  input.SecondaryActionRequested = true;
  // The character holds camera 1, so the one asked for is the next in the list, camera 2.
  local.heldProp = 1;
  SpectatorRoster::ObserveAction();
  ASSERT_EQ(Sent(), std::vector<uint32_t>{105});
  c1.destroyed = c2.destroyed = true;
  channels.sent.clear();
  SpectatorRoster::ObserveAction();
  EXPECT_TRUE(Sent().empty());
  input.PrimaryActionRequested = input.SecondaryActionRequested = false;
}

// A camera the session can focus, with the control view it turns on and off.
struct FocusCamera final : IViewingProp, IFocusTarget {
  explicit FocusCamera(int id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  bool IsDestroyed() const override { return false; }
  void SetControlViewActive(bool active) override { controlView = active; }
  ICameraTarget* GetCameraTarget() override { return nullptr; }
  int id;
  bool controlView = false;
};

TEST_F(EventRoutingTest, TheDeadPlayerAsksForADeviceAsItsKeptCharacterAndTheServersAnswerShowsIt) {
  // Once dead the player is detached: the local agent is gone and the proxy shows the same character.
  Agent proxyAgent(&local);
  Context().SetLocalProxy(&proxyAgent);
  local.team = 2;
  local.blocked = true;
  FocusCamera c1(1), c2(2);
  BattleManager::GetInstance()->SetSpectateList(std::make_shared<SpectateList>(std::vector<IViewingProp*>{&c1, &c2}));
  // Takes the local agent out of the context. What follows has to find the character through the
  // proxy set above.
  Session().DetachLocalPlayer();
  ASSERT_EQ(Context().GetLocalAgent(), nullptr);
  Session().WatchSpectatorRoster();

  ASSERT_TRUE(Session().RequestDeviceControl()) << "the kept character asks";
  EXPECT_EQ(Sent(), std::vector<uint32_t>{105});
  // A running replay makes the answer visible: the right player's interaction ends both the wait
  // and the replay, another player's neither.
  Session().StartReplay(nullptr, nullptr, 5);
  EXPECT_FALSE(Session().EndReplayForPlayer(7)) << "another player's interaction is no answer";
  EXPECT_TRUE(Session().EndReplayForPlayer(4)) << "the interaction for the dead player answers the request";
  EXPECT_FALSE(Session().IsAwaitingControl());
  EXPECT_NE(Session().GetState(), BattleSession::kReplaying);
  // The interaction that follows puts the dead player's view in the camera it was given.
  Session().OnPropInteraction(4, &c1, 1, false);
  EXPECT_TRUE(c1.controlView);
  EXPECT_EQ(Session().GetFocusTarget(), &c1);
  // Its release at the round's end gives the roster back, as no local agent is there to focus.
  Session().OnPropInteraction(4, &c1, 3, true);
  EXPECT_EQ(Session().GetFocusTarget(), BattleManager::GetInstance()->GetSpectatorRoster().get());

  // On side 1 it asks for the scene item its character holds.
  local.team = 1;
  Item a(ItemId(7, 1));
  Context().AddSelectableItem(&a);
  // The item belongs to player 7, yet it can be asked for because the kept character holds it.
  local.held = a.id;
  channels.sent.clear();
  ASSERT_TRUE(Session().RequestDeviceControl());
  EXPECT_EQ(Sent(), std::vector<uint32_t>{86});
  // The proxy agent is local to this test while the context lives on in the fixture, so the
  // context's references to it go first.
  Context().SetLocalProxy(nullptr);
  Context().GetPlayers().erase(4);
}

TEST_F(EventRoutingTest, ControlAnswersEndTheWaitOnlyForTheLocalCharacter) {
  Item a(ItemId(4, 1));
  Context().AddSelectableItem(&a);
  ASSERT_TRUE(Session().RequestDeviceControl());
  Session().StartReplay(nullptr, nullptr, 5);
  // The wait and the replay both belong to local player 4, so an answer naming 7 leaves the two
  // untouched.
  Session().OnControlAnswer(7);
  EXPECT_TRUE(Session().IsAwaitingControl()) << "another player's answer does nothing";
  EXPECT_EQ(Session().GetState(), BattleSession::kReplaying);
  Session().OnControlAnswer(4);
  EXPECT_FALSE(Session().IsAwaitingControl());
  EXPECT_NE(Session().GetState(), BattleSession::kReplaying);

  // The interaction messages' replay end is the same answer.
  ASSERT_TRUE(Session().RequestDeviceControl());
  // Back to live at a later time, so that the second answer has a new replay to end.
  At(BattleSession::kLive, 20);
  Session().StartReplay(nullptr, nullptr, 5);
  EXPECT_FALSE(Session().EndReplayForPlayer(7));
  EXPECT_TRUE(Session().IsAwaitingControl());
  EXPECT_TRUE(Session().EndReplayForPlayer(4));
  EXPECT_FALSE(Session().IsAwaitingControl());
  EXPECT_NE(Session().GetState(), BattleSession::kReplaying);
}

TEST_F(EventRoutingTest, ReturningControlFallsBackToTheRosterOrTheOwnEquipment) {
  // No device to ask for, not blocked, outside preparation: leave the camera and take slot 1.
  local.team = 2;
  Camera c1(1);
  c1.destroyed = true;
  local.anchor = &c1;
  BattleManager::GetInstance()->SetSpectateList(std::make_shared<SpectateList>(std::vector<IViewingProp*>{&c1}));
  // The one camera is destroyed, so no device can be requested. The character still has its anchor
  // there, so message 104 leaves the camera and the agent switches to slot 1.
  Session().ReturnControl();
  EXPECT_EQ(Sent(), std::vector<uint32_t>{104});
  EXPECT_EQ(localAgent.calls, std::vector<std::string>{"slot 1"});

  // In the preparation phase of team 1 nothing is sent.
  local.team = 1;
  local.anchor = nullptr;
  // Phase value 1 counts as preparation, where a team 1 player without a device is left as it is.
  Context().SetPhaseValue(1);
  channels.sent.clear();
  localAgent.calls.clear();
  EXPECT_FALSE(BattleSession::IsOutsidePreparation());
  Session().ReturnControl();
  EXPECT_TRUE(Sent().empty());
  EXPECT_TRUE(localAgent.calls.empty());

  // A blocked local character watches the roster.
  local.blocked = true;
  Session().ReturnControl();
  ASSERT_TRUE(BattleManager::GetInstance()->GetSpectatorRoster());
  EXPECT_EQ(Session().GetFocusTarget(), BattleManager::GetInstance()->GetSpectatorRoster().get());
}

TEST_F(EventRoutingTest, RetrievedItemsGoBackToTheirOwnersSlot) {
  Item item(ItemId(7, 6));
  Context().RegisterSceneItem(&item);
  // Owner and slot come from the item id itself: 7 selects the agent and 6 the slot it takes back.
  // The item is deactivated as well, which makes the repeated call below a no-op.
  Session().OnSceneItemRetrieved(item.id);
  EXPECT_EQ(remoteAgent.calls, std::vector<std::string>{"take back 6"});
  EXPECT_FALSE(item.interactable) << "despawned";
  EXPECT_FALSE(BattleSession::IsSceneItemUsable(item.id));
  // A default id names no registered item and counts as not usable.
  EXPECT_FALSE(BattleSession::IsSceneItemUsable(ecs::PackedId()));
  Session().OnSceneItemRetrieved(item.id);
  EXPECT_EQ(remoteAgent.calls.size(), 1u) << "a despawned item is not taken back twice";
}

}  // namespace
}  // namespace kestrel::battle
