// The volume sensor: its trigger box fitted across the mount volume, the beam
// shown inside the clock window, the reported state changes, the arm request
// through the battle session, the volume's occupant and character contacts.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "character/CharacterFixture.h"
#include "character/core/ItemClasses.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/physics_tables.gen.h"
#include "core/ListPool.h"
#include "core/PackedIdUtil.h"
#include "engine/AnimatorController.h"
#include "engine/AnimatorControllerFile.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "world/scene_objects/SceneObjectFixture.h"
#include "world/scene_objects/VolumeSensor.h"

namespace kestrel::world::testing {
namespace {

// Implements both the general view and the sensor's own view interface, so it can be bound in
// place of the real view. The general calls do nothing; the sensor's reports are kept as words in
// order.
struct ReportLog final : public battle::ISceneObjectView, public IVolumeSensorView {
  std::vector<std::string> seen;
  void Bind(battle::ISceneObject*) override {}
  void SetActive(bool) override {}
  void SetPosition(const engine::Vector3&) override {}
  void SetRotation(const engine::Quaternion&) override {}
  void SetSoundSwitch(int32_t, int32_t) override {}
  void PlaySound(uint32_t) override {}
  engine::Ref<engine::GameObject> GetViewObject() const override { return {}; }
  void Dispose() override {}
  void OnVolumeChanged() override { seen.push_back("volume"); }
  void OnModeChanged() override { seen.push_back("mode"); }
  void OnSideFlagChanged() override { seen.push_back("side"); }
  void OnArmed() override { seen.push_back("armed"); }
  void OnEndedWith4() override { seen.push_back("ended4"); }
  void OnEndedWith5() override { seen.push_back("ended5"); }
};

// The contact interface sits on a component, so the sensor can find it from the collider it is
// given. It remembers who called it and returns a chosen answer, which shows both that it was told
// and that its answer is passed on.
struct Contact final : public engine::Behaviour, public ISensorContact {
  int32_t team = 0;
  int32_t answer = 0;
  VolumeSensor* told = nullptr;
  int32_t GetContactTeam() const override { return team; }
  int32_t OnSensorContact(VolumeSensor& sensor) override {
    told = &sensor;
    return answer;
  }
};

class VolumeSensorTest : public SceneObjectTest {
 protected:
  static constexpr int32_t kTeam = 1;
  VolumeSensorTest() : sensor_(Id(15), Row(kPlain), kTeam) {
    LiveAt(1);
    volume_ = engine::GameObject::Create("Volume")->AddComponent<MountVolume>();
    // The box tests build on these numbers: the width 2 becomes the width of the trigger box and
    // the beam, and the side point's x of 0.5 becomes the centre, with its sign turned for the
    // other side.
    volume_->data.size = {2.0f, 1, 0.4f};
    volume_->data.sidePoint = {0.5f, 0, 0.2f};
  }
  ~VolumeSensorTest() override {
    // The body of the destructor runs before the members go, so the view is destroyed while the
    // sensor it was bound to still exists. A test that has destroyed the view itself must empty
    // the ref first.
    if (viewObject_) engine::Object::DestroyImmediate(viewObject_);
    engine::Object::DestroyImmediate(volume_->gameObject());
  }
  /// The real view, beam set before it wakes.
  VolumeSensorView& MakeView() {
    viewObject_ = engine::GameObject::Create("Sensor");
    // On an inactive object the new component does not wake yet. That leaves room to set the beam,
    // which the view needs when it wakes at SetActive(true).
    viewObject_->SetActive(false);
    auto beam = engine::GameObject::Create("Beam");
    beam->transform()->SetParent(viewObject_->transform(), false);
    auto view = viewObject_->AddComponent<VolumeSensorView>();
    view->beam = beam->transform();
    viewObject_->SetActive(true);
    // The link is made in both directions: the view reads the sensor, and the sensor reports its
    // changes to the view.
    view->Bind(&sensor_);
    sensor_.BindView(view.get());
    return *view;
  }

  VolumeSensor sensor_;
  engine::Ref<MountVolume> volume_;
  engine::Ref<engine::GameObject> viewObject_;
};

TEST_F(VolumeSensorTest, TheBoxSpansTheVolumeAtItsSideAndTheBeamTurnsByMode) {
  VolumeSensorView& view = MakeView();
  view.Tick();
  EXPECT_EQ(viewObject_->GetComponent<engine::BoxCollider>(), nullptr) << "no volume, no box";

  struct Case {
    bool side;
    int32_t mode;
    float centreX;
    float yaw;
  };
  // The side flag picks the sign of the centre and the mode picks the turn of the beam: 0 degrees
  // for modes 1 and 3, 180 for mode 2. Both values change from case to case, so each pass asks for
  // a new fit, though the volume stays the same after the first.
  for (const Case& c : {Case{true, 1, 0.5f, 0}, Case{false, 2, -0.5f, 180}, Case{true, 3, 0.5f, 0}}) {
    sensor_.SetMountVolume(volume_);
    sensor_.SetSideFlag(c.side);
    sensor_.SetMode(c.mode);
    ASSERT_TRUE(view.IsRefitNeeded());
    view.Tick();
    auto box = viewObject_->GetComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger());
    // The height of 1.8 does not come from the volume, whose height is 1. The centre at 0.9 is
    // half of it, so the box stands on the device's origin.
    EXPECT_NEAR((box->size() - engine::Vector3(2.0f, 1.8f, 0.2f)).magnitude(), 0, 1e-5f);
    EXPECT_NEAR((box->center() - engine::Vector3(c.centreX, 0.9f, 0)).magnitude(), 0, 1e-5f) << c.mode;
    EXPECT_EQ(view.beam->localScale(), engine::Vector3(2.0f, 1, 1));
    EXPECT_NEAR(view.beam->localEulerAngles().y, c.yaw, 1e-3f) << c.mode;
  }
  EXPECT_EQ(viewObject_->GetComponents<engine::BoxCollider>().size(), 1u) << "one box, refitted";

  // Moving the device refits; the bounds are the box's world centre with its local size.
  view.SetPosition({0, 1, 0});
  // The last case left the box at x = 0.5 with centre height 0.9, so moving the device up by 1
  // gives 1.9. The bounds are asked for without a tick in between.
  const engine::Bounds bounds = view.GetTriggerBounds();
  EXPECT_NEAR((bounds.center - engine::Vector3(0.5f, 1.9f, 0)).magnitude(), 0, 1e-5f);
  EXPECT_NEAR((bounds.size() - engine::Vector3(2.0f, 1.8f, 0.2f)).magnitude(), 0, 1e-5f);
  // The sensor has no box of its own and must give the same bounds as its view.
  EXPECT_EQ(sensor_.GetTriggerBounds().center, bounds.center);
}

TEST_F(VolumeSensorTest, TheBoxHeightAndTheReferenceBoxComeFromTheBattleSettings) {
  auto& tuning = const_cast<settings::BattleSettings&>(settings::BattleSettings::GetInstance()).VolumeSensors;
  // The settings are one shared instance, so a copy is kept and written back at the end; other
  // tests count on the height of 1.8.
  const auto saved = tuning;
  tuning.TriggerHeight = 1.0f;
  tuning.Reference.Center = {0, 0.5f, 0};
  tuning.Reference.Size = {2, 1, 0.4f};
  VolumeSensorView& view = MakeView();
  view.SetPosition({1, 0, 0});
  sensor_.SetMountVolume(volume_);
  sensor_.SetSideFlag(true);
  view.Tick();
  auto box = viewObject_->GetComponent<engine::BoxCollider>();
  ASSERT_NE(box, nullptr);
  // With the height set to 1.0 the box is 1.0 high and its centre sits at 0.5, half of that. Width
  // and depth still follow the volume.
  EXPECT_NEAR((box->size() - engine::Vector3(2.0f, 1.0f, 0.2f)).magnitude(), 0, 1e-5f);
  EXPECT_NEAR(box->center().y, 0.5f, 1e-5f);
  EXPECT_NEAR((view.GetReferenceCentre() - engine::Vector3(1, 0.5f, 0)).magnitude(), 0, 1e-5f) << "in the device's space";
  // Extents are half sizes: (2, 1, 0.4) gives (1, 0.5, 0.2).
  EXPECT_NEAR((view.GetReferenceExtents() - engine::Vector3(1, 0.5f, 0.2f)).magnitude(), 0, 1e-5f);
  tuning = saved;
}

TEST(SampleBattleSettings, TheSensorZoneAndBodyGroupsNameRealEffectsAndAController) {
  config::testing::LoadSampleTables();
  const std::filesystem::path previous = engine::Resources::Root();
  // Cached assets are dropped before the root changes, and again before it is put back, so that
  // nothing loaded under one root is served under the other.
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
  // Must come before the controller is loaded below, since the reader is what turns the file into
  // a controller.
  engine::AnimatorControllerFile::RegisterReader();
  {
    kestrel::testing::LogCapture log;
    const settings::BattleSettings& s = settings::BattleSettings::GetInstance();
    EXPECT_EQ(s.VolumeSensors.TriggerHeight, 1.8f);
    EXPECT_EQ(s.VolumeSensors.Reference.Size, engine::Vector3(2, 1.8f, 0.2f));
    auto effects = config::ConfigTables::GetEffectTable();
    ASSERT_NE(effects, nullptr);
    const int32_t ids[] = {s.VolumeSensors.ArmEffectId, s.VolumeSensors.PoseEffectId, s.VolumeSensors.SideEffectId};
    for (int32_t id : ids) EXPECT_NE(effects->GetRow(id), nullptr) << "effect " << id;
    // Three valid rows are not enough: the effects must also differ from one another, or a copied
    // id would pass.
    EXPECT_TRUE(ids[0] != ids[1] && ids[1] != ids[2] && ids[0] != ids[2]);
    EXPECT_EQ(s.ZoneDevices.AnchorBehind, 1);
    EXPECT_EQ(s.ZoneDevices.Area.Radius, 5.0f);
    EXPECT_EQ(s.ZoneDevices.GetBackCheck.CheckBox.Size, engine::Vector3(0.6f, 0.6f, 0.6f));
    EXPECT_NE(engine::Resources::Load<engine::RuntimeAnimatorController>(s.CharacterViews.BodyViewController), nullptr)
        << s.CharacterViews.BodyViewController;
    // The sample sensor's physics object registers the placed device with the battle.
    const config::PhysicsObjectRow* row = config::ConfigTables::GetPhysicsObjectTable()->GetRow(303);
    ASSERT_NE(row, nullptr);
    EXPECT_NE(row->GetColumn10(), 0);
    EXPECT_EQ(log.Errors(), 0u) << log.Dump();
  }
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previous);
  config::ConfigTables::Clear();
}

TEST_F(VolumeSensorTest, TheBeamShowsOnlyInsideTheWindowBoundsIncluded) {
  VolumeSensorView& view = MakeView();
  auto beam = view.GetBeamObject();
  ASSERT_NE(beam, nullptr);
  view.Tick();
  EXPECT_FALSE(beam->activeSelf()) << "the window starts empty";
  sensor_.SetWindow(10, 20);
  // Both ends belong to the window: 10 and 20 show the beam, 9.99 and 20.01 do not. The clock is
  // set directly, so the edges are hit exactly without counting frames.
  for (auto [now, shown] : std::vector<std::pair<float, bool>>{{9.99f, false}, {10, true}, {20, true}, {20.01f, false}}) {
    Session().GetClock().SetTime(now);
    view.Tick();
    EXPECT_EQ(beam->activeSelf(), shown) << now;
  }
  view.Dispose();
  EXPECT_FALSE(beam->activeSelf());
}

TEST_F(VolumeSensorTest, OnlyThePlacedToArmedAndArmedToEndingChangesAreReported) {
  ReportLog log;
  sensor_.BindView(&log);
  sensor_.SetState(4);
  sensor_.SetState(1);
  EXPECT_TRUE(log.seen.empty()) << "1 to 4 and back are silent";
  // State 1 is placed, 3 is armed, 4 and 5 are the endings. The change from 1 to 3 reports armed,
  // and setting 3 again reports nothing.
  sensor_.SetState(3);
  sensor_.SetState(3);
  sensor_.SetState(4);
  // Going back from 4 to 3 is silent, which is why the list holds armed just once. It is needed
  // here so that the step to 5 starts from the armed state.
  sensor_.SetState(3);
  sensor_.SetState(5);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"armed", "ended4", "ended5"}));
  log.seen.clear();
  sensor_.SetMode(2);
  sensor_.SetMode(2);
  sensor_.SetSideFlag(true);
  sensor_.SetSideFlag(true);
  sensor_.SetMountVolume(volume_);
  sensor_.SetMountVolume(volume_);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"mode", "side", "volume"})) << "unchanged values report nothing";
  // The log is a local of the test and goes before the fixture's sensor, so the sensor must let go
  // of it first.
  sensor_.BindView(nullptr);
}

TEST_F(VolumeSensorTest, TheVolumeNamesItsDeviceUntilAnotherVolumeIsTaken) {
  auto other = engine::GameObject::Create("Other")->AddComponent<MountVolume>();
  sensor_.SetMountVolume(volume_);
  EXPECT_EQ(volume_->GetOccupantSlot().GetOccupant(), &sensor_);
  VolumeSensor rival(Id(15, 2), Row(kPlain), kTeam);
  // The rival is written into the slot directly, without the first sensor knowing. When that
  // sensor then moves to another volume, it may clear the old slot only if it is still the one
  // named there.
  volume_->GetOccupantSlot().SetOccupant(&rival);
  sensor_.SetMountVolume(other);
  EXPECT_EQ(volume_->GetOccupantSlot().GetOccupant(), &rival) << "another device's slot is kept";
  EXPECT_EQ(other->GetOccupantSlot().GetOccupant(), &sensor_);
  // Giving up the volume altogether follows the same path with no new slot to fill.
  sensor_.SetMountVolume({});
  EXPECT_EQ(other->GetOccupantSlot().GetOccupant(), nullptr);
  // The rival is a local while the volume belongs to the fixture, so the slot is emptied before
  // the rival goes and leaves no pointer to it.
  volume_->GetOccupantSlot().ClearOccupant(&rival);
  engine::Object::DestroyImmediate(other->gameObject());
}

TEST_F(VolumeSensorTest, ArmAndStateRequestsGoThroughTheSession) {
  ReportLog log;
  sensor_.BindView(&log);
  // The entry in table B is what makes the device pending. While it is there even a valid request
  // for state 3 is dropped, and the state stays 1.
  ASSERT_TRUE(Context().GetObjectTableB().Add(&sensor_));
  EXPECT_TRUE(sensor_.HasPendingEntry());
  sensor_.RequestArm(3);
  EXPECT_EQ(sensor_.GetState(), 1) << "an entry of the device in the battle's pending table drops the request";
  Context().GetObjectTableB().Remove(sensor_.GetId());
  EXPECT_FALSE(sensor_.HasPendingEntry());
  sensor_.RequestArm(4);
  EXPECT_TRUE(sensor_.IsPlaced()) << "only state 3 is requested";
  sensor_.SetPosition({1, 2, 3});
  sensor_.RequestArm(3);
  EXPECT_TRUE(sensor_.IsArmed());
  EXPECT_EQ(sensor_.GetPosition(), engine::Vector3(1, 2, 3));

  sensor_.RequestState(3);
  EXPECT_TRUE(sensor_.IsArmed()) << "armed already: nothing";
  // From ending state 5 a request for 3 brings the device back to armed. That is not the change
  // from placed, so it reports nothing, and the list below has a single armed.
  sensor_.SetState(5);
  // The value just has to be something other than null, so that its clearing by the request can be
  // seen.
  sensor_.Set(battle::prop::SetItemStateRef{}, &log);
  sensor_.RequestState(3);
  EXPECT_TRUE(sensor_.IsArmed());
  EXPECT_EQ(sensor_.Get(battle::prop::SetItemStateRef{}), nullptr) << "the item reference is cleared";
  EXPECT_EQ(log.seen, (std::vector<std::string>{"armed", "ended5"}));
  sensor_.BindView(nullptr);
}

TEST_F(VolumeSensorTest, OwnTeamContactsAreIgnoredAndOthersAreTold) {
  auto body = engine::GameObject::Create("Body");
  auto collider = body->AddComponent<engine::SphereCollider>();
  auto contact = body->AddComponent<Contact>();
  contact->team = kTeam;
  // The tag is checked first: the body already has the contact component, and the result is still
  // 0.
  EXPECT_EQ(sensor_.CheckContact(*collider), 0) << "untagged";
  body->SetTag(VolumeSensor::kCharacterTag);
  // For the own team the result is the team id itself, found without calling the contact. For
  // another team it is whatever the contact answers, 7 below.
  EXPECT_EQ(sensor_.CheckContact(*collider), kTeam);
  EXPECT_EQ(contact->told, nullptr) << "the own team is told nothing";
  contact->team = 2;
  contact->answer = 7;
  EXPECT_EQ(sensor_.CheckContact(*collider), 7);
  EXPECT_EQ(contact->told, &sensor_);

  auto bare = engine::GameObject::Create("Bare");
  bare->SetTag(VolumeSensor::kCharacterTag);
  // The tag alone is not enough: a tagged object without the contact component gives 0.
  EXPECT_EQ(sensor_.CheckContact(*bare->AddComponent<engine::SphereCollider>()), 0) << "no contact interface";
  engine::Object::DestroyImmediate(body);
  engine::Object::DestroyImmediate(bare);
}

TEST_F(VolumeSensorTest, ARowOfColumnTenRegistersTheSpawnedDeviceWithTheBattleUntilItGoes) {
  auto tracked = [this](ecs::PackedId id) { return Context().FindTrackedObject(id); };
  VolumeSensor plain(Id(15, 4), Row(kPlain), kTeam);
  plain.Spawn({}, engine::Quaternion::identity());
  EXPECT_EQ(tracked(plain.GetId()), nullptr) << "column 10 is 0";
  plain.Despawn();

  // Held by pointer so that the test can destroy it at a chosen moment and then look for its
  // entry.
  auto marked = std::make_unique<VolumeSensor>(Id(15, 5), Row(kMarked), kTeam);
  marked->Spawn({}, engine::Quaternion::identity());
  EXPECT_EQ(tracked(marked->GetId()), marked.get());
  marked->Despawn();
  EXPECT_EQ(tracked(marked->GetId()), nullptr);
  marked->Spawn({}, engine::Quaternion::identity());
  // The id is copied out first, because it can no longer be read once the device is gone. This
  // second spawn has no despawn, so the destructor has to remove the entry.
  const ecs::PackedId id = marked->GetId();
  marked.reset();
  EXPECT_EQ(tracked(id), nullptr) << "a device gone without its despawn leaves no entry";
}

TEST_F(VolumeSensorTest, TheViewKeepsTheCollidersInsideInAPooledListItGivesBack) {
  using Contacts = std::vector<engine::Ref<engine::Collider>>;
  VolumeSensorView& view = MakeView();
  // The address is kept to recognise the list again after it has gone through the pool.
  const Contacts* contacts = view.GetContacts();
  ASSERT_NE(contacts, nullptr);
  auto a = engine::GameObject::Create("A")->AddComponent<engine::SphereCollider>();
  auto b = engine::GameObject::Create("B")->AddComponent<engine::SphereCollider>();
  view.OnTriggerEnter(*a);
  view.OnTriggerEnter(*b);
  view.OnTriggerExit(*a);
  ASSERT_EQ(contacts->size(), 1u);
  EXPECT_EQ((*contacts)[0].get(), b.get());
  engine::Object::DestroyImmediate(viewObject_);
  // The view is already destroyed; emptying the ref keeps the fixture's destructor from destroying
  // it a second time.
  viewObject_ = {};
  // The pool hands out the list that was given back, so the same address shows that the view
  // returned it. Collider b was still inside when the view went, so the empty list shows that it
  // was cleared on the way.
  std::unique_ptr<Contacts> again = ListPool::Get<Contacts>();
  EXPECT_EQ(again.get(), contacts) << "given back to the pool";
  EXPECT_TRUE(again->empty());
  ListPool::Release(std::move(again));
  engine::Object::DestroyImmediate(a->gameObject());
  engine::Object::DestroyImmediate(b->gameObject());
}

class VolumeSensorItemTest : public character::testing::CharacterWorld {
 protected:
  static constexpr int32_t kItem = 10020;  // its second equipment row names physics object 301
  VolumeSensorItemTest() : spawn_(Spawn(4, 1001, 1002, {}, {}, engine::Quaternion::identity(), 1, 2)) {
    owner_ = character::Character::Create(*spawn_, true);
  }
  ~VolumeSensorItemTest() override {
    // The item was made with a pointer to its owner, so it goes first, while the character still
    // exists.
    item_.reset();
    if (owner_) owner_->Destroy();
  }
  std::unique_ptr<battle::CharacterSpawnInfo> spawn_;
  std::unique_ptr<character::Character> owner_;
  std::unique_ptr<VolumeSensorItem> item_;
};

TEST_F(VolumeSensorItemTest, EachSlotMakesItsSensorOnceWithTheOwnersIdsRowAndTeam) {
  ASSERT_NE(owner_, nullptr);
  {
    kestrel::testing::LogCapture quiet;  // the owner's grenade has the slot already
    item_ = std::make_unique<VolumeSensorItem>(kItem, owner_.get());
  }
  // Sensors are made on request. Asking for index 2 first makes that one alone, and index 0 stays
  // null.
  VolumeSensor* second = item_->GetSpawnData(2);
  ASSERT_NE(second, nullptr);
  // The sensor's id is composed of kind 15, the owner's character id, the index asked for and the
  // item's slot id, so sensors of one item differ by their index.
  EXPECT_EQ(second->GetId().ToUInt64(),
            PackedIdUtil::Compose(15, static_cast<uint32_t>(owner_->GetCharacterId()), 2, item_->GetSlotId()));
  ASSERT_NE(second->GetData(), nullptr);
  EXPECT_EQ(second->GetData()->GetId(), 301);
  EXPECT_EQ(second->GetTeamId(), 2);
  EXPECT_TRUE(second->IsPlaced());
  EXPECT_EQ(item_->GetSpawnData(2), second) << "kept";
  EXPECT_EQ(item_->GetSensors()[0], nullptr) << "slots before it stay empty";
  kestrel::testing::LogCapture log;
  // An index beyond the slots or below zero gives null and one error each, which makes the two
  // counted below; nothing is created.
  EXPECT_EQ(item_->GetSpawnData(256), nullptr);
  EXPECT_EQ(item_->GetSpawnData(-1), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no sensor slot"), 2u);

  // The class is made by its stem.
  RegisterVolumeSensorItem();
  const character::ItemClass* c = character::ItemClasses::Find(VolumeSensorItem::kStem);
  ASSERT_NE(c, nullptr);
  ASSERT_TRUE(c->MakeItem);
  kestrel::testing::LogCapture quiet;
  // The item made here is a temporary that ends with the statement; its class is all that is
  // checked.
  EXPECT_NE(dynamic_cast<VolumeSensorItem*>(c->MakeItem(kItem, owner_.get()).get()), nullptr);
}

}  // namespace
}  // namespace kestrel::world::testing
