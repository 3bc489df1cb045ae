// Region volume values and id lists: what reaches the volume's view, and how a
// replay takes each change back before running it again.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/routing/MessageRoutes.h"
#include "battle/routing/RelayAgents.h"
#include "engine/Behaviour.h"
#include "world/level/RegionVolume.h"
#include "world/level/RegionVolumeData.h"

namespace kestrel::battle::testing {
namespace {

using Calls = std::vector<std::string>;

// One log for the whole process, so a view copied through Clone() writes to the same place as the
// one it was copied from. It outlives each test, which is why the fixture empties it.
Calls& ViewCalls() {
  static Calls calls;
  return calls;
}

struct RecordingView final : engine::Behaviour, world::IRegionVolumeView {
  void Hide() override {}
  void Show() override {}
  void SetLocalPose(engine::Vector3, engine::Quaternion) override {}
  // Reads the first value without a check, so the list must hold at least one.
  void ViewOperation4(int key, std::span<const int32_t> values) override { Note("apply21", key, values[0]); }
  void ViewOperation5(int key, std::span<const int32_t> values) override { Note("revert21", key, values[0]); }
  void ViewOperation7(int key, float value) override { Note("value", key, static_cast<int64_t>(value)); }
  void ViewOperation8(int key, int value) override { Note("apply22", key, value); }
  void ViewOperation9(int key, int value) override { Note("revert22", key, value); }
  // Packs the count and the last value into one number: two values ending in 250 give 2 * 100 +
  // 250 = 450. The list must not be empty.
  void ViewOperation10(int key, std::span<const int32_t> values) override {
    Note("state", key, static_cast<int64_t>(values.size()) * 100 + values.back());
  }
  void ViewOperation11() override { Note("revert state", 0, 0); }
  static void Note(const char* what, int key, int64_t value) {
    ViewCalls().push_back(std::string(what) + " " + std::to_string(key) + " " + std::to_string(value));
  }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<RecordingView>(*this); }
};

// Packs kind from bit 54, owner from bit 32, a from bit 16 and b from bit 0. Nothing is masked, so
// an owner of 22 bits or more than that would run into the kind.
uint64_t Id(uint32_t kind, uint32_t owner, uint16_t a, uint16_t b) {
  return (uint64_t(kind) << 54) | (uint64_t(owner) << 32) | (uint64_t(a) << 16) | b;
}

class VolumeCommandsTest : public RoutedBattle {
 protected:
  // The volume's object stays inactive until its id, data and active state are set, so activation
  // finds them complete. One frame then runs, and the log is emptied again so that the tests see
  // only calls caused by their own messages.
  VolumeCommandsTest() {
    ViewCalls().clear();
    engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("view");
    prefab->SetActive(false);
    prefab->AddComponent<RecordingView>();
    data_ = std::make_unique<world::RegionVolumeData>();
    data_->viewPrefab = prefab;
    engine::Ref<engine::GameObject> go = engine::GameObject::Create("volume");
    go->SetActive(false);
    volume_ = go->AddComponent<world::RegionVolume>();
    volume_->SetId(5);
    volume_->data = engine::Ref<world::RegionVolumeData>(data_.get());
    volume_->activeState = 1;
    go->SetActive(true);
    driver.Frame();
    ViewCalls().clear();
  }
  std::unique_ptr<world::RegionVolumeData> data_;
  engine::Ref<world::RegionVolume> volume_;
};

// Id(21, 5, 1, 2) has kind 21 and owner 5, the volume's id, and reaches the view with key 1 and
// first value 2.
TEST_F(VolumeCommandsTest, IdListsApplyToTheirVolumesAndAReplayRevertsThemFirst) {
  ASSERT_NE(volume_->GetView(), nullptr);
  net::BattleMessage382 list;
  for (uint64_t id : {Id(21, 5, 1, 2), Id(5, 5, 3, 4), Id(22, 5, 6, 7), Id(21, 99, 8, 9)}) {
    list.Data.Field1.Add(net::NetU64(id));
  }
  Send(list);
  EXPECT_EQ(ViewCalls(), (Calls{"apply21 1 2", "apply22 6 7"})) << "kind 5 and the unknown volume are skipped";
  ViewCalls().clear();
  LiveAt(11);
  Rewind(9);
  // The rewind undoes the entries in list order, not backwards, and applies nothing until play
  // moves forward again.
  EXPECT_EQ(ViewCalls(), (Calls{"revert21 1 2", "revert22 6 7"}));
  ViewCalls().clear();
  PlayTo(11);
  EXPECT_EQ(ViewCalls(), (Calls{"apply21 1 2", "apply22 6 7"}));
}

TEST_F(VolumeCommandsTest, AStateTakesItsValuesAndAReplayRevertsItFirst) {
  net::BattleMessage52 state;
  state.Data.Field1.value = 5;
  state.Data.Field2.value = 3;
  state.Data.Field3.Add(net::NetU8(1));
  state.Data.Field3.Add(net::NetU8(250));
  Send(state);
  // The same message with only the id changed, so the single call expected below must come from
  // the first send.
  state.Data.Field1.value = 99;  // no such volume
  Send(state);
  EXPECT_EQ(ViewCalls(), Calls{"state 3 450"}) << "two values, the last 250";
  ViewCalls().clear();
  LiveAt(11);
  Rewind(9);
  PlayTo(11);
  EXPECT_EQ(ViewCalls(), (Calls{"revert state 0 0", "state 3 450"}));
}

// 4000000000 does not fit a signed 32-bit integer and would read as -294967296 there. A float
// holds it exactly, so the log can compare it as text.
TEST_F(VolumeCommandsTest, AKeyedValueIsSetUnsignedAndAReplayPutsTheEarlierOneBack) {
  routing::MessageRoutes::SetRegionValueSource([](uint32_t, uint32_t) -> std::optional<float> { return 3.0f; });
  net::BattleMessage376 value;
  value.Data.Field1 = 1;
  value.Data.Field2 = net::NetU32(5);
  value.Data.Field3 = net::NetU32(8);
  value.Data.Field6.value = 4000000000u;
  Send(value);
  net::BattleMessage376 other = value;
  other.Data.Field1 = 2;
  Send(other);
  EXPECT_EQ(ViewCalls(), Calls{"value 8 4000000000"}) << "mode 2 does nothing";
  ViewCalls().clear();
  LiveAt(11);
  Rewind(9);
  EXPECT_EQ(ViewCalls(), Calls{"value 8 3"}) << "the value the router read before the message";
  // The source is set through a static call and would otherwise stay in place for later tests.
  routing::MessageRoutes::SetRegionValueSource(nullptr);
}

}  // namespace
}  // namespace kestrel::battle::testing
