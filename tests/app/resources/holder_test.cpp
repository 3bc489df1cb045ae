/*
 * Exercises a holder that keeps one resource manager reference for each path and type pair and
 * gives it back once, whether the pair was loaded directly, in the background or through a queue.
 * The tests compare the holder's records with the manager's own count, read through Refs.
 * Background loads and queued items advance only when frames are stepped, so what holds before and
 * after a frame is part of each check. A stub source counts its reads, which tells an answer from
 * the record apart from a fresh load. The session's asset source and holder are put through the
 * same checks.
 */
#include <stdexcept>

#include "ResourceFixture.h"
#include "app/resources/ResourceAssetSource.h"
#include "app/resources/ResourceHolder.h"
#include "engine/Resources.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "session/AssetProvider.h"

namespace kestrel::testing {
namespace {

using app::AssetType;
using app::ResourceHolder;
using engine::Object;
using engine::Ref;

// An empty component: tests only compare its identity, to see that a request by component type is
// answered from the prefab that carries it.
class HolderMarker final : public engine::Behaviour {};

const AssetType& Text() { return AssetType::Named("TextAsset"); }
const AssetType& Prefab() { return AssetType::GameObjectType(); }

class ResourceHolderTest : public ResourceFixture {
 protected:
  void SetUp() override {
    engine::ComponentRegistry::Register<HolderMarker>("HolderMarker");
    // With nothing in the manifest or index, loads fall through to the builtin stub below.
    WriteManifest({});
    WriteIndex({});
    text_ = std::make_shared<engine::RawAsset>("ui/title", "TextAsset", std::vector<uint8_t>{'t'});
    prefab_ = engine::GameObject::Create("Hero");
    marker_ = prefab_->AddComponent<HolderMarker>();
    // The lambda reads prefab_ through this at each call, so a test that assigns a new prefab
    // changes what later loads return.
    app::BuiltinResources::SetSource([this](const std::string& path, const AssetType& type) -> Ref<Object> {
      // Misses are counted too, because the increment comes before the path is examined.
      ++reads_;
      if (path == "ui/title" && type.name() == "TextAsset") return Ref<Object>(text_.get());
      // Only the GameObject type is accepted here, so a request by component type succeeds only if
      // the holder has turned it into a prefab request.
      if (path == "prefab/hero" && type.name() == "GameObject") return Ref<Object>(prefab_);
      return nullptr;
    });
    StartModules();
  }
  // The lambda captures this, so it must not stay installed once the fixture's members are gone.
  void TearDown() override { app::BuiltinResources::SetSource(nullptr); }

  /// The resource manager's reference count of a pair (-1 when it has no entry).
  int Refs(const std::string& path, const AssetType& type) {
    const auto* e = rm().FindEntry(path, type);
    return e ? e->RefCount : -1;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }

  std::shared_ptr<engine::RawAsset> text_;
  Ref<engine::GameObject> prefab_;
  Ref<HolderMarker> marker_;
  int reads_ = 0;
};

TEST_F(ResourceHolderTest, RecordedPairsHoldOneReferenceAndReleaseAllGivesEachBackOnce) {
  ResourceHolder h;
  EXPECT_EQ(h.Get("ui/title", Text()), Ref<Object>(text_.get()));
  EXPECT_EQ(h.Get("ui/title", Text()), Ref<Object>(text_.get()));
  EXPECT_EQ(reads_, 1) << "the second Get is answered from the record";
  EXPECT_EQ(Refs("ui/title", Text()), 1);

  EXPECT_FALSE(h.Get("ui/missing", Text())) << "a missing asset gives null";
  // Has means recorded, not found. The manager counts a reference for the failed load as well, and
  // without a record nobody would give it back.
  EXPECT_TRUE(h.Has("ui/missing", Text())) << "and is recorded so that it is still unloaded";
  EXPECT_EQ(Refs("ui/missing", Text()), 1);

  // Unlike Get, Load goes to the manager even for a recorded pair: its count rises from 1 to 2 and
  // the holder returns the extra one at once.
  h.Load("ui/title", Text());
  EXPECT_EQ(Refs("ui/title", Text()), 1) << "a second load of a recorded pair gives its extra reference back";
  EXPECT_EQ(h.Count(), 2);

  h.ReleaseAll();
  EXPECT_EQ(h.Count(), 0);
  EXPECT_EQ(Refs("ui/title", Text()), 0);
  EXPECT_EQ(Refs("ui/missing", Text()), 0);
  // The records are already gone, so a second call must not touch the manager. Unloading below
  // zero would show up as a logged error.
  h.ReleaseAll();
  EXPECT_EQ(log_.Count(engine::LogType::Error, "count"), 0u) << "nothing is unloaded twice\n" << log_.Dump();
}

TEST_F(ResourceHolderTest, ComponentTypesShareTheirPrefabRecord) {
  ResourceHolder h;
  const AssetType& markerType = AssetType::Of<HolderMarker>();
  EXPECT_EQ(h.Get("prefab/hero", Prefab()), Ref<Object>(prefab_));
  EXPECT_TRUE(h.Has("prefab/hero", markerType));
  EXPECT_EQ(h.Get<HolderMarker>("prefab/hero"), marker_);
  EXPECT_EQ(h.Load<HolderMarker>("prefab/hero"), marker_);
  EXPECT_EQ(reads_, 1);
  // Transform is a component type, so this asks for a game object at "ui/title", a different pair
  // from the text asset. It comes after the check on reads_ because it reaches the source again.
  EXPECT_FALSE(h.Get<engine::Transform>("ui/title")) << "not that type: null";
  EXPECT_FALSE(h.Has<HolderMarker>("prefab/other"));

  // A component recorded directly is kept as its game object.
  ResourceHolder other;
  other.Record("prefab/hero", markerType, Ref<Object>(marker_));
  Ref<Object> got;
  EXPECT_TRUE(other.TryGet("prefab/hero", Prefab(), got));
  EXPECT_EQ(got, Ref<Object>(prefab_));

  h.ReleaseAll();
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 0);
}

TEST_F(ResourceHolderTest, RecordingAPairTwiceLogsAndReplacesButUnloadsOnce) {
  ResourceHolder h;
  // Record takes no reference of its own; it takes over the one from this load. Two Record calls
  // therefore still owe the manager a single unload, from 1 to 0.
  rm().Load("ui/title", Text());
  h.Record("ui/title", Text(), Ref<Object>(text_.get()));
  h.Record("ui/title", Text(), nullptr);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "ui/title"), 1u);
  EXPECT_FALSE(h.Get("ui/title", Text())) << "the newer record wins";
  h.ReleaseAll();
  EXPECT_EQ(Refs("ui/title", Text()), 0);
}

TEST_F(ResourceHolderTest, AsyncLoadsCompleteRecordAndShareOneReference) {
  ResourceHolder h;
  auto first = h.LoadAsync("ui/title", Text());
  // The second request joins the load already under way, so one load is pending while both handles
  // complete.
  auto second = h.LoadAsync("ui/title", Text());
  EXPECT_FALSE(first->IsDone());
  EXPECT_TRUE(first->keepWaiting());
  EXPECT_EQ(h.PendingCount(), 1);
  Frames(2);
  ASSERT_TRUE(first->IsDone());
  ASSERT_TRUE(second->IsDone());
  EXPECT_EQ(first->GetAsset(), Ref<Object>(text_.get()));
  EXPECT_EQ(second->GetAsset(), Ref<Object>(text_.get()));
  EXPECT_EQ(first->GetProgress(), 1.0f);
  EXPECT_EQ(h.Count(), 1);
  EXPECT_EQ(Refs("ui/title", Text()), 1) << "two requests for one pair hold one reference";

  auto recorded = h.LoadAsync("ui/title", Text());
  EXPECT_TRUE(recorded->IsDone()) << "a recorded pair is done at once";
  EXPECT_EQ(recorded->GetProgress(), 1.0f);
  EXPECT_EQ(recorded->GetAsset(), Ref<Object>(text_.get()));

  // A component request waits on the prefab load and gets its component.
  auto marker = h.LoadAsync("prefab/hero", AssetType::Of<HolderMarker>());
  // The component request came first and started the prefab load; this one shares it. The order is
  // the reverse of the synchronous test, where the prefab was recorded first.
  auto prefab = h.LoadAsync("prefab/hero", Prefab());
  Frames(2);
  EXPECT_EQ(marker->GetAsset(), Ref<Object>(marker_));
  EXPECT_EQ(prefab->GetAsset(), Ref<Object>(prefab_));
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 1);

  h.ReleaseAll();
  EXPECT_EQ(Refs("ui/title", Text()), 0);
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 0);
}

TEST_F(ResourceHolderTest, TheSessionSourcesAsyncLoadsFinishOnALaterFrameAndCanBeCancelled) {
  app::ResourceAssetSource source;
  int calls = 0;
  auto hero = source.LoadResourceAsync("prefab/hero", typeid(engine::GameObject));
  hero->AddCompleted([&](engine::AsyncOperation&) { ++calls; });
  auto missing = source.LoadResourceAsync("prefab/none", typeid(engine::GameObject));
  // This asks for the same pair as hero, so cancelling it must leave the shared load running for
  // the other request.
  auto cancelled = source.LoadResourceAsync("prefab/hero", typeid(engine::GameObject));
  cancelled->AddCompleted([&](engine::AsyncOperation&) { ++calls; });
  // Cancelling finishes the operation at once with no asset and without its callback, so calls
  // ends at 1, from hero alone.
  cancelled->Cancel();
  EXPECT_FALSE(hero->isDone()) << "never inside the call";
  EXPECT_TRUE(cancelled->isDone());
  Frames(2);
  ASSERT_TRUE(hero->isDone());
  EXPECT_EQ(hero->asset(), Ref<Object>(prefab_));
  EXPECT_EQ(hero->error(), "");
  EXPECT_EQ(calls, 1) << "a cancelled request calls nobody";
  EXPECT_TRUE(cancelled->cancelled());
  EXPECT_FALSE(cancelled->asset());
  ASSERT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->asset());
  // A miss still completes and says why in error(), so a waiting caller must check the asset and
  // not just isDone.
  EXPECT_EQ(missing->error(), "no asset at 'prefab/none'");

  // A pair the source holds already is handed over on the next frame.
  auto again = source.LoadResourceAsync("prefab/hero", typeid(engine::GameObject));
  EXPECT_FALSE(again->isDone());
  Frame();
  EXPECT_EQ(again->asset(), Ref<Object>(prefab_));
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 1) << "one reference for the pair";
  source.Release();
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 0);
}

// A view's ledger (the session holder over this source) loads in the background through the
// resource manager: never inside the call, recorded once it comes, one reference for the pair.
TEST_F(ResourceHolderTest, AnOwnersLedgerLoadsInTheBackgroundAndRecordsWhatCame) {
  auto source = std::make_shared<app::ResourceAssetSource>();
  session::AssetProvider::GetInstance().SetSource(source);
  std::vector<std::string> came;
  // A miss is reported to the callback as a null object, which is written down as "nothing" so
  // that the test can see it arrive.
  auto named = [&](Ref<Object> o) { came.push_back(o ? o->name() : "nothing"); };
  {
    // The inner scope ends the holder while the source is still set, so its reference goes back
    // through that source before the provider is cleared.
    session::AssetHolder holder;
    holder.LoadAsync("prefab/hero", typeid(engine::GameObject), named);
    holder.LoadAsync("prefab/none", typeid(engine::GameObject), named);
    EXPECT_TRUE(came.empty()) << "never inside the call";
    EXPECT_EQ(reads_, 0) << "the read waits for the manager's pass";
    Frames(4);
    EXPECT_EQ(came, (std::vector<std::string>{"Hero", "nothing"}));
    EXPECT_TRUE(holder.Has<engine::GameObject>("prefab/hero"));
    // Held already: handed over on the next frame, still one reference.
    holder.LoadAsync("prefab/hero", typeid(engine::GameObject), named);
    EXPECT_EQ(came.size(), 2u);
    Frame();
    EXPECT_EQ(came.back(), "Hero");
    EXPECT_EQ(Refs("prefab/hero", Prefab()), 1);
  }
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 0) << "the holder's end gives it back";
  session::AssetProvider::GetInstance().SetSource(nullptr);
}

TEST_F(ResourceHolderTest, ASyncGetThatOvertakesAnAsyncLoadKeepsOneReference) {
  ResourceHolder h;
  auto handle = h.LoadAsync("ui/title", Text());
  EXPECT_EQ(h.Get("ui/title", Text()), Ref<Object>(text_.get()));
  // The pair is not recorded until the background load completes, so Get loads it again and the
  // count is 2. On completion the holder finds the pair recorded and gives one back, which leaves
  // 1 without a duplicate being logged.
  EXPECT_EQ(Refs("ui/title", Text()), 2);
  Frames(2);
  EXPECT_TRUE(handle->IsDone());
  EXPECT_EQ(handle->GetAsset(), Ref<Object>(text_.get()));
  EXPECT_EQ(Refs("ui/title", Text()), 1);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "ui/title"), 0u) << log_.Dump();
  h.ReleaseAll();
  EXPECT_EQ(Refs("ui/title", Text()), 0);
}

TEST_F(ResourceHolderTest, ReleasedOrDestroyedMidLoadUnloadsOnceAndIgnoresTheLateCompletion) {
  ResourceHolder h;
  auto handle = h.LoadAsync("ui/title", Text());
  // The reference taken for a pending load is returned here and not on completion, so the
  // completion that arrives later must neither record the pair nor unload it again.
  h.ReleaseAll();
  EXPECT_TRUE(handle->IsDone()) << "a waiting coroutine is not left waiting";
  EXPECT_FALSE(handle->GetAsset());
  EXPECT_EQ(Refs("ui/title", Text()), 0);
  Frames(2);
  EXPECT_EQ(h.Count(), 0) << "the late completion is not recorded";

  // Another user keeps the entry alive, so the manager still reports the completion.
  rm().LoadAsync("prefab/hero", Prefab(), nullptr);
  app::ResourceLoadHandlePtr orphan;
  {
    ResourceHolder scoped;
    orphan = scoped.LoadAsync("prefab/hero", Prefab());
    // This gives the holder a finished record beside its pending load, so its destructor has to
    // return both kinds of reference.
    scoped.Get("ui/title", Text());
  }
  EXPECT_TRUE(orphan->IsDone());
  // The manager counted 2 inside the scope, one for the other user and one for the holder. The
  // holder's end takes only its own.
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 1);
  EXPECT_EQ(Refs("ui/title", Text()), 0);
  Frames(2);
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 1);
  EXPECT_FALSE(orphan->GetAsset());
}

// A holder that outlives the manager's release (one kept for the whole process,
// with two clients one after the other) must not hand out the first one's objects.
TEST_F(ResourceHolderTest, AHolderThatOutlivesTheManagersReleaseLoadsAfreshAndUnloadsOnlyWhatItHoldsNow) {
  ResourceHolder h;
  ASSERT_EQ(h.Get("prefab/hero", Prefab()), Ref<Object>(prefab_));
  auto inFlight = h.LoadAsync("ui/title", Text());

  rm().ReleaseAll();
  // Destroying the old prefab makes a stale record visible: a holder that still trusted it would
  // hand out a destroyed object instead of the new one.
  engine::Object::DestroyImmediate(Ref<Object>(prefab_));
  prefab_ = engine::GameObject::Create("Hero again");

  // Nobody called ReleaseAll on h. It has to notice by itself that the manager dropped everything,
  // and its old references must not be unloaded again later.
  EXPECT_EQ(h.Count(), 0) << "the released references are forgotten";
  EXPECT_TRUE(inFlight->IsDone()) << "a load the release cut short is not left waiting";
  EXPECT_FALSE(inFlight->GetAsset());
  EXPECT_EQ(h.Get("prefab/hero", Prefab()), Ref<Object>(prefab_)) << "the pair is loaded again";
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 1);
  h.ReleaseAll();
  EXPECT_EQ(Refs("prefab/hero", Prefab()), 0);
  EXPECT_EQ(log_.Count(engine::LogType::Error, "count"), 0u) << log_.Dump();
}

TEST_F(ResourceHolderTest, QueuedLoadsAreServedOnePerFrameSkippingCancelledOnes) {
  ResourceHolder h;
  std::vector<std::pair<int, std::string>> served;
  int frame = 0;
  auto cb = [&](const char* tag) {
    // The tag is copied but frame is captured by reference, so each entry stores the frame in
    // which the callback ran, not the one in which it was queued.
    return [&, tag](Ref<Object>) { served.emplace_back(frame, tag); };
  };
  h.Enqueue("ui/title", Text(), cb("a"));
  auto b = h.Enqueue("prefab/hero", Prefab(), cb("b"));
  h.Enqueue("ui/title", Text(), cb("c"));
  h.Enqueue("prefab/hero", AssetType::Of<HolderMarker>(), cb("d"));
  h.Cancel(b);
  EXPECT_TRUE(served.empty());
  // Frame 1 serves a. Frame 2 skips the cancelled b and serves c without losing a turn, frame 3
  // serves d, and frame 4 finds nothing left.
  for (frame = 1; frame <= 4; ++frame) Frame();
  using P = std::pair<int, std::string>;
  EXPECT_EQ(served, (std::vector<P>{{1, "a"}, {2, "c"}, {3, "d"}}));
  EXPECT_FALSE(h.IsQueueRunning()) << "an empty queue ends its coroutine";
  // Three callbacks ran but only two pairs are held: a and c share the title, and d's component is
  // kept under its prefab.
  EXPECT_EQ(h.Count(), 2);

  // Stopped by ReleaseAll with items left; a later Enqueue serves them too.
  served.clear();
  h.Enqueue("ui/title", Text(), cb("e"));
  h.Enqueue("ui/title", Text(), cb("f"));
  frame = 1;
  Frame();
  // Only e has been served, so f stays queued while the coroutine stops. Frames 2 and 3 serve
  // nothing; the Enqueue of g starts the queue again, and f comes in frame 4 ahead of g in frame
  // 5.
  h.ReleaseAll();
  EXPECT_FALSE(h.IsQueueRunning());
  EXPECT_EQ(h.QueuedCount(), 1);
  for (frame = 2; frame <= 3; ++frame) Frame();
  EXPECT_EQ(served, (std::vector<P>{{1, "e"}}));
  h.Enqueue("ui/title", Text(), cb("g"));
  for (frame = 4; frame <= 6; ++frame) Frame();
  EXPECT_EQ(served, (std::vector<P>{{1, "e"}, {4, "f"}, {5, "g"}}));
  h.ReleaseAll();
  EXPECT_EQ(Refs("ui/title", Text()), 0);
}

TEST_F(ResourceHolderTest, AThrowingQueuedCallbackIsLoggedAndTheQueueGoesOn) {
  // The count lives outside the inner scope because the callbacks capture it by reference and the
  // last checks run after the holders are gone.
  int calls = 0;
  {
    ResourceHolder h;
    h.Enqueue("ui/title", Text(), [](Ref<Object>) { throw std::runtime_error("boom"); });
    h.Enqueue("ui/title", Text(), [&](Ref<Object>) { ++calls; });
    // Destroyed from inside its own callback: the queue stops, nothing is touched afterwards.
    auto* self = new ResourceHolder();
    self->Enqueue("ui/title", Text(), [&, self](Ref<Object>) {
      ++calls;
      delete self;
    });
    Frames(3);
    EXPECT_EQ(log_.Count(engine::LogType::Error, "boom"), 1u);
  }
  // One call comes from the item behind the throwing one and one from the holder that deleted
  // itself.
  EXPECT_EQ(calls, 2);
  // Both holders are gone by now, so the references of the one destroyed in its callback were
  // returned too.
  EXPECT_EQ(Refs("ui/title", Text()), 0);
}

}  // namespace
}  // namespace kestrel::testing
