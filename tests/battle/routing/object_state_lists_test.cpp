// The server's whole-battle state lists of the level's objects: keyed parts,
// world object states, staged rebuilds and poses, each acted on at once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/context/ObjectStateInterfaces.h"
#include "battle/context/ThrownObjectInterfaces.h"
#include "net/battle/messages/messages_notices.gen.h"
#include "net/battle/messages/messages_world.gen.h"
#include "RelayAgents.h"
#include "support/LogCapture.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// Sends whole-list state messages and compares the exact calls made on recording objects.
// StateProp and Moving write each call down as a short string, so one comparison covers which
// calls came, with what arguments and in what order. The fixture keeps props 5 and 6 registered
// during a test, while ids 9 and 78 name nothing. Joined puts a space before each number, so {2,
// 3} becomes " 2 3" and an empty list adds nothing to the call's text.
std::string Joined(const std::vector<uint32_t>& values) {
  std::string s;
  for (uint32_t v : values) s += " " + std::to_string(v);
  return s;
}

// One prop takes on all the state interfaces, so a list that reached it through the wrong one
// would show up as an extra call.
struct StateProp final : IScenePropKey, IKeyedStateObject, IWorldStateObject, IStagedStateObject {
  explicit StateProp(int32_t id) : id(id) {}
  int32_t GetPropId() const override { return id; }
  void ResetState() override { calls.push_back("reset"); }
  void ApplyKeyState(uint8_t key, const std::vector<uint32_t>& v) override {
    calls.push_back("key " + std::to_string(key) + Joined(v));
  }
  void ResetKeyState(uint8_t key) override { calls.push_back("reset key " + std::to_string(key)); }
  void SetWorldState(uint8_t state) override { calls.push_back("state " + std::to_string(state)); }
  void ApplyWorldValues(const std::vector<uint32_t>& v) override { calls.push_back("values" + Joined(v)); }
  void OnStateListBegin() override { calls.push_back("begin"); }
  void SetStateStage(int32_t stage) override { calls.push_back("stage " + std::to_string(stage)); }
  void ClearState() override { calls.push_back("clear"); }
  void ApplyStagedValues(uint8_t key, const std::vector<uint32_t>& v) override {
    calls.push_back("staged " + std::to_string(key) + Joined(v));
  }
  int32_t id;
  Calls calls;
};

struct Moving final : IWorldObject, IPhysicsObjectSync {
  ecs::PackedId GetId() const override { return ecs::PackedId(77); }
  // The rotation is left out of the record; only position and velocity are compared.
  void ApplyMotion(const engine::Vector3& p, const engine::Quaternion&, const engine::Vector3& v) override {
    calls.push_back("motion " + Fmt(p) + " " + Fmt(v));
  }
  Calls calls;
};

class ObjectStateListsTest : public RoutedBattle {
 protected:
  ObjectStateListsTest() {
    Context().AddSceneProp(&listed);
    Context().AddSceneProp(&other);
  }
  // The context was given the addresses of members, so they are taken out here, in the destructor
  // body, which runs before the members are destroyed.
  ~ObjectStateListsTest() override {
    Context().RemoveSceneProp(&listed);
    Context().RemoveSceneProp(&other);
  }
  // The keyed and the staged messages use different entry and part types with the same field
  // layout, hence the template. An id of 5 with {{1, {2, 3}}, {4, {}}} gives one entry of two
  // parts, the second without values.
  template <class Entry, class Part>
  static Entry Keyed(uint32_t id, std::vector<std::pair<uint8_t, std::vector<uint8_t>>> parts) {
    Entry entry;
    entry.Field1.value = id;
    for (const auto& [key, values] : parts) {
      Part part;
      part.Field1.value = key;
      for (uint8_t v : values) part.Field2.Add(net::NetU8(v));
      entry.Field2.Add(part);
    }
    return entry;
  }
  StateProp listed{5}, other{6};
};

TEST_F(ObjectStateListsTest, KeyedStatesResetTheWholeOrAPartOrApplyValues) {
  net::BattleMessage1103 m;
  m.Data.Field1.Add(Keyed<net::BattleData34, net::BattleData33>(9, {{1, {2}}}));  // names nothing
  // The values decide the call: key 1 has some and is applied, key 4 has none and is reset alone.
  m.Data.Field1.Add(Keyed<net::BattleData34, net::BattleData33>(5, {{1, {2, 3}}, {4, {}}}));
  // With no parts at all the whole object is reset, not a single key.
  m.Data.Field1.Add(Keyed<net::BattleData34, net::BattleData33>(6, {}));
  Send(m);
  EXPECT_EQ(listed.calls, (Calls{"key 1 2 3", "reset key 4"}));
  EXPECT_EQ(other.calls, Calls{"reset"});
}

TEST_F(ObjectStateListsTest, WorldStatesStartFromZeroForEveryObject) {
  net::BattleMessage1105 m;
  net::BattleData30 entry;
  entry.Field1.value = 5;
  entry.Field2 = 3;
  // 40000 is above 32767, so it would turn negative if it passed through a signed 16-bit value on
  // the way.
  entry.Field3.Add(net::NetU16(40000));
  m.Data.Field1.Add(entry);
  Send(m);
  // The zero goes to every prop before any entry is applied, so a listed prop sees 0 first and its
  // own state after.
  EXPECT_EQ(listed.calls, (Calls{"state 0", "state 3", "values 40000"}));
  EXPECT_EQ(other.calls, Calls{"state 0"}) << "not named: ends with 0";
}

TEST_F(ObjectStateListsTest, AStagedListTellsEveryObjectThenRebuildsTheListedOnes) {
  net::BattleMessage1107 empty;
  Send(empty);
  EXPECT_EQ(other.calls, Calls{"begin"}) << "an empty list still begins every object";
  // Only this prop's record is cleared; the listed one keeps its first "begin", which is why two
  // are expected below.
  other.calls.clear();

  net::BattleMessage1107 m;
  m.Data.Field1.Add(Keyed<net::BattleData36, net::BattleData35>(5, {{7, {1, 2}}}));
  m.Data.Field1.Add(Keyed<net::BattleData36, net::BattleData35>(6, {}));
  m.Data.Field1.Add(Keyed<net::BattleData36, net::BattleData35>(9, {}));
  kestrel::testing::LogCapture log;
  Send(m);
  // After the begin, a listed object gets its stage, then the clear, then its parts; clearing last
  // would wipe the values. No entry here sets the 4.
  EXPECT_EQ(listed.calls, (Calls{"begin", "begin", "stage 4", "clear", "staged 7 1 2"}));
  EXPECT_EQ(other.calls, (Calls{"begin", "stage 4", "clear"}));
  EXPECT_TRUE(log.Contains("no object 9")) << log.Dump();
}

TEST_F(ObjectStateListsTest, PosesMoveTheNamedWorldObjects) {
  Moving moving;
  Context().AddWorldObject(&moving);
  net::BattleMessage1115 m;
  net::NetIdPoseVector entry;
  entry.Field1.value = 77;
  entry.Field2.Position = N(1, 2, 3);
  // W of 1 with the other components at zero is the identity rotation; four zeros would be no
  // rotation.
  entry.Field2.Rotation.W.value = 1;
  entry.Field3 = N(9, 9, 9);  // not read
  m.Data.Field1.Add(entry);
  // No world object has id 78, so the entry must pass without effect.
  entry.Field1.value = 78;
  m.Data.Field1.Add(entry);
  Send(m);
  // The velocity is zero although the entry carries 9,9,9.
  EXPECT_EQ(moving.calls, Calls{"motion (1,2,3) (0,0,0)"});
  Context().RemoveWorldObject(moving.GetId());
}

}  // namespace
}  // namespace kestrel::battle::testing
