/*
 * Checks the list of assets to load ahead of use, from making requests through loading to weighted
 * progress, together with the provider and the holders that fetch assets through an installed
 * source. A table-backed source records what it is asked, and timed requests move a manual clock,
 * so the budget tests need no real waiting. Source and clock are installed globally, so the
 * fixtures set them up and take them out again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <stdexcept>
#include <string>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "core/Log.h"
#include "engine/Clock.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "session/PreloadList.h"
#include "support/LogCapture.h"

namespace kestrel::session {
namespace {

using engine::Object;
using engine::Ref;
using engine::TextAsset;

/// Assets by (name, type), owned here; records what it was asked.
class TableSource final : public IAssetSource {
 public:
  void Put(const std::string& name, const std::type_info& type, std::unique_ptr<Object> asset) {
    // The plain pointer is taken before ownership moves into the vector, since the unique_ptr is
    // empty afterwards.
    assets[{name, type}] = asset.get();
    owned.push_back(std::move(asset));
  }
  Ref<Object> Find(const std::string& name, const std::type_info& type) {
    auto it = assets.find({name, type});
    return it == assets.end() ? nullptr : Ref<Object>(it->second);
  }
  Ref<Object> Load(const std::string& name, const std::type_info& type) override { return Find(name, type); }
  // Having an asset and having it loaded are separate here: Put only makes it findable, and Record
  // or a test marks it as loaded.
  bool IsLoaded(const std::string& name, const std::type_info& type) override {
    return loaded.count({name, type}) != 0;
  }
  Ref<Object> LoadResource(const std::string& path, const std::type_info& type) override {
    resourceLoads.push_back(path);
    return Find(path, type);
  }
  void Record(const std::string& path, const std::type_info& type, Ref<Object> asset) override {
    recorded.push_back({path, asset.get()});
    // From here on a request for this name and type is skipped as already loaded.
    loaded.insert({path, type});
  }

  // Points into owned without owning. The key uses type_index because type_info itself can be
  // neither copied nor ordered as a map key.
  std::map<std::pair<std::string, std::type_index>, Object*> assets;
  std::set<std::pair<std::string, std::type_index>> loaded;
  std::vector<std::unique_ptr<Object>> owned;
  std::vector<std::string> resourceLoads;
  std::vector<std::pair<std::string, Object*>> recorded;
};

class PreloadListTest : public ::testing::Test {
 protected:
  // The provider gets a shared pointer and the test keeps its own, so the records can be read
  // after loading.
  PreloadListTest() : source(std::make_shared<TableSource>()) { AssetProvider::GetInstance().SetSource(source); }
  ~PreloadListTest() override { AssetProvider::GetInstance().SetSource(nullptr); }
  std::shared_ptr<TableSource> source;
  PreloadList list;
};

TEST_F(PreloadListTest, OneRequestPerNameAndType) {
  PreloadList::Request<TextAsset>("fx/a", list, 3);
  PreloadList::Request<TextAsset>("fx/a", list, 4);
  EXPECT_EQ(list.GetCount(), 1);
  PreloadList::Request<engine::GameObject>("fx/a", list, 4);
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_TRUE(list.Contains("fx/a", typeid(TextAsset)));
  // The repeated request is dropped along with its weight, so the first weight of 3 stays and 4 is
  // ignored.
  EXPECT_EQ(list.At(0).GetWeight(), 3);
  EXPECT_EQ(list.At(1).GetAssetType(), typeid(engine::GameObject));
}

TEST_F(PreloadListTest, EmptyNameAndLoadedAssetsAreNotRequested) {
  source->loaded.insert({"fx/loaded", typeid(TextAsset)});
  PreloadList::Request<TextAsset>("", list, 0);
  PreloadList::Request<TextAsset>("fx/loaded", list, 0);
  EXPECT_EQ(list.GetCount(), 0);
  PreloadList::Request<engine::GameObject>("fx/loaded", list, 0);  // loaded only as a text asset
  EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(PreloadListTest, LoadRecordsFoundAssetsAndNotesMissingOnes) {
  source->Put("fx/a", typeid(TextAsset), std::make_unique<TextAsset>("a", "bytes"));
  PreloadList::Request<TextAsset>("fx/a", list, 0);
  PreloadList::Request<TextAsset>("fx/missing", list, 0);
  EXPECT_FLOAT_EQ(list.GetProgress(), 0.0f);
  testing::LogCapture log;
  list.LoadPending();

  ASSERT_EQ(source->recorded.size(), 1u);
  EXPECT_EQ(source->recorded[0].first, "fx/a");
  EXPECT_EQ(source->recorded[0].second, source->owned[0].get());
  // A missing asset also ends as done with full progress, so it cannot hold up the whole preload.
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(list.At(i).IsDone());
    EXPECT_FLOAT_EQ(list.At(i).GetProgress(), 1.0f);
  }
  // The missing name is logged once, but not as an error.
  EXPECT_EQ(log.Count("fx/missing"), 1u) << log.Dump();
  EXPECT_EQ(log.Errors(), 0u);

  list.LoadPending();  // done requests are not loaded again
  // The two loads are those of the first pass, one for each request, whether found or not.
  EXPECT_EQ(source->resourceLoads.size(), 2u);
  // Recorded now, so the provider knows it.
  PreloadList other;
  PreloadList::Request<TextAsset>("fx/a", other, 0);
  EXPECT_EQ(other.GetCount(), 0);
}

TEST_F(PreloadListTest, AssetOfAnotherTypeIsNotFound) {
  // Stored under GameObject's key but a text asset: the soft conversion gives null.
  source->Put("fx/b", typeid(engine::GameObject), std::make_unique<TextAsset>("b", ""));
  PreloadList::Request<engine::GameObject>("fx/b", list, 0);
  list.LoadPending();
  EXPECT_TRUE(source->recorded.empty());
  EXPECT_EQ(AssetProvider::GetInstance().Load<engine::GameObject>("fx/b"), nullptr);
}

TEST_F(PreloadListTest, PrefixedRequestsUseTheConfigFolder) {
  // An empty name is refused even though the folder prefix would make the path non-empty.
  ConfigAssetPreloader::RequestPrefixed<TextAsset>("", list);
  EXPECT_EQ(list.GetCount(), 0);
  ConfigAssetPreloader::RequestPrefixed<TextAsset>("shot", list);
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.At(0).GetPath(), std::string(ConfigAssetPreloader::kFolderPrefix) + "shot");
  EXPECT_EQ(list.At(0).GetWeight(), 1);
}

// A request that takes a given time of the list's clock to load, or raises after finishing.
class TimedRequest final : public PreloadRequest {
 public:
  TimedRequest(std::string name, engine::ManualClock* clock, int ms, std::vector<std::string>* loads, bool raise = false)
      : PreloadRequest(std::move(name), 1), clock_(clock), ms_(ms), loads_(loads), raise_(raise) {}
  // The type is part of the request's key, so looking up these names with TextAsset finds them.
  const std::type_info& GetAssetType() const override { return typeid(TextAsset); }
  void Load() override {
    loads_->push_back(GetPath());
    // Moving the list's clock is what makes this load cost time. With 0 ms it uses up none of the
    // budget.
    clock_->Advance(std::chrono::milliseconds(ms_));
    // Finishing comes before the exception, so a raising request still counts as done and is not
    // loaded again.
    Finish();
    if (raise_) throw std::runtime_error("registered already: " + GetPath());
  }

 private:
  engine::ManualClock* clock_;
  int ms_;
  std::vector<std::string>* loads_;
  bool raise_;
};

// Adds a manual clock to the list fixture. The clock is set for all lists, so the destructor
// removes it before later tests run.
class PreloadBudgetTest : public PreloadListTest {
 protected:
  PreloadBudgetTest() : clock(std::make_shared<engine::ManualClock>()) { PreloadList::SetClock(clock); }
  ~PreloadBudgetTest() override { PreloadList::SetClock(nullptr); }
  void Add(const std::string& name, int ms, bool raise = false) {
    list.Add(std::make_unique<TimedRequest>(name, clock.get(), ms, &loads, raise));
  }
  std::shared_ptr<engine::ManualClock> clock;
  std::vector<std::string> loads;
};

TEST_F(PreloadBudgetTest, AnEmptyPreloadIsDoneOnItsFirstUpdate) {
  ConfigAssetPreloader preloader;
  EXPECT_EQ(preloader.Start(BattleLoadContext{}), 0);
  // Even with no requests, completion is only reported by an update, so a caller must update at
  // least once.
  EXPECT_FALSE(preloader.IsDone());
  preloader.Update();
  EXPECT_TRUE(preloader.IsDone());
  EXPECT_FLOAT_EQ(preloader.GetProgress(), 1.0f);
  preloader.Release();
  // Releasing does not turn a finished preload back into an unfinished one.
  EXPECT_TRUE(preloader.IsDone());
}

TEST_F(PreloadBudgetTest, ProgressStaysBelowOneUntilTheUpdateAfterTheLastLoad) {
  for (int i = 0; i < 10; ++i) Add("r" + std::to_string(i), 0);
  EXPECT_EQ(list.ComputeTotalWeight(), 10);
  // The total is the sum of the weights plus one. The extra unit keeps progress below 1 until an
  // update finds nothing left to load.
  EXPECT_EQ(list.GetTotalWeight(), 11);
  list.Update();
  // Loads of 0 ms never reach the budget, so a single update takes all ten.
  EXPECT_EQ(loads.size(), 10u);
  EXPECT_EQ(list.GetPendingCount(), 0);
  EXPECT_FALSE(list.IsDone());
  // All ten weights are finished, but the extra unit is still open: 10 / 11 is about 0.91.
  EXPECT_FLOAT_EQ(list.GetProgress(), 10.0f / 11.0f);
  list.Update();
  EXPECT_TRUE(list.IsDone());
  EXPECT_FLOAT_EQ(list.GetProgress(), 1.0f);
  EXPECT_EQ(list.GetCount(), 10) << "finished requests keep their keys";
  EXPECT_TRUE(list.Contains("r3", typeid(TextAsset)));
}

TEST_F(PreloadBudgetTest, LoadsStopOnceTheBudgetIsSpentAndARaisingLoadEndsOnlyItself) {
  // Each load takes 30 ms, and only r1 raises.
  for (int i = 0; i < 10; ++i) Add("r" + std::to_string(i), 30, i == 1);
  list.ComputeTotalWeight();
  testing::LogCapture log;
  list.Update();
  // 30, 60, 90 ms, then 120 ms passes the 0.1 s budget: four loads a frame.
  EXPECT_EQ(loads, (std::vector<std::string>{"r0", "r1", "r2", "r3"}));
  EXPECT_EQ(log.Count("registered already: r1"), 1u) << log.Dump();
  // Four of ten were taken, and r1 is among the finished ones despite its exception.
  EXPECT_EQ(list.GetPendingCount(), 6) << "the raising request had finished";
  EXPECT_FLOAT_EQ(list.GetProgress(), 4.0f / 11.0f);
  // The second update takes r4 to r7, and the third takes r8 and r9 in 60 ms. Everything is loaded
  // then, but it needs a fourth update to be done.
  list.Update();
  list.Update();
  EXPECT_EQ(loads.size(), 10u);
  EXPECT_FALSE(list.IsDone());
  list.Update();
  EXPECT_TRUE(list.IsDone());
  // The unbudgeted load takes everything at once.
  PreloadList whole;
  for (int i = 0; i < 5; ++i) whole.Add(std::make_unique<TimedRequest>("w" + std::to_string(i), clock.get(), 30, &loads));
  // Five loads of 30 ms make 150 ms, past the budget an update would keep to.
  whole.LoadPending();
  EXPECT_EQ(whole.GetPendingCount(), 0);
}

// Uses no fixture and relies on no source being installed, which is why the fixtures above set it
// back to null.
TEST(AssetProviderTest, WithoutSourceNothingLoads) {
  testing::LogCapture log;
  AssetProvider& provider = AssetProvider::GetInstance();
  EXPECT_EQ(provider.Load<TextAsset>("x"), nullptr);
  EXPECT_FALSE(provider.IsLoaded<TextAsset>("x"));
  // Load and IsLoaded both ran without a source, yet the message appears only once.
  EXPECT_EQ(log.Count(AssetProvider::kNoSource), 1u);
  PreloadList list;
  PreloadList::Request<TextAsset>("x", list, 0);
  list.LoadPending();  // completes, logs, never crashes
  EXPECT_TRUE(list.At(0).IsDone());

  // The count is taken after the list's own load, so only the holder and Unload are measured
  // below.
  size_t before = log.Count(AssetProvider::kNoSource);
  AssetHolder holder;
  EXPECT_EQ(holder.Load<TextAsset>("x"), nullptr);
  EXPECT_EQ(holder.Count(), 0);
  provider.Unload<TextAsset>("x");
  // Of the holder's load and the unload, just one adds the message.
  EXPECT_EQ(log.Count(AssetProvider::kNoSource), before + 1);
}

TEST_F(PreloadListTest, HoldersOfASourceWithoutLedgersLoadNothing) {
  testing::LogCapture log;
  source->Put("x", typeid(TextAsset), std::make_unique<TextAsset>("x", ""));
  AssetHolder holder;
  // The asset is in the table, so the null comes from the source having no ledger for holders, as
  // the log says.
  EXPECT_EQ(holder.Load<TextAsset>("x"), nullptr);
  EXPECT_TRUE(log.Contains("keeps no holders"));
}

}  // namespace
}  // namespace kestrel::session
