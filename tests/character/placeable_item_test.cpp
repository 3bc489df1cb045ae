// The placeable item kind over a recording object source: the ghost, the
// placed list and the next index, resolving by type and the preview.

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>
#include <vector>

#include "CharacterFixture.h"
#include "character/InertPlaceable.h"
#include "PoseTargetFake.h"
#include "character/core/ComponentRef.h"
#include "battle/session/ITimelineCommand.h"
#include "character/core/PlaceableItem.h"
#include "core/PackedIdUtil.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "character/core/ItemKinds.h"
#include "engine/Resources.h"
#include "settings/BattleSettings.h"
#include "settings/PlaceableDeviceConfig.h"
#include "support/TempDir.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using kestrel::testing::LogCapture;

// A placed object that records its lifecycle calls in order. The state starts at -1, a value no
// test expects from the item, so a state that was never set stands out. The kind 21 is the one
// that new ids are expected to carry.
class Placed final : public IPlaceableObject {
 public:
  int32_t state = -1;
  ecs::PackedId id;
  bool visible = true;
  engine::Vector3 position;
  engine::Quaternion rotation = engine::Quaternion::identity();
  std::vector<std::string> calls;
  void Attach(PlaceableItemBase*) override { calls.push_back("attach"); }
  int32_t GetState() const override { return state; }
  void SetState(int32_t s) override { state = s; }
  int32_t GetObjectKind() const override { return 21; }
  void OnCreated() override { calls.push_back("created"); }
  void OnPlaced() override { calls.push_back("placed"); }
  void OnApplied() override { calls.push_back("applied"); }
  void OnRemoved() override { calls.push_back("removed"); }
  ecs::PackedId GetId() const override { return id; }
  void SetId(ecs::PackedId v) override { id = v; }
  engine::Vector3 GetPosition() const override { return position; }
  engine::Quaternion GetRotation() const override { return rotation; }
  engine::Ref<engine::Transform> GetTransform() const override { return {}; }
  void SetVisible(bool v) override { visible = v; }
};

// An object source that owns everything it makes for its whole life. Return and Release do
// nothing, so a test can still inspect an object after the item has given it up. Both Take methods
// ignore the id and make a new object, and setting empty makes all three ways of getting one yield
// null.
class Source final : public IPlaceableSource {
 public:
  std::vector<std::unique_ptr<Placed>> made;
  int capacity = 0;
  PlaceableItemBase* bound = nullptr;
  bool empty = false;
  void Bind(PlaceableItemBase* item) override { bound = item; }
  void SetCapacity(int32_t c) override { capacity = c; }
  IPlaceableObject* Create() override {
    if (empty) return nullptr;
    made.push_back(std::make_unique<Placed>());
    return made.back().get();
  }
  void Return(IPlaceableObject*) override {}
  void Release(IPlaceableObject*) override {}
  IPlaceableObject* TakeRestored(ecs::PackedId) override { return Create(); }
  IPlaceableObject* Take(ecs::PackedId) override { return Create(); }
};

// Records which resolve hook ran: 1 for placed, 2 for returned, 3 for kept. The numbers name
// hooks, not placement types, since two types share hook 2.
class Kind final : public PlaceableItem<Placed> {
 public:
  using PlaceableItem::PlaceableItem;
  std::vector<int> resolved;
  int constructed = 0;

 protected:
  void OnResolvedPlaced(IPlaceableObject*) override { resolved.push_back(1); }
  void OnResolvedReturned(IPlaceableObject*) override { resolved.push_back(2); }
  void OnResolvedKept(IPlaceableObject*) override { resolved.push_back(3); }
  void OnConstructed() override { ++constructed; }
};

// A tool config with a fixed box of size (1, 2, 3) centred at (0, 1, 0). The three sizes differ so
// that a swapped axis would show in the preview's scale.
class Bounded final : public engine::ScriptableObject, public IPlaceableToolConfig {
 public:
  engine::Ref<engine::GameObject> view;
  engine::Ref<engine::GameObject> GetViewPrefab() const override { return view; }
  engine::Ref<engine::GameObject> GetSecondPrefab() const override { return {}; }
  engine::Bounds GetBounds() const override { return engine::Bounds({0, 1, 0}, {1, 2, 3}); }
  engine::Ref<engine::GameObject> GetThirdPrefab() const override { return {}; }
};

// Gives each test an item whose objects come from a recording source. Placement is driven through
// item_, and the outcome is read from the item and from source_->made.
class Placeable : public testing::CharacterWorld {
 protected:
  void SetUp() override {
    LogCapture quiet;
    item_ = std::make_unique<Kind>(10020, &owner_);
    auto source = std::make_unique<Source>();
    // The item takes ownership of the source on the next line, so this raw pointer is valid only
    // as long as item_ keeps that source.
    source_ = source.get();
    item_->SetObjectSource(std::move(source));
  }
  // Builds an id that differs between calls only in its index, the part that the next-index rules
  // look at.
  ecs::PackedId IdWithIndex(uint32_t index) const {
    return ecs::PackedId(PackedIdUtil::Compose(21, 4, index, item_->GetSlotId()));
  }
  // Declared before item_, so it is destroyed after it: the item holds a pointer to its owner.
  Character owner_;
  std::unique_ptr<Kind> item_;
  Source* source_ = nullptr;
};

TEST_F(Placeable, TheStateTableAndItsOutOfRangeTypes) {
  // Pairs of placement type and resulting state. Types 2 and 5 share state 0; types 0 and 4 have
  // no entry and give no value, with one log line each.
  for (auto [type, state] : {std::pair{1, 4}, {2, 0}, {3, 3}, {5, 0}}) {
    EXPECT_EQ(PlaceableItemBase::StateForType(type), state) << type;
  }
  LogCapture log;
  EXPECT_EQ(PlaceableItemBase::StateForType(4), std::nullopt);
  EXPECT_EQ(PlaceableItemBase::StateForType(0), std::nullopt);
  EXPECT_EQ(log.Count("placement type"), 2);
}

TEST_F(Placeable, TheGhostIsMadeOnceAndBoundToItsSource) {
  // Handing over the source already bound it to the item and set its capacity, before any object
  // was asked for.
  EXPECT_EQ(source_->bound, item_.get());
  EXPECT_EQ(source_->capacity, 10);
  IPlaceableObject* first = item_->GetOrCreateCurrentObject();
  IPlaceableObject* second = item_->GetOrCreateCurrentObject();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(source_->made.size(), 1u);
  EXPECT_FALSE(source_->made[0]->visible);
  // The object is attached to its item before it is told that it was created, so its creation hook
  // can rely on the item.
  EXPECT_EQ(source_->made[0]->calls, (std::vector<std::string>{"attach", "created"}));

  Source* dry = nullptr;
  {
    auto source = std::make_unique<Source>();
    source->empty = true;
    dry = source.get();
    Kind other(10020, &owner_);
    other.SetObjectSource(std::move(source));
    // A source with nothing to give is no error for the item: the null is passed on to the caller.
    EXPECT_EQ(other.GetOrCreateCurrentObject(), nullptr);
  }
  (void)dry;
}

TEST_F(Placeable, TheNextIndexFollowsConfirmationsAndRemovals) {
  auto* ghost = static_cast<Placed*>(item_->GetOrCreateCurrentObject());
  // The ghost gets index 7 by hand, so the confirmation has to take the next index from the id (7
  // + 1 = 8) and not from a count of placed objects.
  ghost->SetId(IdWithIndex(7));
  item_->SetPlacing(true);
  item_->ConfirmPlacement(ghost);
  EXPECT_EQ(item_->GetNextIndex(), 8);
  // Confirming turns the ghost into a placed object: it leaves the current slot, placing mode
  // ends, and the same pointer is found by its id. The next request for a ghost therefore makes a
  // new one.
  EXPECT_EQ(item_->GetCurrentObject(), nullptr);
  EXPECT_FALSE(item_->IsPlacing());
  EXPECT_EQ(item_->GetPlacedCount(), 1);
  EXPECT_EQ(item_->FindObject(IdWithIndex(7)), ghost);

  // Removing an object frees its index for reuse, so the next index drops from 8 back to 7. The
  // object is hidden, and can still be read here because the source owns it.
  item_->RemoveObject(IdWithIndex(7));
  EXPECT_EQ(item_->GetNextIndex(), 7);
  EXPECT_FALSE(ghost->visible);
  EXPECT_EQ(item_->GetPlacedCount(), 0);
  item_->RemoveObject(IdWithIndex(7));  // unknown now: nothing
  EXPECT_EQ(item_->GetNextIndex(), 7);

  // With the next index at 0, neither spawning nor removing index 2 may move it. A removal can
  // lower the next index, as from 8 to 7 above, but does not raise it to the index it frees.
  item_->SetNextIndex(0);
  auto* spawned = static_cast<Placed*>(item_->SpawnObject(3, IdWithIndex(2)));
  ASSERT_NE(spawned, nullptr);
  EXPECT_EQ(spawned->state, 2);
  item_->RemoveObject(IdWithIndex(2));
  EXPECT_EQ(item_->GetNextIndex(), 0);
  // A negative index is not stored; the value stays at 0.
  item_->SetNextIndex(-3);
  EXPECT_EQ(item_->GetNextIndex(), 0);
}

TEST_F(Placeable, ANewIdCarriesKindOwnerIndexAndSlot) {
  item_->SetNextIndex(5);
  const ecs::PackedId id = item_->NewObjectId();
  EXPECT_EQ(PackedIdUtil::GetKind(id.ToUInt64()), 21u);
  EXPECT_EQ(PackedIdUtil::GetOwner(id.ToUInt64()), static_cast<uint32_t>(owner_.GetCharacterId()));
  // The index sits in bits 16 to 31 of the id. It is read by shift and mask here, so the layout
  // itself is checked and not just a helper that might share a mistake with the composing code.
  EXPECT_EQ((id.ToUInt64() >> 16) & 0xFFFF, 5u);
  EXPECT_EQ(PackedIdUtil::GetSlot(id.ToUInt64()), item_->GetSlotId());
}

TEST_F(Placeable, ResolvingByTypeSetsTheStateAndUnlists) {
  // Each tuple holds the placement type, the hook expected to run and the state expected
  // afterwards. Type 5 behaves as type 2 does.
  for (auto [type, handler, state] : {std::tuple{1, 1, 4}, {2, 2, 0}, {5, 2, 0}, {3, 3, 3}}) {
    // The same id is used in every round, which works because resolving takes the object off the
    // placed list.
    auto* o = static_cast<Placed*>(item_->SpawnObject(1, IdWithIndex(1)));
    ASSERT_NE(o, nullptr);
    item_->resolved.clear();
    item_->ResolveObject(o, type);
    EXPECT_EQ(o->state, state) << type;
    EXPECT_EQ(item_->resolved, std::vector<int>{handler}) << type;
    EXPECT_EQ(item_->GetPlacedCount(), 0) << type;
  }
  // Spawning with type 2 gives state 2, which none of the resolving types produces, so an
  // unchanged 2 below shows that type 4 did not touch the object.
  auto* o = static_cast<Placed*>(item_->SpawnObject(2, IdWithIndex(1)));
  item_->resolved.clear();
  LogCapture log;
  item_->ResolveObject(o, 4);  // a replayed type 4: logged, nothing changes
  EXPECT_EQ(o->state, 2);
  EXPECT_TRUE(item_->resolved.empty());
  EXPECT_EQ(item_->GetPlacedCount(), 1);
  // A spawn type outside the known ones gives null and lists nothing.
  EXPECT_EQ(item_->SpawnObject(6, IdWithIndex(1)), nullptr);
  // The item has no view yet, so asking for a typed one logs and returns null.
  EXPECT_EQ(item_->GetTypedView<engine::GameObject>(), nullptr);
  EXPECT_TRUE(log.Contains("its view is gone"));
  {
    LogCapture release;
    Kind other(10020, &owner_);
    // Releasing without a ghost is allowed; it only logs.
    other.ReleaseCurrentObject();
    EXPECT_TRUE(release.Contains("no current object"));
  }
}

TEST_F(Placeable, ThePreviewIsScaledToTheBoundsPlusATenth) {
  auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("Preview");
  // The preview prefab is looked up by the path in the battle settings, so the fake asset has to
  // be stored under that same path.
  assets->assets[settings::BattleSettings::GetInstance().CharacterCore.RemoteItems.PlacementPreviewPrefab] =
      engine::Ref<engine::Object>(prefab.get());
  session::AssetProvider::GetInstance().SetSource(assets);
  Bounded bounds;
  item_->SetAsset(engine::Ref<engine::Object>(&bounds));
  item_->ShowPreview({1, 2, 3}, engine::Quaternion::Euler(0, 45, 30));
  ASSERT_TRUE(item_->GetPreview());
  EXPECT_TRUE(item_->GetPreview()->activeSelf());
  const engine::Vector3 scale = item_->GetPreview()->transform()->localScale();
  // The tenth is a fixed 0.1 added to each axis, not ten percent: sizes 1, 2 and 3 become 1.1, 2.1
  // and 3.1. The rotated pose does not enter into the scale.
  EXPECT_NEAR(scale.x, 1.1f, 1e-5);
  EXPECT_NEAR(scale.y, 2.1f, 1e-5);
  EXPECT_NEAR(scale.z, 3.1f, 1e-5);
  item_->HideViews();
  EXPECT_FALSE(item_->GetPreview()->activeSelf());
  // The config is a local of this test while item_ outlives it, so the item has to let go of it
  // first. The asset source is process-wide and is reset for the tests that follow.
  item_->SetAsset({});
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(Placeable, APreviewTheDataLacksIsLoggedOnceAndNotAskedForAgain) {
  auto assets = std::make_shared<kestrel::testing::AssetTableSource>();
  session::AssetProvider::GetInstance().SetSource(assets);
  // The tally is shared by all items in the process, so only its change during this test counts.
  const int madeBefore = PlaceableItemBase::GetPreviewTally().made;
  LogCapture log;
  // Three calls stand for three frames of aiming. The item has to remember the failed lookup,
  // otherwise the log would fill up at frame rate.
  for (int frame = 0; frame < 3; ++frame) item_->ShowPreview({1, 2, 3}, engine::Quaternion::identity());
  EXPECT_EQ(item_->GetPreview(), nullptr);
  EXPECT_EQ(log.Count("no placement preview"), 1u);
  EXPECT_EQ(PlaceableItemBase::GetPreviewTally().made, madeBefore);
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(Placeable, MadeItemsJoinTheirKindsRegistryAndLeaveItWhenGone) {
  PlaceableItemRegistry& registry = PlaceableItem<Placed>::Registry();
  // Only the address is kept. After the block the item is gone, so the pointer is compared with
  // the registry's entries but not followed.
  const PlaceableItemBase* madeAt = nullptr;
  {
    Kind made(10020, &owner_);
    madeAt = &made;
    // Joining the registry happens in Init, not in the constructor; the item leaves by itself when
    // it is destroyed.
    made.Init();
    EXPECT_EQ(made.constructed, 1) << "the construction's hook, after the registry step";
    EXPECT_EQ(made.GetSourceRegistry(), &registry);
    EXPECT_EQ(std::count(registry.Items().begin(), registry.Items().end(), &made), 1);
    EXPECT_EQ(made.QueryOwnerAgent(), std::nullopt) << "a character without an agent";
  }
  EXPECT_EQ(std::count(registry.Items().begin(), registry.Items().end(), madeAt), 0);
}

TEST_F(Placeable, ItsViewMovesAndHidesByCommandsThatAReplayUndoesAndRedoes) {
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("PlacementView");
  prefab->AddComponent<PlacementViewObject>();
  Bounded config;
  config.view = prefab;
  item_->SetAsset(engine::Ref<engine::Object>(&config));
  // The two live times bracket the replay below: the view is made and hidden at 10 and moved at
  // 12, so a replay can stop between the two commands.
  Live(10);
  item_->CreateViews();
  ASSERT_TRUE(item_->GetViewA());
  ASSERT_NE(item_->GetViewAObject(), nullptr);
  EXPECT_FALSE(item_->GetViewA()->activeSelf()) << "made inactive by a command";
  // Taken before the move, as the position to which the rewind has to return the view.
  const engine::Vector3 start = item_->GetViewA()->transform()->position();

  Live(12);
  auto* o = static_cast<Placed*>(item_->SpawnObject(1, IdWithIndex(1)));
  ASSERT_NE(o, nullptr);
  o->position = {4, 0, -2};
  o->rotation = engine::Quaternion::Euler(0, 90, 0);
  // Type 1 places the object, and the item's view follows to the object's pose through a recorded
  // command.
  item_->ResolveObject(o, 1);
  EXPECT_EQ(item_->GetViewA()->transform()->position(), (engine::Vector3{4, 0, -2}));

  // A rewind puts back what each command changed, newest first; the replay does it again in order.
  Session().SetState(battle::BattleSession::kReplaying);
  // The rewind goes back to time 9, before both commands. The callback sets the clock to the time
  // of the command at hand.
  Session().GetTimeline().BeginReplay(
      [&](battle::ITimelineCommand& c) { Session().GetClock().SetTime(c.GetTime()); }, 9);
  EXPECT_EQ(item_->GetViewA()->transform()->position(), start);
  EXPECT_TRUE(item_->GetViewA()->activeSelf()) << "before its making's hide";
  const auto playTo = [&](float t) {
    // The clock moves first, so the commands run with the session already at the time being
    // played.
    Session().GetClock().SetTime(t);
    Session().GetTimeline().PlayReplayUntil(t);
  };
  // At 11 only the hide from time 10 is due; the move from 12 is not, so the view is inactive but
  // still at its start.
  playTo(11);
  EXPECT_FALSE(item_->GetViewA()->activeSelf());
  EXPECT_EQ(item_->GetViewA()->transform()->position(), start);
  playTo(13);
  EXPECT_EQ(item_->GetViewA()->transform()->position(), (engine::Vector3{4, 0, -2}));

  // A view prefab without the placement view is refused, named.
  LogCapture log;
  Kind other(10020, &owner_);
  config.view = engine::GameObject::Create("Bare");
  other.SetAsset(engine::Ref<engine::Object>(&config));
  other.CreateViews();
  EXPECT_FALSE(other.GetViewA());
  EXPECT_TRUE(log.Contains("has no PlacementViewObject"));
  other.SetAsset({});
  // The config lives on this test's stack and item_ belongs to the fixture, so the reference is
  // dropped before the config goes.
  item_->SetAsset({});
}

// The sample charge's tool config names its placement view prefab by path: the item makes the
// view from it, hidden through a command; a path that loads nothing is logged and makes none.
TEST_F(Placeable, TheSampleChargeConfigGivesItsPlacementView) {
  RegisterAgentClasses();
  settings::RegisterToolAssets();
  // The resource root is process-wide; it is saved here and restored at the end so that other
  // tests load from their own place.
  const std::filesystem::path previousRoot = engine::Resources::Root();
  engine::Resources::SetRoot(kestrel::testing::SourceDir() / "data" / "Resources");
  engine::Ref<settings::PlaceableDeviceConfig> config =
      engine::Resources::Load<settings::PlaceableDeviceConfig>("toolconfigs/tools/charge");
  ASSERT_TRUE(config);
  EXPECT_NEAR(config->GetBounds().size().x, 0.3f, 1e-6);
  // Counted from here, since earlier tests may have made placement views too.
  const int made = PlacementViewObject::GetTally().made;
  Live(10);
  item_->SetAsset(engine::Ref<engine::Object>(config.get()));
  item_->CreateViews();
  ASSERT_NE(item_->GetViewAObject(), nullptr);
  EXPECT_FALSE(item_->GetViewA()->activeSelf());
  EXPECT_EQ(PlacementViewObject::GetTally().made, made + 1);

  LogCapture log;
  // This changes the loaded asset itself, not a copy, so the first item's config changes as well.
  // Its view already exists and is not made again.
  config->ViewPrefab = "objects/items/no_such_view";
  Kind other(10020, &owner_);
  other.SetAsset(engine::Ref<engine::Object>(config.get()));
  other.CreateViews();
  EXPECT_FALSE(other.GetViewA());
  EXPECT_TRUE(log.Contains("no_such_view loads nothing"));
  other.SetAsset({});
  item_->SetAsset({});
  // Unloading comes before the root is restored, so that no later load meets the config whose path
  // was changed above.
  engine::Resources::UnloadAll();
  engine::Resources::SetRoot(previousRoot);
}

// ---- the item view reference ----

using ViewObject = testing::PoseTargetFake<IItemViewObject>;

// An item view that stores what it is told. Its own active flag and that of its view object are
// separate, and the tests rely on the two taking opposite values.
class View final : public IItemView {
 public:
  ViewObject object;
  bool active = false, prepared = false;
  int detached = 0;
  IPlaceableObject* taken = nullptr;
  bool Get(battle::prop::SetActive) const override { return active; }
  void Set(battle::prop::SetActive, const bool& v) override { active = v; }
  void OnItemNotice() override {}
  Equipment* GetViewItem() const override { return nullptr; }
  IItemViewObject* GetViewObject() override { return &object; }
  void SetPrepared(bool p) override { prepared = p; }
  void TakeAttached(IPlaceableObject* o) override { taken = o; }
  void OnDetachCommand() override { ++detached; }
};

using OtherObject = testing::InertPlaceable;

// Records the hooks in call order. The object returned by StepObject is the one that ShowAtPose
// hides while it shows the view.
class ViewRef final : public ComponentRef<View, Placed> {
 public:
  std::vector<std::string> steps;
  ViewObject hidden;

 protected:
  void InitStep(int32_t a) override { steps.push_back("init " + std::to_string(a)); }
  void Step(int32_t s) override { steps.push_back("step " + std::to_string(s)); }
  battle::IProperty<battle::prop::SetActive>* StepObject() override { return &hidden; }
  // Keeps three characters of the number, so 0.25 is recorded as 0.2: the text is cut, not
  // rounded.
  void AfterShow(float x) override { steps.push_back("after " + std::to_string(x).substr(0, 3)); }
};

TEST_F(Placeable, AnItemViewIsShownHiddenAndDetachedThroughCommands) {
  Live(10);
  View view;
  ViewRef ref;
  ref.SetValue(&view);
  // Init prepares the view and hides its object, then runs the init hook with the given argument
  // and the step hook with 0.
  ref.Init(3);
  EXPECT_TRUE(view.prepared);
  EXPECT_FALSE(view.object.active);
  EXPECT_EQ(ref.steps, (std::vector<std::string>{"init 3", "step 0"}));

  ref.steps.clear();
  ref.ShowAtPose(0.5f);  // no pose: only the step's object and the hook
  EXPECT_FALSE(view.object.active);
  EXPECT_FALSE(ref.hidden.active);
  ref.SetPose(ViewRef::Pose{{1, 2, 3}, engine::Quaternion::Euler(0, 90, 0)});
  // Switched on by hand, so that the false checked after ShowAtPose comes from that call and not
  // from the initial value.
  ref.hidden.active = true;
  ref.ShowAtPose(0.25f);
  EXPECT_TRUE(view.object.active);
  EXPECT_EQ(view.object.position, (engine::Vector3{1, 2, 3}));
  EXPECT_FALSE(ref.hidden.active);
  EXPECT_EQ(ref.steps, (std::vector<std::string>{"after 0.5", "after 0.2"}));

  Placed placed;
  OtherObject other;
  {
    LogCapture log;
    // The reference accepts only its own object class, Placed; another implementation of the same
    // interface is refused with a log line and a null result.
    EXPECT_EQ(ref.Attach(&other), nullptr);
    EXPECT_TRUE(log.Contains("another class"));
  }
  EXPECT_EQ(ref.Attach(&placed), &placed);
  // Hides the view's object and the placed object, while the view itself becomes active.
  ref.HideAndRestore(&placed);
  EXPECT_FALSE(view.object.active);
  EXPECT_TRUE(view.active);
  EXPECT_FALSE(placed.visible);
  // Detaching hands the attached object to the view, runs the view's detach command once, switches
  // the view off and clears the reference.
  ref.Detach();
  EXPECT_EQ(view.detached, 1);
  EXPECT_EQ(view.taken, &placed);
  EXPECT_FALSE(view.active);
  EXPECT_EQ(ref.GetAttached(), nullptr);
  EXPECT_EQ(ref.GetLocalAgent(), nullptr);  // a view without an item
}

// A view in the engine that is destroyed with its item while its detach command is recorded:
// the replay passes it over instead of reaching the freed view.
class EngineView final : public engine::Behaviour, public IItemView {
 public:
  // Points to a counter outside the view, so the count can still be read once the view has been
  // destroyed.
  int* detached = nullptr;
  void OnDetachCommand() override { ++*detached; }
  std::unique_ptr<engine::Component> Clone() const override { return std::make_unique<EngineView>(); }
};

TEST_F(Placeable, ADetachCommandOutlivingItsViewIsPassedOver) {
  int detached = 0;
  engine::Ref<engine::GameObject> model = engine::GameObject::Create("ItemModel");
  engine::Ref<EngineView> view = model->AddComponent<EngineView>();
  view->detached = &detached;
  // The command is kept beyond its first run, as a recorded one would be, and is executed again
  // after the view is gone.
  auto* command = ItemViewDetachCommand::Get()->Init(view.get());
  command->Execute();
  EXPECT_EQ(detached, 1);
  EXPECT_EQ(command->GetLiveView(), static_cast<IItemView*>(view.get()));

  // Destroys the object at once and not at the end of a frame, so the very next line already has
  // to see the view as gone.
  engine::Object::DestroyImmediate(model.get());
  EXPECT_EQ(command->GetLiveView(), nullptr);
  command->Execute();  // a replay after the item and its view went
  // Still 1: the second run found no live view and did nothing.
  EXPECT_EQ(detached, 1);
  command->Dispose();

  // A view outside the engine is the caller's to keep alive: it is reached as given.
  View plain;
  command = ItemViewDetachCommand::Get()->Init(&plain);
  command->Execute();
  EXPECT_EQ(plain.detached, 1);
  command->Dispose();
}

}  // namespace
}  // namespace kestrel::character
