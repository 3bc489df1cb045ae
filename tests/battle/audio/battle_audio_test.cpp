// The battle's sound facade, its request services, the emitter pool and the
// battle's sound banks, over the sound engine stand-in and a manual frame clock.

#include <gtest/gtest.h>

#include <set>

#include "battle/BattleContext.h"
#include "battle/BattleManager.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/map_tables.gen.h"
#include "config/tables/sound_tables.gen.h"
#include "battle/audio/AudioServices.h"
#include "battle/audio/EmitterFloorTracker.h"
#include "battle/audio/BattleAudio.h"
#include "platform/SoundIds.h"
#include "battle/audio/BattleSoundBanks.h"
#include "battle/audio/SoundEmitterPool.h"
#include "core/DelayedAction.h"
#include "core/TimerService.h"
#include "platform/SoundEngine.h"
#include "platform/SoundStandIn.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "ui/AudioHelper.h"

namespace kestrel::battle {
namespace {

using engine::Vector3;

class BattleAudioTest : public ::testing::Test {
 protected:
  BattleAudioTest() {
    driver.NewPlayer();
    BattleManager::Begin();
  }
  ~BattleAudioTest() override {
    for (ISystem* s : Systems()) s->Release();
    EmitterFloorTracker::GetInstance().Clear();
    AnnouncementQueue::GetInstance().Clear();
    ui::AudioHelper::SetSoundSwitch(nullptr);
    BattleManager::End();
  }
  // One list serves both Frame and the destructor, so a service added here is updated and released
  // alike. Timers come before the plays and the emitter pool.
  static std::vector<ISystem*> Systems() {
    return {&TimerService::GetInstance(),        &IntTimerService::GetInstance(),
            &ObjectTimerService::GetInstance(),  &ValuedPlayService::GetInstance(),
            &SoundEmitterPool::GetInstance(),    &DefaultEmitterHolder::GetInstance()};
  }
  /// One frame of the services that lend and time emitters.
  void Frame(double seconds) {
    // The clock moves first, so the services see the new time in the Update that follows.
    driver.Frame(seconds);
    for (ISystem* s : Systems()) s->Update();
  }

  // Must stay declared before engine, which is a reference taken from it; members are initialised
  // in declaration order.
  platform::testing::ScopedSoundStandIn sound;
  platform::SoundEngineStandIn& engine = *sound.standIn;
  kestrel::testing::FrameDriver driver;
};

// Covers the pool from Init to Release: 60 idle emitters made ahead, one request more than that,
// and every emitter back in the pool afterwards.
TEST_F(BattleAudioTest, ThePoolMakesSixtyAheadAndGrowsUnderItsRoot) {
  auto& pool = SoundEmitterPool::GetInstance();
  pool.Init();
  ASSERT_TRUE(pool.GetRoot());
  EXPECT_TRUE(pool.GetRoot()->persistent());
  EXPECT_EQ(pool.IdleCount(), 60);
  EXPECT_EQ(engine.emitters().size(), 60u) << "each emitter is known to the sound engine";

  std::vector<int32_t> keys;
  std::set<engine::GameObject*> lent;
  // 61 requests against 60 idle emitters force the pool to make one more. The set holds addresses,
  // so its size of 61 also proves that no emitter was lent twice.
  for (int i = 0; i < 61; ++i) {
    keys.push_back(pool.Add(SoundEmitterPool::AddRequest{nullptr}));
    EmitterRef e = pool.GetEmitter(keys.back());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->activeSelf());
    EXPECT_EQ(e->transform()->parent().get(), pool.GetRoot()->transform().get());
    lent.insert(e.get());
  }
  EXPECT_EQ(lent.size(), 61u);
  EXPECT_EQ(pool.IdleCount(), 0);
  // The reference is taken while the key still resolves, because after Remove the pool no longer
  // answers for keys[0] and the idle emitter could not be looked at.
  EmitterRef first = pool.GetEmitter(keys[0]);
  for (int32_t k : keys) pool.Remove(k);
  EXPECT_EQ(pool.IdleCount(), 61);
  EXPECT_FALSE(first->activeSelf()) << "idle emitters are inactive";
  pool.Remove(keys[0]);
  EXPECT_EQ(pool.IdleCount(), 61) << "a second removal finds no entry";
  EXPECT_FALSE(pool.GetEmitter(keys[0]));

  // Fetched before Release so that its end can be observed: a reference tests false once its
  // object has been destroyed.
  EmitterRef root = pool.GetRoot();
  pool.Release();
  EXPECT_FALSE(root);
  EXPECT_FALSE(first) << "idle emitters are destroyed with the pool";
}

TEST_F(BattleAudioTest, LentEmittersFollowTheirTargetAndUntargetedOnesStayPut) {
  auto& pool = SoundEmitterPool::GetInstance();
  pool.Init();
  EmitterRef target = engine::GameObject::Create("target");
  target->transform()->SetPosition({1, 2, 3});
  // TrackTarget returns a key of the same pool, so GetEmitter accepts it just like a key from Add.
  const int32_t tracked = BattleAudio::TrackTarget(target);
  EXPECT_EQ(pool.GetEmitter(tracked)->transform()->position(), (Vector3{1, 2, 3})) << "placed at once";
  const int32_t loose = pool.Add(SoundEmitterPool::AddRequest{nullptr});
  pool.GetEmitter(loose)->transform()->SetPosition({9, 9, 9});
  // The target moves after both emitters were lent. The tracked one reaches {4, 5, 6} through the
  // next Frame, while the loose one has no target and keeps the {9, 9, 9} it was given by hand.
  target->transform()->SetPosition({4, 5, 6});
  Frame(0.1);
  EXPECT_EQ(pool.GetEmitter(tracked)->transform()->position(), (Vector3{4, 5, 6}));
  EXPECT_EQ(pool.GetEmitter(loose)->transform()->position(), (Vector3{9, 9, 9}));

  // A destroyed emitter is replaced at the entry's next update.
  engine::Object::DestroyImmediate(pool.GetEmitter(tracked).get());
  Frame(0.1);
  EXPECT_TRUE(pool.GetEmitter(tracked));
  BattleAudio::UntrackTarget(tracked);
  EXPECT_FALSE(pool.GetEmitter(tracked));
  engine::Object::DestroyImmediate(target.get());
}

// A play at a point borrows a pool emitter, registers it with the floor tracker under its instance
// id, and gives both up when the lifetime is over.
TEST_F(BattleAudioTest, APlayAtAPointLendsAnEmitterForItsLifetime) {
  auto& pool = SoundEmitterPool::GetInstance();
  pool.Init();
  BattleAudio::PlayAtPoint(77, {5, 0, 0}, 0.5f);
  ASSERT_EQ(engine.posted().size(), 1u);
  // The posted event carries the emitter's instance id, which is also the tracker's key once
  // narrowed to 32 bits. This links the play to its registration without a key from the pool.
  const int64_t id = engine.posted()[0].emitterId;
  EXPECT_EQ(pool.IdleCount(), 59);
  EXPECT_TRUE(EmitterFloorTracker::GetInstance().Contains(static_cast<int32_t>(id)));
  EmitterFloorTracker::Entry* reg = nullptr;
  ASSERT_TRUE(EmitterFloorTracker::GetInstance().TryGet(static_cast<int32_t>(id), reg));
  EXPECT_EQ(reg->RecordValue.Emitter->transform()->position(), (Vector3{5, 0, 0}));
  // The age becomes 0.3, then 0.5, which does not exceed the lifetime of 0.5, so 59 emitters stay
  // idle. At 0.6 it does, and the emitter returns to the pool and leaves the tracker.
  Frame(0.3);
  Frame(0.2);  // 0.5 exactly: still lent
  EXPECT_EQ(pool.IdleCount(), 59);
  Frame(0.1);
  EXPECT_EQ(pool.IdleCount(), 60);
  EXPECT_FALSE(EmitterFloorTracker::GetInstance().Contains(static_cast<int32_t>(id)));

  EmitterRef target = engine::GameObject::Create("target");
  BattleAudio::PlayOnTracked(78, target, 1.0f);
  EXPECT_EQ(pool.IdleCount(), 59);
  EXPECT_EQ(engine.posted().back().eventId, 78u);
  engine::Object::DestroyImmediate(target.get());
}

// Each sound type has one shared emitter here. Competing requests all post their event, but the
// request nearest to the camera decides where the emitter stands.
TEST_F(BattleAudioTest, PlaysOfOneTypeShareAnEmitterThatGoesToTheFramesNearestRequest) {
  EmitterRef camera = engine::GameObject::Create("camera");
  BattleManager::GetInstance()->SetCameraTransform(camera->transform());
  auto& pool = BattleEmitterPool::GetInstance();
  EmitterRef parent = engine::GameObject::Create("group root");
  // The parent is set before Init, which makes the root below it; the check that follows relies on
  // that order.
  pool.SetRootParent(parent->transform());
  pool.Init();
  ASSERT_TRUE(pool.GetRoot());
  EXPECT_EQ(pool.GetRoot()->transform()->parent().get(), parent->transform().get());
  EXPECT_EQ(pool.SlotCount(), 10);
  EXPECT_TRUE(EmitterFloorTracker::GetInstance().Contains(pool.GetEmitterObject(7)->GetInstanceID()));

  // Type 3 at 5 and 2 units, in either order: the nearer one wins.
  for (bool nearFirst : {false, true}) {
    const Vector3 near{2, 0, 0}, far{0, 5, 0};
    // Both calls return the same emitter whichever request comes first. The two passes swap the
    // order, so neither "first wins" nor "last wins" would satisfy both.
    EmitterRef a = BattleAudio::PlayAt(3, 1, nearFirst ? near : far);
    EmitterRef b = BattleAudio::PlayAt(3, 2, nearFirst ? far : near);
    EXPECT_EQ(a, b);
    Frame(0.1);
    // Frame does not update this pool, so the test does it before reading the position.
    pool.Update();
    EXPECT_EQ(a->transform()->position(), near) << nearFirst;
    EXPECT_EQ(engine.posted().back().emitterId, a->GetInstanceID());
  }
  // The best distance restarts each frame: a farther request of a later frame moves it.
  EmitterRef e = BattleAudio::PlayAt(3, 4, {0, 0, 9});
  // The last winner was 2 units from the camera. Were that distance kept, a request at 9 units
  // could not move the emitter any more.
  pool.Update();
  EXPECT_EQ(e->transform()->position(), (Vector3{0, 0, 9}));
  EXPECT_FALSE(BattleAudio::PlayAt(11, 5, {}));
  // Two passes of two plays and the one at 9 units make 5. The refused type 11 returned no emitter
  // and posted nothing.
  EXPECT_EQ(engine.posted().size(), 5u);

  // Released, the slots and root are gone; a request then makes its slot again.
  pool.Release();
  EXPECT_FALSE(e);
  EXPECT_EQ(pool.SlotCount(), 0);
  EmitterRef again = BattleAudio::PlayAt(3, 6, {1, 1, 1});
  ASSERT_TRUE(again);
  // Init makes ten slots, but a request after Release makes just the one it needs.
  EXPECT_EQ(pool.SlotCount(), 1);
  pool.Update();
  EXPECT_EQ(again->transform()->position(), (Vector3{1, 1, 1}));
  // The destructor does not release this pool, and as a singleton it outlives the test. It has to
  // drop its root and its parent before the parent object is destroyed.
  pool.Release();
  pool.SetRootParent(nullptr);
  engine::Object::DestroyImmediate(parent.get());
  engine::Object::DestroyImmediate(camera.get());
}

// The queues work in order and in portions: two parameters and twenty switches an update. An
// object can vanish between Enqueue and Update, and the two queues treat that differently.
TEST_F(BattleAudioTest, CommandQueuesRunTheirPerFrameShareAndFallBackOrDropWithoutAnObject) {
  EmitterRef e = engine::GameObject::Create("e");
  EmitterRef gone = engine::GameObject::Create("gone");
  auto& rtpc = RtpcCommandQueue::GetInstance();
  auto& switches = SwitchCommandQueue::GetInstance();
  rtpc.Init();
  switches.Init();
  for (int i = 0; i < 3; ++i) rtpc.Enqueue({7, float(i), e});
  rtpc.Enqueue({8, 1.0f, gone});
  switches.Enqueue({4, 5, gone});
  for (int i = 0; i < 21; ++i) switches.Enqueue({4, 6, e});
  // Read before the object is destroyed, for the later check that no switch was sent to this id.
  const int64_t goneId = gone->GetInstanceID();
  engine::Object::DestroyImmediate(gone.get());

  rtpc.Update();
  switches.Update();
  EXPECT_EQ(engine.parameters().size(), 2u);
  // The first update takes 20 of the 22 queued switches. The dropped one counts towards that
  // share, which leaves 19 sent; the second update sends the last two and reaches 21.
  EXPECT_EQ(engine.switches().size(), 19u) << "the switch of the destroyed object is dropped";
  rtpc.Update();
  switches.Update();
  EXPECT_EQ(engine.parameters(), (std::vector<platform::ParameterSetting>{
                                     {7, 0, e->GetInstanceID()}, {7, 1, e->GetInstanceID()},
                                     {7, 2, e->GetInstanceID()}, {8, 1, std::nullopt}}))
      << "a parameter whose object is gone goes global";
  EXPECT_EQ(engine.switches().size(), 21u);
  for (const auto& s : engine.switches()) EXPECT_NE(s.emitterId, goneId);

  // With the object-parameter switch off the object-scoped value is skipped, the global one is not.
  ui::AudioHelper::SetObjectParameterSwitch([] { return false; });
  rtpc.Enqueue({9, 1.0f, e});
  rtpc.Enqueue({9, 2.0f, nullptr});
  rtpc.Update();
  // Four settings came before. Both new entries fit into one update, but only the global one is
  // sent, hence 5.
  EXPECT_EQ(engine.parameters().size(), 5u);
  EXPECT_EQ(engine.parameters().back(), (platform::ParameterSetting{9, 2.0f, std::nullopt}));
  // Has to be reset here, since the fixture's destructor resets the sound switch but not this one.
  ui::AudioHelper::SetObjectParameterSwitch(nullptr);
  rtpc.Release();
  switches.Release();
  engine::Object::DestroyImmediate(e.get());
}

// These calls reach the engine at once, without a queue or an update. A switch needs an emitter
// and is dropped without one, whereas the parameters here are set globally.
TEST_F(BattleAudioTest, SwitchesAndParametersReachTheEmitterOrTheGlobalScope) {
  EmitterRef e = engine::GameObject::Create("e");
  BattleAudio::SetSwitch(4, 5, e);
  BattleAudio::SetSwitch(4, 6, nullptr);
  EXPECT_EQ(engine.switches(), (std::vector<platform::SwitchSetting>{{4, 5, e->GetInstanceID()}}));
  BattleAudio::SetGlobalParameter(9, 0.5f);
  BattleAudio::SetParameter21(3);
  EXPECT_EQ(engine.parameters(), (std::vector<platform::ParameterSetting>{
                                     {9, 0.5f, std::nullopt}, {platform::SoundParameterIds::Get(21), 3.0f, std::nullopt}}));

  // With sound off, the switch, the parameter and the play are all discarded, so the counts stay
  // at 1 and 2 and no event is posted.
  ui::AudioHelper::SetSoundSwitch([] { return false; });
  BattleAudio::SetSwitch(4, 7, e);
  BattleAudio::SetGlobalParameter(9, 2.0f);
  BattleAudio::PlayOnDefault(5);
  EXPECT_EQ(engine.switches().size(), 1u);
  EXPECT_EQ(engine.parameters().size(), 2u);
  EXPECT_TRUE(engine.posted().empty());
  engine::Object::DestroyImmediate(e.get());
}

// A play with a value is kept by ValuedPlayService until it is released by id or its emitter is
// gone.
TEST_F(BattleAudioTest, ValuedPlaysEndByIdOrWithTheirEmitter) {
  EmitterRef e = engine::GameObject::Create("e");
  const int32_t id = BattleAudio::PlayWithValue(12, e, 0.75f);
  ASSERT_EQ(engine.posted().size(), 1u);
  BattleAudio::ReleasePlaying(id);
  // The id returned to the caller is translated to the engine's own playing id, and that one is
  // stopped. Releasing the same id again finds nothing and stops nothing.
  EXPECT_EQ(engine.stopped(), std::vector<uint32_t>{engine.posted()[0].playingId});
  BattleAudio::ReleasePlaying(id);
  EXPECT_EQ(engine.stopped().size(), 1u);
  BattleAudio::PlayWithValue(13, e, 1);
  engine::Object::DestroyImmediate(e.get());
  // The service notices the destroyed emitter in its next update and drops the entry without a
  // release by the caller.
  Frame(0.1);
  EXPECT_EQ(ValuedPlayService::GetInstance().Count(), 0);
}

// There is one playing announcement and one pending place. The last argument is the length in
// seconds, and a newcomer takes the pending place if it lasts at least as long as the one waiting.
TEST_F(BattleAudioTest, AnnouncementsPlayOneAtATimeWithALongerPendingOneWaiting) {
  BattleAudio::Announce(1, 0, 1.0f);
  BattleAudio::Announce(2, 9, 0.5f);  // pending
  BattleAudio::Announce(3, 0, 2.0f);  // replaces 2: longer
  BattleAudio::Announce(4, 9, 1.0f);  // refused: the pending one lasts longer
  BattleAudio::Announce(5, 0, 2.0f);  // replaces 3: as long
  auto ids = [&] {
    std::vector<uint32_t> out;
    for (auto& p : engine.posted()) out.push_back(p.eventId);
    return out;
  };
  EXPECT_EQ(ids(), std::vector<uint32_t>{1});
  // Five quarter seconds make 1.25, past the 1.0 of announcement 1, so the surviving 5 starts.
  // Nine more make 2.25, past its 2.0, and the queue falls silent without ever playing 2, 3 or 4.
  for (int i = 0; i < 5; ++i) Frame(0.25);
  EXPECT_EQ(ids(), (std::vector<uint32_t>{1, 5}));
  EXPECT_FALSE(AnnouncementQueue::GetInstance().HasPending());
  for (int i = 0; i < 9; ++i) Frame(0.25);
  EXPECT_FALSE(AnnouncementQueue::GetInstance().IsPlaying());
  EXPECT_EQ(ids(), (std::vector<uint32_t>{1, 5}));
}

TEST_F(BattleAudioTest, BanksLoadOnceRecordTheirIdsAndRetryFailures) {
  BattleSoundBanks banks;
  // The list has a duplicate, a bank that is already loaded and one that fails, so a single pass
  // covers the three special cases.
  banks.SetBankNames({"Battle", "Weapons", "Battle", "Broken"});
  engine.FailBank("Broken", platform::ISoundEngine::kBankNotFound);
  engine.LoadBank("Weapons");  // loaded already by someone else: answers 69
  StepSequence steps;
  int completed = 0;
  steps.AddStep("banks", [&](StepSequence& s) {
    banks.LoadAll(s);
    ++completed;
  });
  kestrel::testing::LogCapture log;
  steps.Start();
  steps.Update();
  EXPECT_EQ(completed, 1);
  // The set counts as loaded after its pass even though Broken failed; the failure shows up as one
  // logged error.
  EXPECT_TRUE(banks.IsLoaded());
  EXPECT_TRUE(steps.IsFinished() || steps.DoneCount() == 1);
  EXPECT_EQ(log.Errors(), 1u);
  EXPECT_TRUE(log.Contains("Broken"));
  EXPECT_EQ(banks.GetLoadedBanks(), (std::map<std::string, uint32_t, std::less<>>{
                                        {"Battle", platform::SoundIdFromName("Battle")},
                                        {"Weapons", platform::SoundIdFromName("Weapons")}}));
  // The first Weapons is the test's own load above. The second Battle causes no call because its
  // record already exists, and Weapons is recorded although the engine had it before.
  EXPECT_EQ(engine.bankLoads(), (std::vector<std::string>{"Weapons", "Battle", "Weapons", "Broken"}));
  banks.Load("Broken");
  EXPECT_EQ(engine.bankLoads().size(), 5u) << "a failed bank is tried again";

  banks.UnloadAll();
  EXPECT_FALSE(banks.IsLoaded());
  // One unload for each of the two recorded banks; Broken has no record and so is not unloaded.
  EXPECT_EQ(engine.bankUnloads().size(), 2u);
  banks.Load("Battle");
  EXPECT_EQ(engine.bankLoads().size(), 5u) << "records are kept after unloading";

  ui::AudioHelper::SetSoundSwitch([] { return false; });
  BattleSoundBanks silent;
  silent.SetBankNames({"A", "B"});
  // The qualified name picks the base class's LoadAll, which needs no step sequence.
  silent.SoundBankSet::LoadAll();
  // With sound off the names are recorded under id 0 and the engine is not called. Unloading makes
  // no engine call either, so both counts stay as they were.
  EXPECT_EQ(silent.GetLoadedBanks(), (std::map<std::string, uint32_t, std::less<>>{{"A", 0}, {"B", 0}}));
  EXPECT_EQ(engine.bankLoads().size(), 5u);
  silent.UnloadAll();
  EXPECT_EQ(engine.bankUnloads().size(), 2u);
}

// Checks that the battle's own banks load first and the banks of the session's map row after them.
TEST_F(BattleAudioTest, TheBattlesBanksIncludeItsMapsBanks) {
  config::testing::ScopedSampleTables tables;
  // The context has to be set before the session, which is built from it.
  ActiveBattle::SetContext(std::make_unique<BattleContext>());
  ActiveBattle::SetSession(std::make_unique<BattleSession>(ActiveBattle::GetContext()));
  // Map 10 names map_depot twice and ambience_industrial.
  ActiveBattle::GetSession()->SetRow54(config::ConfigTables::GetConfigTable54()->GetRow(10));
  BattleSoundBanks banks;
  banks.SetBankNames({"Battle"});
  StepSequence steps;
  steps.AddStep("banks", [&](StepSequence& s) { banks.LoadAll(s); });
  steps.Start();
  // The doubled map_depot is loaded once. Start alone is enough here; the sequence needs no Update
  // for this step.
  EXPECT_EQ(engine.bankLoads(), (std::vector<std::string>{"Battle", "map_depot", "ambience_industrial"}));
  EXPECT_EQ(banks.GetLoadedBanks().size(), 3u);
  // ActiveBattle is global and its session refers to a row of the local tables, so it is cleared
  // before they go out of scope.
  ActiveBattle::Clear();
}

/// Two sound rows of an item: one named, one without a name.
class ItemSounds final : public IItemSoundSource {
 public:
  ItemSounds() {
    named.SetByName("event_name", config::CellValue(std::string("reload_click")));
  }
  // Returns pointers to its own members, valid as long as this object lives, and a null that the
  // caller has to skip. Each request is noted with its flag.
  std::vector<const config::ConfigRow80*> GetItemSoundRows(bool flag) const override {
    asked.push_back(flag);
    return {&named, &nameless, nullptr};
  }
  config::ConfigRow80 named, nameless;
  // Mutable because the const getter writes to it.
  mutable std::vector<bool> asked;
};

TEST_F(BattleAudioTest, ItemSoundsPostTheirNamedRowsOnTheObject) {
  ItemSounds item;
  EmitterRef e = engine::GameObject::Create("holder");
  BattleAudio::PostItemSounds(item, nullptr, true);
  EXPECT_TRUE(item.asked.empty()) << "no object: the holder is not asked";
  BattleAudio::PostItemSounds(item, e, true);
  EXPECT_EQ(item.asked, std::vector<bool>{true});
  auto posted = engine.posted();
  // Of the three rows returned, the nameless one and the null are passed over, which leaves one
  // post.
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].eventId, platform::SoundIdFromName("reload_click"));
  EXPECT_EQ(posted[0].emitterId, e->GetInstanceID());
  engine::Object::DestroyImmediate(e.get());
}

}  // namespace
}  // namespace kestrel::battle
