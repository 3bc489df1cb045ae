// Reinforcing plate slots: the range and space tests with their hints, the
// linked slot, the phases and the slot table.

#include <gtest/gtest.h>

#include <memory>

#include "battle/commands/CommandCenter.h"
#include "battle/systems/BattleHints.h"
#include "engine/Mesh.h"
#include "render/props/RegionVolumePlateView.h"
#include "settings/BattleSettings.h"
#include "support/LogCapture.h"
#include "world/level/LevelFixture.h"
#include "world/game/BattleCollectors.h"
#include "world/level/RegionVolume.h"

namespace kestrel::world::testing {
namespace {

// Sets up reinforcement slots with generated plate data and checks them from the aim test to the
// server's trigger. The constructor writes the limits that CanPlace() is measured against, Data()
// builds a prefab and keeps its data alive in datas_, and Volume() brings up a numbered slot and
// runs a frame. The tests then drive slots through SetPhase(), the command centre or a lookup by
// id, and read the result from the view, the blocking box and the pending hint.
class RegionVolumeTest : public LevelTest {
 protected:
  RegionVolumeTest() {
    WriteSettings(R"("ReinforcementSettings": {"MinFacingDot": 0.5, "MinDownwardDot": 0.5, "MaxReach": 3,
                       "StandOffDistance": 0.6, "MaxHeightOffset": 1, "BlockingLayers": 2})");
    battle::BattleHints::GetInstance().Init();
  }
  ~RegionVolumeTest() override { battle::BattleHints::GetInstance().Init(); }
  /// Plates of a 1 x 0.4 and a 1.2 x 0.6 part: blocking box 1.2 x 1 x 0.05.
  Ref<RegionVolumeData> Data(int kind) {
    Ref<GameObject> root = GameObject::Create("plate");
    root->SetActive(false);
    Ref<render::RegionVolumePlateView> view = root->AddComponent<render::RegionVolumePlateView>();
    for (Vector3 size : {Vector3(1, 0.4f, 0.1f), Vector3(1.2f, 0.6f, 0.1f)}) {
      Ref<GameObject> part = GameObject::Create("part");
      part->transform()->SetParent(root->transform(), false);
      Ref<Mesh> mesh = Mesh::Create("part mesh");
      mesh->SetBounds(Bounds({}, size));
      Ref<MeshFilter> filter = part->AddComponent<MeshFilter>();
      filter->sharedMesh = mesh;
      view->parts.push_back(filter);
    }
    datas_.push_back(std::make_unique<RegionVolumeData>());
    datas_.back()->kind = kind;
    datas_.back()->viewPrefab = root;
    datas_.back()->placementDelay = 0.5f;
    // The returned Ref points at an object that datas_ owns. Growth of the vector moves only the
    // unique_ptrs, so earlier Refs stay valid until the fixture goes.
    return Ref<RegionVolumeData>(datas_.back().get());
  }
  Ref<RegionVolume> Volume(int id, int kind = 0, int active = 0) {
    Ref<GameObject> go = GameObject::Create("slot");
    // Kept inactive until id, data and start state are in place, because enabling the slot and the
    // frame after it depend on them.
    go->SetActive(false);
    Ref<RegionVolume> v = go->AddComponent<RegionVolume>();
    v->SetId(id);
    v->data = Data(kind);
    v->activeState = active;
    go->SetActive(true);
    Frame();
    return v;
  }
  static int32_t Hint() { return battle::BattleHints::GetInstance().GetPendingHint(); }
  static const settings::BattleSettings::HintTextIdGroup& Hints() {
    return settings::BattleSettings::GetInstance().HintTextIds;
  }
  static bool Shown(const RegionVolume& v) {
    auto* view = dynamic_cast<RegionVolumeDefaultView*>(v.GetView());
    return view && view->GetObject()->activeSelf();
  }
  std::vector<std::unique_ptr<RegionVolumeData>> datas_;
};

TEST_F(RegionVolumeTest, RangeAndAimOfUprightAndFlatSlots) {
  Ref<RegionVolume> upright = Volume(5);
  const Vector3 eye{0, 1, -1.5f};
  auto at = [&](Vector3 target) { return (target - eye).normalized(); };
  const Vector3 body{0, 0, -1.5f};
  // The box is 1.2 wide, so the aim may cross z = 0 up to 0.6 from the centre: 0.599 passes and
  // 0.601 fails.
  EXPECT_TRUE(upright->CanPlace(body, eye, at({0.599f, 0.5f, 0})));
  EXPECT_FALSE(upright->CanPlace(body, eye, at({0.601f, 0.5f, 0})));
  EXPECT_EQ(Hint(), Hints().PlateOutOfRange);
  EXPECT_TRUE(upright->CanPlace(body, eye, at({0, 1.49f, 0}))) << "the full height above the centre";
  EXPECT_FALSE(upright->CanPlace({0, 1.2f, -1.5f}, eye, at({0, 0.5f, 0}))) << "the body too high";
  EXPECT_FALSE(upright->CanPlace(body, eye, {1, 0, 0})) << "along the plane: the facing test fails first";

  Ref<RegionVolume> flat = Volume(6, 2);
  const Vector3 high{0, 2, -0.5f};
  auto from = [&](Vector3 target) { return (target - high).normalized(); };
  // The upright slot, centred at 0.5, allowed aims up to 0.5 + 1 = 1.5. This one is centred at 0
  // with a limit of 1 / 2 = 0.5, so 0.3 passes and 0.9 fails. Both aims are steep enough (about
  // 0.96 and 0.91 downward against 0.5), which leaves height as the difference.
  EXPECT_TRUE(flat->CanPlace({0, 0, -0.5f}, high, from({0, 0.3f, 0})));
  EXPECT_FALSE(flat->CanPlace({0, 0, -0.5f}, high, from({0, 0.9f, 0}))) << "half the height only";

  // An aim at the middle is well in range, so only the crate in the plate's space can refuse it,
  // and the hint changes from out of range to blocked.
  Box("crate", {0, 0.5f, 0}, {0.3f, 0.3f, 0.3f}, 1)->gameObject()->SetTag("Player");
  EXPECT_FALSE(upright->CanPlace(body, eye, at({0, 0.5f, 0})));
  EXPECT_EQ(Hint(), Hints().PlateBlocked);
}

// The placement tool and the battle handlers hold a slot by its interface.
TEST_F(RegionVolumeTest, TheInterfaceAnswersForTheSlotFoundById) {
  Ref<RegionVolume> flat = Volume(7, 2);
  IRegionVolume* slot = RegionVolume::Find(7);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->GetId(), 7);
  EXPECT_EQ(slot->GetKind(), 2);
  EXPECT_FALSE(slot->IsActive());
  EXPECT_EQ(slot->GetLinkedVolume(), nullptr);
  EXPECT_EQ(slot->GetPlacementPosition(), flat->GetPlacementPosition());
  EXPECT_EQ(slot->ForwardViewOperation6(1), 0.0f);
}

TEST_F(RegionVolumeTest, AZoneDevicesStageIsTheSlotsPhaseAndAPlateShownAtStartNeedsNoDevice) {
  Ref<RegionVolume> open = Volume(7);
  Ref<RegionVolume> shown = Volume(8, 0, 1);
  character::IDeviceZone& zone = *open;
  EXPECT_FALSE(zone.IsDeviceFlagSet());
  EXPECT_TRUE(static_cast<character::IDeviceZone&>(*shown).IsDeviceFlagSet());
  LiveAt(1);
  // The stage is set through the command centre, not SetPhase(). Reading it back as the phase and
  // as the zone's property shows that the two are one value.
  battle::CommandCenter::SetStage(&zone, RegionVolume::kPlacing);
  EXPECT_EQ(open->GetPhase(), RegionVolume::kPlacing);
  EXPECT_EQ(zone.Get(battle::prop::SetStage{}), static_cast<uint32_t>(RegionVolume::kPlacing));
}

TEST_F(RegionVolumeTest, PhasesDriveTheViewTheBlockingBoxAndTheDelayedEffect) {
  Ref<RegionVolume> v = Volume(5);
  Ref<RegionVolume> other = Volume(6);
  other->linkedVolume = v;
  EXPECT_EQ(v->GetPhase(), RegionVolume::kOpenAtStart);
  EXPECT_EQ(RegionVolume::Find(5), v.get());

  // The messages below name a change as new from old, by number: placing is 1, open 2, open at
  // start 3 and placed 4.
  v->SetPhase(RegionVolume::kOpen);
  EXPECT_EQ(v->GetBlockingBoxIfAny(), nullptr) << "2 from 3 changes nothing else";
  v->SetPhase(RegionVolume::kPlacing);
  ASSERT_NE(v->GetBlockingBoxIfAny(), nullptr);
  EXPECT_TRUE(v->GetBlockingBoxIfAny()->enabled());
  EXPECT_VEC_NEAR(v->GetBlockingBoxIfAny()->size(), Vector3(1.2f, 1, 0.05f), 1e-6f);
  EXPECT_TRUE(v->IsInvoking()) << "the placement effect waits its delay";
  // This aim at the middle of the plate is in range, so the refusal comes from the linked slot
  // alone; it shares the out-of-range hint.
  const Vector3 eye{0, 1, -1.5f};
  EXPECT_FALSE(other->CanPlace({0, 0, -1.5f}, eye, (Vector3(0, 0.5f, 0) - eye).normalized()))
      << "its linked slot is placing";
  EXPECT_EQ(Hint(), Hints().PlateOutOfRange);
  // Three fixture frames carry the clock past the 0.5 s placementDelay set in Data().
  Frame();
  Frame();
  Frame();
  EXPECT_FALSE(v->IsInvoking()) << "played";

  v->SetPhase(RegionVolume::kPlaced);
  v->SetPhase(RegionVolume::kPlaced);
  EXPECT_TRUE(v->IsActive());
  EXPECT_TRUE(Shown(*v));
  EXPECT_EQ(v->GetPosedState(), 1);
  EXPECT_FALSE(v->GetBlockingBoxIfAny()->enabled());

  // Placing reached from placed differs from placing reached from open: the plate is hidden, the
  // box stays off and no effect is scheduled, though the phase is stored all the same.
  v->SetPhase(RegionVolume::kPlacing);
  EXPECT_FALSE(v->IsActive()) << "1 from 4 only clears";
  EXPECT_FALSE(Shown(*v));
  EXPECT_FALSE(v->GetBlockingBoxIfAny()->enabled());
  EXPECT_FALSE(v->IsInvoking());
  EXPECT_EQ(v->GetPhase(), RegionVolume::kPlacing);

  // 0 and 5 lie just outside the valid 1 to 4. A fresh capture for each value keeps the expected
  // count at one error.
  for (int bad : {0, 5}) {
    kestrel::testing::LogCapture capture;
    v->SetPhase(bad);
    EXPECT_EQ(capture.Errors(), 1u) << bad;
    EXPECT_EQ(v->GetPhase(), bad) << "stored first";
  }
  v->Reset();
  EXPECT_EQ(v->GetPhase(), RegionVolume::kOpenAtStart);

  v->gameObject()->SetActive(false);
  EXPECT_EQ(RegionVolume::Find(5), nullptr);
}

TEST_F(RegionVolumeTest, ASlotMarkedActiveStartsPlacedWithItsBoxOnAndPosesByKind) {
  Ref<RegionVolume> v = Volume(5, 0, 1);
  EXPECT_EQ(v->GetPhase(), RegionVolume::kPlaced);
  EXPECT_TRUE(Shown(*v));
  // A slot that starts placed has its blocking box on, whereas one that reaches placed through
  // SetPhase() has it switched off, as the phase test expects.
  EXPECT_TRUE(v->GetBlockingBoxIfAny()->enabled());
  // The standing point is StandOffDistance, 0.6, out along -z. The face lies half the 0.05
  // thickness from the centre, which gives the plane distance -0.025.
  EXPECT_VEC_NEAR(v->GetPlacementPosition(), Vector3(0, 0, -0.6f), 1e-6f);
  EXPECT_NEAR(v->GetFacePlane().distance, -0.025f, 1e-6f);
  Ref<RegionVolume> flat = Volume(6, 2);
  EXPECT_VEC_NEAR(flat->GetFacePlane().normal, Vector3(), 0);
}

TEST_F(RegionVolumeTest, TheBattlePreloadReadsEachListedSlotsEffectsInSceneIdOrder) {
  Ref<RegionVolume> later = Volume(9);
  Ref<RegionVolume> first = Volume(4);
  Ref<RegionVolume> bare = Volume(6);
  Ref<RegionVolume> hidden = Volume(2);
  auto effects = [](RegionVolume& v, int destroyed, int hit, int placement, int placed) {
    v.data->destroyedEffectId = destroyed;
    v.data->hitEffectId = hit;
    v.data->placementEffectId = placement;
    v.data->placedEffectId = placed;
  };
  // The tens digit is the slot id and the last digit the argument's place, so 43, 44, 42, 41 shows
  // the collector's own order. The hidden slot gets effects too, so its absence from the list
  // comes from being inactive.
  effects(*later, 91, 92, 93, 94);
  effects(*first, 41, 42, 43, 44);
  effects(*hidden, 21, 22, 23, 24);
  bare->data = nullptr;
  hidden->gameObject()->SetActive(false);
  EXPECT_EQ(RegionEffectCollector::RegionVolumeEffects(), (std::vector<int32_t>{43, 44, 42, 41, 93, 94, 92, 91}))
      << "placement, placed, hit, destroyed; a slot without data or not listed adds nothing";
}

/// A plate view that counts the server's triggers.
class TriggerCountingView final : public engine::Behaviour, public IRegionVolumeView {
 public:
  // Static so that the prefab's component and the copies Clone() makes of it share one count; the
  // test zeroes it before use.
  static inline int triggers = 0;
  void Hide() override {}
  void Show() override {}
  void SetLocalPose(Vector3, engine::Quaternion) override {}
  void ViewOperation3() override { ++triggers; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<TriggerCountingView>(*this); }
};

TEST_F(RegionVolumeTest, TheServersTriggerFindsTheSlotByItsSceneIdAndReachesItsView) {
  TriggerCountingView::triggers = 0;
  // Data() supplies the kind and delay; its plate prefab is then replaced by the counting one,
  // which has no plate view or parts.
  Ref<RegionVolumeData> data = Data(0);
  Ref<GameObject> prefab = GameObject::Create("counting plate");
  prefab->SetActive(false);
  prefab->AddComponent<TriggerCountingView>();
  data->viewPrefab = prefab;
  Ref<GameObject> go = GameObject::Create("slot");
  go->SetActive(false);
  Ref<RegionVolume> slot = go->AddComponent<RegionVolume>();
  slot->SetId(10);
  slot->data = data;
  slot->activeState = 1;  // shown at start: its view exists
  go->SetActive(true);
  Frame();
  ASSERT_NE(dynamic_cast<TriggerCountingView*>(slot->GetView()), nullptr);

  auto* target = Context().GetSceneProp<battle::ITriggerObject>(10);
  ASSERT_NE(target, nullptr) << "filed with the battle's scene props";
  EXPECT_EQ(target->GetPropId(), 10);
  target->Trigger();
  target->Trigger();
  EXPECT_EQ(TriggerCountingView::triggers, 2) << "each trigger of the server reaches the view";
  EXPECT_EQ(Context().GetSceneProp<battle::ITriggerObject>(11), nullptr);
  Object::DestroyImmediate(prefab);
}

}  // namespace
}  // namespace kestrel::world::testing
