/*
 * Incoming battle messages are turned into short lines of text here, so a test can check what a
 * message caused by comparing strings. A test passes a message to Send, the client dispatches it
 * through the installed router, and the agents registered in the context append what they were
 * asked to do to their calls list. Each agent points to a character it does not own, and the
 * character keeps its own list and state. Some methods also return values that a test sets
 * beforehand, which steers the code being tested. The fixture wires agents, session and client
 * together before the test body runs and detaches the session at the end.
 */
#pragma once
// Agents and characters that record what the received commands ask of them,
// and a battle whose client routes messages into a live session.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleClient.h"
#include "battle/BattleFixture.h"
#include "battle/routing/BattleRouter.h"
#include "battle/session/BattleAgents.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "character/core/AgentInterfaces.h"
#include "core/BattleSessionInfo.h"

namespace kestrel::battle::testing {

// The wire vector wraps each component in a type with a value member, so this saves the tests
// three assignments per vector.
inline net::NetVector3 N(float x, float y, float z) {
  net::NetVector3 v;
  v.X.value = x, v.Y.value = y, v.Z.value = z;
  return v;
}

// Shortens floats for readable expectations: 1.5 becomes "1.500000" and then "1.5". std::to_string
// keeps six decimals, so a difference smaller than that does not show in the text.
inline std::string Fmt(engine::Vector3 v) {
  auto n = [](float f) {
    std::string s = std::to_string(f);
    // The decimal point stops the trimming, so 10 goes from "10.000000" to "10." and not to "1".
    // The point itself is removed in the next step.
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
  };
  return "(" + n(v.x) + "," + n(v.y) + "," + n(v.z) + ")";
}

struct RecordingCharacter : IBattleCharacter {
  explicit RecordingCharacter(int id, int team = 1) : id(id), team(team) {}
  // The packed id is the plain character id widened, so tests can use one small number for both.
  uint64_t GetPackedId() const override { return static_cast<uint64_t>(id); }
  int GetTeamId() const override { return team; }
  bool IsDead() const override { return false; }
  int GetCharacterId() const override { return id; }
  void RaiseValueEvent(int32_t value) override { calls.push_back("value event " + std::to_string(value)); }
  std::pair<int32_t, int32_t> GetDisplayItems() const override { return items; }
  // The pair is kept for GetDisplayItems to return. The vector is ignored, and a missing value is
  // logged as 0, so the log cannot tell it from a given 0.
  void SetDisplayItems(std::pair<int32_t, int32_t> pair, std::optional<uint32_t> value,
                       std::optional<engine::Vector3>) override {
    items = pair;
    calls.push_back("display " + std::to_string(pair.first) + " " + std::to_string(pair.second) + " " +
                    std::to_string(value.value_or(0)));
  }
  void ShowHit(int32_t part, const std::optional<std::pair<engine::Vector3, engine::Vector3>>& ray,
               engine::Vector3 first, engine::Vector3 second) override {
    // Components are cut to whole numbers here, unlike in Fmt: 1.9 is logged as 1. Tests should
    // use whole values when they check a hit.
    auto xyz = [](engine::Vector3 v) {
      return std::to_string(static_cast<int>(v.x)) + "," + std::to_string(static_cast<int>(v.y)) + "," +
             std::to_string(static_cast<int>(v.z));
    };
    calls.push_back("hit " + std::to_string(part) + " " + (ray ? xyz(ray->first) + ">" + xyz(ray->second) : "none") +
                    " at " + xyz(first) + " along " + xyz(second));
  }
  void TryUseItemConfig(int32_t configId, int32_t count) override {
    calls.push_back("use config " + std::to_string(configId) + " " + std::to_string(count));
  }
  float GetAttribute(int32_t key, float defaultValue) const override {
    // Looks the key up without inserting it, so asking for an unknown attribute gives the caller's
    // default and leaves the map as it was.
    auto it = attributes.find(key);
    return it == attributes.end() ? defaultValue : it->second;
  }
  void SetAttribute(int32_t key, float value) override { attributes[key] = value; }
  /// Holds one counted item, under heldItem.
  IProperty<prop::SetItemCount>* GetItemCounter(uint16_t item) override {
    // Any other item gets a null counter, which lets a test cover the case where the character
    // does not hold the item.
    return item == heldItem ? &heldCount : nullptr;
  }
  struct HeldCount : IProperty<prop::SetItemCount> {
    int32_t Get(prop::SetItemCount) const override { return value; }
    void Set(prop::SetItemCount, const int32_t& v) override { value = v; }
    int32_t value = 0;
  } heldCount;
  // With this start value a request for an ordinary item finds nothing until the test assigns one.
  uint16_t heldItem = 0xFFFF;
  // Derived from motionState, so a test enters the group by setting that field to 44; every other
  // value is outside it.
  bool IsInStateGroupB() const override { return motionState == 44; }
  bool GetServerFlag() const override { return flag; }
  void SetServerFlag(bool f) override { flag = f; }
  IProperty<prop::SetFloatB>* GetServerFloatTarget() override { return &serverFloat; }
  // Null until a test fills spawn; the character keeps ownership of the object returned.
  const CharacterSpawnInfo* GetSpawnInfo() const override { return spawn.get(); }
  struct Float : IProperty<prop::SetFloatB> {
    float Get(prop::SetFloatB) const override { return value; }
    void Set(prop::SetFloatB, const float& v) override { value = v; }
    float value = 0;
  } serverFloat;
  int id, team;
  std::pair<int32_t, int32_t> items{0, 0};
  std::map<int32_t, float> attributes;
  int motionState = 0;
  bool flag = false;
  std::unique_ptr<CharacterSpawnInfo> spawn;
  std::vector<std::string> calls;
};

/// The local agent: equipment only, as the real one.
struct RecordingLocalAgent : IBattleAgent, character::IAgentEquipment {
  // The character is borrowed and must outlive the agent.
  explicit RecordingLocalAgent(RecordingCharacter* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  // The id is ignored: the same controller is returned for each one, and null until a test sets
  // it.
  IItemController* GetItemController(uint16_t) override { return controller; }
  IItemController* controller = nullptr;
  /// The last item windows A and B: duration and remaining seconds, unformatted.
  std::pair<float, float> windowA{0, 0}, windowB{0, 0};
  void SetPositionQueryEnabled(bool on) override { calls.push_back(std::string("query ") + (on ? "on" : "off")); }
  void SetItemWindowA(int32_t row, float duration, float remaining) override {
    windowA = {duration, remaining};
    // Fmt takes a vector, so the third component is a filler 0: a duration of 5 with 2.5 remaining
    // is logged as "(5,2.5,0)".
    calls.push_back("window A " + std::to_string(row) + " " + Fmt({duration, remaining, 0}));
  }
  void SetItemWindowB(int32_t row, float duration, float remaining) override {
    windowB = {duration, remaining};
    calls.push_back("window B " + std::to_string(row) + " " + Fmt({duration, remaining, 0}));
  }
  // Reports success for every slot, so the caller's path for a failed release is not reached
  // through this agent.
  bool NotifyItemReleased(uint16_t slot) override {
    calls.push_back("released " + std::to_string(slot));
    return true;
  }
  void ApplyAgentState(int32_t code, int32_t value) override {
    calls.push_back("agent state " + std::to_string(code) + " " + std::to_string(value));
  }
  void ForwardEchoFlag(bool flag) override { calls.push_back(std::string("echo flag ") + (flag ? "1" : "0")); }
  void ApplyItemResult(uint8_t a, int32_t code, uint8_t b) override {
    calls.push_back("item result " + std::to_string(a) + " " + std::to_string(code) + " " + std::to_string(b));
  }
  void ApplyPlayerValue(uint32_t value) override { calls.push_back("player value " + std::to_string(value)); }
  // The callback is dropped without being run, so whatever the caller put in it does not happen in
  // these tests.
  void SwitchToSlotEquipmentThen(int32_t mode, std::function<void()>) override {
    calls.push_back("slot equipment " + std::to_string(mode));
  }
  void ApplyItemTarget(uint16_t value, ecs::PackedId id, bool flag) override {
    calls.push_back("item target " + std::to_string(value) + " " + std::to_string(id.value) + (flag ? " on" : ""));
  }
  void ApplyWeaponEvent(uint16_t value, int32_t a, int32_t b) override {
    calls.push_back("weapon " + std::to_string(value) + " " + std::to_string(a) + " " + std::to_string(b));
  }
  // The four vectors are not recorded; a test that depends on them needs more than this line of
  // text.
  void ApplyItemVectors(uint16_t value, int32_t mode, uint32_t extra, std::optional<engine::Vector3>,
                        std::optional<engine::Vector3>, std::optional<engine::Vector3>,
                        std::optional<engine::Vector3>) override {
    calls.push_back("vectors " + std::to_string(value) + " " + std::to_string(mode) + " " + std::to_string(extra));
  }
  void ApplyItemTargetId(ecs::PackedId id) override { calls.push_back("target id " + std::to_string(id.value)); }
  // Gives callers a view pointer that is not null; what it points to is a plain int owned by the
  // agent.
  void* GetItemView() override { return &viewState; }
  void ResetItemView() override { calls.push_back("view reset"); }
  void SetItemViewState(int32_t a, int32_t b, float c, float d) override {
    calls.push_back("view " + std::to_string(a) + " " + std::to_string(b) + " " + Fmt({c, d, 0}));
  }
  void ApplyUse237() override { calls.push_back("use 237"); }
  // Only whether a second agent was passed is logged, not which one.
  void AttachTarget(uint16_t value, int32_t code, IAgentEquipment* second) override {
    calls.push_back("attach " + std::to_string(value) + " " + std::to_string(code) + (second ? " second" : " none"));
  }
  void DetachTarget(int32_t code, IAgentEquipment* second) override {
    calls.push_back("detach " + std::to_string(code) + (second ? " second" : " none"));
  }
  int viewState = 0;
  IProperty<prop::SetItemCount>* GetItemInUseCount() override { return &count; }
  void OnDeath(int32_t kind, int32_t part, int32_t, int32_t, engine::Vector3 p) override {
    calls.push_back("death " + std::to_string(kind) + " " + std::to_string(part) + " " + Fmt(p));
  }
  void OnKillMade() override { calls.push_back("kill made"); }
  // Of the pair only the first item is logged, and the two object pointers are ignored.
  void OnRevive(ISceneItem*, IViewingProp*, std::pair<uint16_t, uint16_t> items, int32_t count) override {
    calls.push_back("revive " + std::to_string(items.first) + " " + std::to_string(count));
  }
  // Item 3 is also the item that the two methods below accept, so code that takes the first of
  // this pair meets an item the agent holds.
  std::pair<uint16_t, uint16_t> GetItemPair() const override { return {3, 5}; }
  int32_t GetItemCountValue() const override { return 2; }
  /// Holds item 3 only.
  bool ApplyItemUseResult(uint16_t item, bool accepted, bool announce) override {
    // A refused item leaves no line in calls, so a test for one checks the return value or an
    // unchanged list.
    if (item != 3) return false;
    calls.push_back(std::string("use result ") + (accepted ? "accepted" : "refused") + (announce ? " announced" : ""));
    return true;
  }
  bool ConsumeItem(uint16_t item) override {
    if (item != 3) return false;
    calls.push_back("consumed");
    return true;
  }
  // Separate from GetItemCountValue, which stays at 2 whatever is set here.
  struct Count : IProperty<prop::SetItemCount> {
    int32_t Get(prop::SetItemCount) const override { return value; }
    void Set(prop::SetItemCount, const int32_t& v) override { value = v; }
    int32_t value = 0;
  } count;
  RecordingCharacter* character;
  std::vector<std::string> calls;
};

/// Another player's agent: both interfaces, every call recorded with its arguments.
struct RecordingRemoteAgent : IBattleAgent, character::IRemoteCharacter, character::IAgentEquipment {
  // The character is borrowed, as for the local agent. SetDisplayItems also writes to it, so it
  // may not be null there.
  explicit RecordingRemoteAgent(RecordingCharacter* c) : character(c) {}
  void Tick() override {}
  void Teardown() override {}
  IBattleCharacter* GetCharacter() override { return character; }
  IItemController* GetItemController(uint16_t) override { return controller; }
  IItemController* controller = nullptr;
  void Add(std::string s) { calls.push_back(std::move(s)); }
  // Widening to 64 bits lets bytes, flags and ids share one formatter, and a flag prints as 1 or
  // 0. An unsigned id above the signed range would print as negative.
  static std::string I(int64_t v) { return std::to_string(v); }

  void ApplyPoseReport(std::optional<float> x, std::optional<float>, std::optional<float>, std::optional<float>,
                       std::optional<float>, std::optional<float> c) override {
    // Only the first and last of the six components are logged, cut to whole numbers, with "-" for
    // one that is absent. Given 1.9 and no last component, the line is "pose 1 -".
    Add("pose " + (x ? I(static_cast<int64_t>(*x)) : "-") + " " + (c ? I(static_cast<int64_t>(*c)) : "-"));
  }
  void ApplyMovement4(int32_t mode, engine::Vector3 a, engine::Vector3 b) override {
    Add("move4 " + I(mode) + " " + Fmt(a) + Fmt(b));
  }
  void ApplyMovement10(uint32_t value, uint8_t byte, engine::Vector3 a, engine::Vector3, engine::Vector3 r1,
                       engine::Vector3, float f, float g) override {
    // The second and fourth vectors are left out of the line, so a mistake in either would not
    // show here.
    Add("move10 " + I(value) + " " + I(byte) + " " + Fmt(a) + Fmt(r1) + " " + I(static_cast<int64_t>(f)) + " " +
        I(static_cast<int64_t>(g)));
  }
  void ApplyMovement12(int32_t mode, engine::Vector3 o, engine::Vector3 v, float f) override {
    Add("move12 " + I(mode) + " " + Fmt(o) + Fmt(v) + " " + I(static_cast<int64_t>(f)));
  }
  void ApplyMovement18(engine::Vector3 a, engine::Vector3 b, engine::Vector3 c, engine::Vector3 d) override {
    Add("move18 " + Fmt(a) + Fmt(b) + Fmt(c) + Fmt(d));
  }
  // The vectors come by reference, so an implementation could change the caller's copies. This one
  // only reads them.
  void ApplyMovement6(engine::Vector3& a, engine::Vector3& b, engine::Vector3& c) override {
    Add("move6 " + Fmt(a) + Fmt(b) + Fmt(c));
  }
  void ApplyMovement8(engine::Vector3& a, engine::Vector3& b, engine::Vector3& r1, engine::Vector3& r2,
                      engine::Vector3& r3) override {
    Add("move8 " + Fmt(a) + Fmt(b) + Fmt(r1) + Fmt(r2) + Fmt(r3));
  }
  void ApplyMovement14(int32_t mode, engine::Vector3 a, engine::Vector3 b, engine::Vector3 c) override {
    Add("move14 " + I(mode) + " " + Fmt(a) + Fmt(b) + Fmt(c));
  }
  void ApplyMovement16(int32_t mode, engine::Vector3 a, engine::Vector3 b) override {
    Add("move16 " + I(mode) + " " + Fmt(a) + Fmt(b));
  }
  void ApplyMovement30(uint32_t value, uint8_t byte) override { Add("move30 " + I(value) + " " + I(byte)); }
  void ApplyByteValue(uint8_t v) override { Add("byte value " + I(v)); }
  void AttachObject(IWorldObject* object) override { Add(std::string("attach object") + (object ? "" : " none")); }
  void ApplyValueAndFlag(uint32_t v, bool f) override { Add("value and flag " + I(v) + " " + I(f)); }
  void ApplyValueWithFlag(uint32_t v, uint8_t f) override { Add("value with flag " + I(v) + " " + I(f)); }
  void ApplyIntValue(int32_t v) override { Add("int value " + I(v)); }
  void ApplyIdValue(int32_t v, ecs::PackedId id) override {
    Add("id value " + I(v) + " " + I(static_cast<int64_t>(id.value)));
  }
  void ApplyActiveItem(uint16_t item) override { Add("active item " + I(item)); }
  void ApplyItemSwitch(uint16_t item) override { Add("item switch " + I(item)); }
  void ApplyKindEightObject(IWorldObject* object) override {
    Add(std::string("kind eight object") + (object ? "" : " none"));
  }
  void AttachKeyedObject(uint32_t v, IItemObject* object) override {
    Add("keyed object " + I(v) + (object ? "" : " none"));
  }
  void ReleaseKeyedObject(ecs::PackedId id) override { Add("release keyed " + I(static_cast<int64_t>(id.value))); }
  // Returns the object the test put in taken, whatever id and mode are asked for. The log is
  // therefore the only place where a wrong id can be seen.
  IItemObject* TakeObject(ecs::PackedId id, int32_t mode) override {
    Add("take object " + I(static_cast<int64_t>(id.value)) + " " + I(mode));
    return taken;
  }
  IItemObject* taken = nullptr;
  void SetByteState(uint8_t s) override { Add("byte state " + I(s)); }
  void SetFlag(bool f) override { Add(std::string("flag ") + (f ? "1" : "0")); }
  void ApplyItemPose(int32_t code, uint8_t slot, engine::Vector3 p, engine::Quaternion) override {
    Add("item pose " + I(code) + " " + I(slot) + " " + Fmt(p));
  }
  void ApplyIdBytes(uint8_t a, uint8_t b) override { Add("id bytes " + I(a) + " " + I(b)); }
  void ApplyItemResult(uint8_t a, int32_t code, uint8_t b) override {
    Add("item result " + I(a) + " " + I(code) + " " + I(b));
  }
  void ApplyPlayerValue(uint32_t value) override { Add("player value " + I(value)); }
  void ApplyStateFlag(bool flag) override { Add(std::string("state flag ") + (flag ? "1" : "0")); }
  // The vectors and the pose are not recorded; only the two bytes are, in the order they are
  // passed.
  void ApplyShot(const net::NetVectorPairB&, const net::NetPose&, uint8_t a, uint8_t b) override {
    Add("shot " + I(a) + " " + I(b));
  }
  void SetDisplayItems(character::IdPair pair, std::optional<uint32_t> value,
                       std::optional<engine::Vector3> v) override {
    Add("display " + I(pair.First) + " " + I(pair.Second) + " " + I(value.value_or(0)) + (v ? " " + Fmt(*v) : ""));
    // Writes the pair straight into the character and not through its SetDisplayItems, so the call
    // shows in the agent's list and not in the character's.
    character->items = {pair.First, pair.Second};
  }
  void ApplyPlacement(uint32_t value, uint32_t optionalValue, engine::Vector3 p1, engine::Vector3, engine::Vector3,
                      engine::Vector3, std::optional<ecs::IdIndexPair> object) override {
    // Only the first of the four vectors is logged, and the object pair only by its presence.
    Add("place " + I(value) + " " + I(optionalValue) + " " + Fmt(p1) + (object ? " object" : ""));
  }
  void ApplyPlacementValue(uint32_t value) override { Add("place value " + I(value)); }
  void ApplyPlaceableReport(uint16_t slot, int32_t kind, uint64_t object, std::optional<engine::Vector3> angles,
                            std::optional<engine::Vector3> position) override {
    // Angles and position are written in the same form with no label. When just one vector appears
    // in the line, the text does not say which of the two it was.
    Add("placeable " + I(slot) + " " + I(kind) + " " + I(object) + (angles ? " " + Fmt(*angles) : "") +
        (position ? " " + Fmt(*position) : ""));
  }
  void UndoPlacement(uint32_t value) override { Add("undo place " + I(value)); }
  void ApplyKeyLow32(uint32_t value) override { Add("key low " + I(value)); }
  void ApplyItemAction(uint16_t item, int32_t code) override { Add("item action " + I(item) + " " + I(code)); }
  void ApplyItemLaunch(uint8_t b, uint8_t a, int32_t code, uint32_t value, engine::Vector3 p,
                       engine::Quaternion) override {
    Add("launch " + I(b) + " " + I(a) + " " + I(code) + " " + I(value) + " " + Fmt(p));
  }
  void ApplySignal() override { Add("signal"); }
  void ApplyIdParts(uint8_t a, uint8_t b) override { Add("id parts " + I(a) + " " + I(b)); }
  void ApplyValue(int32_t code) override { Add("value " + I(code)); }
  void ApplyMoveUpdate(int32_t mode, const net::NetPoseDelta& delta, engine::Vector3 a, engine::Vector3) override {
    // From the delta only Field1 is logged, cut to a whole number, and the second vector is
    // ignored.
    Add("move update " + I(mode) + " " + I(static_cast<int64_t>(delta.Field1.value)) + " " + Fmt(a));
  }
  void ApplyActionState(uint8_t code, FloatPair& values) override {
    Add("action " + I(code) + " " + I(static_cast<int64_t>(values.First)) + " " +
        I(static_cast<int64_t>(values.Second)));
  }
  void OnDeath(int32_t kind, int32_t part, int32_t, int32_t, engine::Vector3) override {
    // Shorter than the local agent's line, which also holds the position; expectations for the two
    // agents are not interchangeable.
    Add("death " + I(kind) + " " + I(part));
  }
  void OnKillMade() override { Add("kill made"); }
  void OnRevive(ISceneItem*, IViewingProp*, std::pair<uint16_t, uint16_t>, int32_t) override { Add("revive"); }
  // The two positions are plain fields that a test sets, so it can choose how far the predicted
  // place lies from the actual one.
  engine::Vector3 GetPosition() const override { return position; }
  engine::Vector3 GetPredictedPosition() const override { return predicted; }
  bool IsResyncPending() const override { return resync; }
  // Stored but not logged, so a test checks the resync field and not the calls list.
  void SetResyncPending(bool p) override { resync = p; }

  void* GetItemView() override { return &viewState; }
  void ResetItemView() override { Add("view reset"); }
  void SetItemViewState(int32_t a, int32_t b, float c, float d) override {
    Add("view " + I(a) + " " + I(b) + " " + Fmt({c, d, 0}));
  }
  int viewState = 0;
  void ApplyUse237() override { Add("use 237"); }
  void AttachTarget(uint16_t value, int32_t code, IAgentEquipment* second) override {
    Add("attach " + I(value) + " " + I(code) + (second ? " second" : " none"));
  }
  void DetachTarget(int32_t code, IAgentEquipment* second) override {
    Add("detach " + I(code) + (second ? " second" : " none"));
  }
  void ApplyItemTarget(uint16_t value, ecs::PackedId id, bool flag) override {
    Add("item target " + I(value) + " " + I(static_cast<int64_t>(id.value)) + (flag ? " on" : ""));
  }
  void ApplyWeaponEvent(uint16_t value, int32_t a, int32_t b) override {
    Add("weapon " + I(value) + " " + I(a) + " " + I(b));
  }
  void ApplyItemVectors(uint16_t value, int32_t mode, uint32_t extra, std::optional<engine::Vector3>,
                        std::optional<engine::Vector3>, std::optional<engine::Vector3>,
                        std::optional<engine::Vector3>) override {
    Add("vectors " + I(value) + " " + I(mode) + " " + I(extra));
  }
  void ApplyItemTargetId(ecs::PackedId id) override { Add("target id " + I(static_cast<int64_t>(id.value))); }

  RecordingCharacter* character;
  engine::Vector3 position, predicted;
  bool resync = false;
  std::vector<std::string> calls;
};

/// A live session at 10 s with local player 4 and remote player 7, and a client that routes into it.
class RoutedBattle : public BattleFixture {
 protected:
  // The two ids differ so that a message sent to the wrong player ends up in the other agent's
  // list.
  static constexpr int kLocal = 4;
  static constexpr int kRemote = 7;
  // The remote character gets team 2 while the local one keeps the default team 1, which puts the
  // players on opposite sides. The agents store the addresses of characters that are already built
  // at this point.
  RoutedBattle() : local(kLocal), remote(kRemote, 2), localAgent(&local), remoteAgent(&remote) {
    Context().SetLocalAgent(&localAgent);
    // The context keeps a raw pointer to a member of this fixture, stored under the remote
    // player's id.
    Context().GetPlayers()[kRemote] = &remoteAgent;
    Session().SetLocalPlayerId(kLocal);
    // The handlers and the session are both in place before the constructor ends, so a test can
    // send its first message without further setup.
    routing::BattleRouter::Install(client);
    client.SetSession(&Session());
    LiveAt(10);
  }
  // Runs while the session still exists, since the base class is destroyed after this one. The
  // client then holds no pointer to it while the members are torn down.
  ~RoutedBattle() override { client.SetSession(nullptr); }
  template <class M>
  void Send(const M& message) {
    // The client is given its own copy, so the caller may change the message and send it again. No
    // network is involved: the message goes straight to dispatch.
    client.Dispatch(std::make_unique<M>(message));
  }

  // Declared before the agents because they keep pointers to these characters; moving them below
  // would destroy the characters first.
  RecordingCharacter local, remote;
  RecordingLocalAgent localAgent;
  RecordingRemoteAgent remoteAgent;
  BattleSessionInfo info;
  // There is no channel set behind this client, since messages reach it through Dispatch. It takes
  // the address of info, which is therefore declared before it.
  BattleClient client{nullptr, &info};
};

}  // namespace kestrel::battle::testing
