/*
 * Builds the surroundings the preparation views need and takes them down again for each test. The
 * constructor fills process-wide singletons (language texts, connection holder, asset provider,
 * view manager), and the destructor empties them in an order that lets the views close while their
 * services still exist. A test usually sets a match, opens views, clicks objects in them and
 * compares the requests that arrive at the loopback peer. The network part starts only when a test
 * calls Connect.
 */
#pragma once
// The match preparation as the client runs it: the sample tables, a current
// match with the local player, the views' prefabs from the sample data (made
// by name for the few views it has none of), the map
// model as an asset, and a loopback lobby peer that records the requests the
// views send.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PrepPrefabs.h"
#include "engine/ComponentRegistry.h"
#include "engine/ui/UiComponents.h"
#include "support/ViewById.h"
#include "ui/panels/PanelComponents.h"
#include "battle/match/CurrentMatchHolder.h"
#include "config/SampleTables.h"
#include "core/BattleSessionInfo.h"
#include "engine/ui/Selectable.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "peers/LobbyPeer.h"
#include "session/AssetProvider.h"
#include "settings/ConfigText.h"
#include "support/AssetTableSource.h"
#include "support/LogCapture.h"
#include "support/ViewStage.h"
#include "ui/LanguageManager.h"
#include "ui/PointerEventListener.h"
#include "ui/ViewManager.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/LoadoutPanels.h"
#include "ui/selection/prep/LoadoutStepView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/MatchPrepView.h"
#include "ui/selection/prep/MatchReadyView.h"
#include "ui/selection/prep/MatchRosterView.h"
#include "ui/selection/prep/OptionPicker.h"
#include "ui/selection/prep/RosterEntries.h"
#include "ui/selection/prep/SlotAssignView.h"

namespace kestrel::ui::testing {

/// The component types the sample prefabs name, registered as the program does.
inline void RegisterSampleComponents() {
  // The static local runs the registration once per process, however many prefabs are asked for.
  static const bool registered = [] {
    engine::RegisterUiComponents();
    RegisterPanelComponents();
    engine::ComponentRegistry::Register<CharacterPickPanel>("CharacterPickPanel");
    engine::ComponentRegistry::Register<CharacterSlot>("CharacterSlot");
    return true;
  }();
  (void)registered;
}

/// The views' prefabs: the sample data's where it has one, else made here.
inline Go ViewPrefab(const std::string& name) {
  // Has to come first: the sample prefabs name their component types, and these must be known when
  // the prefab is built.
  RegisterSampleComponents();
  if (Go sample = kestrel::testing::SampleViewPrefab(name)) return sample;
  return PrepPrefab(name);
}

class PrepTest : public ::testing::Test {
 protected:
  // The player the session belongs to; SetMatch uses the same id, so the match and the session
  // agree on who is local.
  static constexpr int kLocal = 7001;
  static constexpr int kOther = 7002;

  PrepTest() {
    LanguageManager& lm = LanguageManager::GetInstance();
    // The language manager outlives each test, so it starts from a clean state, is told to expect
    // one file, and then gets all its texts from the string below.
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "51401": "Any", "51402": "Pick a start", "51403": "Locked", "51404": "Choose",
            "51406": "Slots", "51505": "Character", "51609": "Loadout", "51704": "Ready", "51702": "Volunteer",
            "51703": "Withdraw", "51705": "Side one ready", "51706": "Side two ready", "51001": "Solo",
            "52010": "Depot", "53010": "Dock", "53030": "Vault", "11200": "Sight", "11201": "Muzzle",
            "11202": "Grip", "11203": "Stock", "11204": "No ", "54601": "Red dot", "54602": "Muzzle brake",
            "53601": "RD", "53605": "GR", "55001": "Rifle", "55003": "Pistol", "55004": "Shotgun", "41001": "Assault",
            "41004": "Close range", "58031": "Grenades", "57031": "Thrown", "58041": "Kit", "58042": "Pack",
            "51712": "Anywhere", "51503": "Attack", "51504": "Defend", "60001": "Rook", "60002": "Wren", "20001": "Not yet", "51605": "Damage", "51606": "Rate", "51607": "Magazine", "51608": "Range"}})"));
    lm.SelectInitialLanguage(1);
    settings::ConfigText::SetTextSource([](int id) { return LanguageManager::GetInstance().GetText(id); });
    // The manual timer service is set before Init, so that whatever the holder schedules there
    // uses the test's timers and not real time.
    holder().SetTimerService(&timers);
    // Init is a coroutine; the empty loop runs it to its end at once, without frames.
    for (engine::EnumeratorPtr e = holder().Init(); e && e->MoveNext();) {
    }
    holder().GetSessionInfo()->SetPlayerId(kLocal);
    // The key is the folder constant plus the model's path, which is how the slot view's request
    // for the map model finds the object held in `model`.
    assets->assets[std::string(SlotAssignView::kModelFolder) + "panels/solo_depot_a"] = engine::Ref<engine::Object>(model.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    // Every view id bound as the program binds them, then the two prefabs made here.
    kestrel::testing::UseShippedViews(stage);
    // The maker gets a path and keeps what follows the last slash, so "a/b/Name" becomes "Name".
    // Without a slash, rfind gives npos, and adding 1 wraps to 0, which keeps the whole string.
    stage.SetMaker([](const std::string& path) { return ViewPrefab(path.substr(path.rfind('/') + 1)); });
    Register<MatchPrepView>();
    Register<SlotAssignView>();
    Register<CharacterSelectView>();
    Register<LoadoutStepView>();
    Register<MatchReadyView>();
    Register<MatchRosterView>();
    Register<SharedOpenerView>();
    Register<ContentOnlyView>();
  }
  ~PrepTest() override {
    // The views close first, while texts, assets and the connection they may use are still there.
    views.CloseAll(nullptr);
    battle::CurrentObjectHolder::GetInstance().Reset();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    LanguageManager::GetInstance().Reset();
    settings::ConfigText::SetTextSource(nullptr);
    // Only a test that called Connect has a lobby to take down. Pending messages are dropped
    // first, so none is carried over to the next test.
    if (connected_) {
      net::NetSend::ClearPending();
      net::NetSend::SetSignedInSource(nullptr);
      net::LobbyConnectionManager::GetInstance().Release();
      peer.Stop();
    }
    // The holder is released before its timer service is taken away, so it can still reach its
    // timers while it shuts down.
    holder().Release();
    holder().SetTimerService(nullptr);
    engine::Object::DestroyImmediate(model.get());
  }
  template <class T>
  void Register() {
    // The view manager is a singleton that keeps its types between tests, and UseShippedViews may
    // have bound some of them, so a type already known is skipped.
    if (!views.IsViewType(typeid(T))) views.RegisterView<T>(T::kPrefabName);
  }
  static net::ConnectionHolder& holder() { return net::ConnectionHolder::GetInstance(); }

  /// The lobby connection to the peer, signed in.
  void Connect() {
    using namespace std::chrono_literals;
    net::LobbyConnectionManager& lobby = net::LobbyConnectionManager::GetInstance();
    lobby.Init();
    net::NetSend::SetSignedInSource([] { return true; });
    const int port = peer.Start();
    // Set before anything below can fail, so that the destructor also cleans up after a failed
    // connection.
    connected_ = true;
    lobby.Connect("127.0.0.1", port);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!lobby.IsConnected() && std::chrono::steady_clock::now() < deadline) {
      lobby.Update();
      std::this_thread::sleep_for(1ms);
    }
    // A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
    // failure.
    ASSERT_TRUE(lobby.IsConnected());
    ASSERT_TRUE(peer.WaitForAccepts(1));
    peer.SetAnswerKeepAlive(false);
  }
  /// Flushes what the views queued and waits until the peer holds `count` requests (keep-alives aside).
  std::vector<peers::LobbyPeer::Request> Sent(size_t count) {
    using namespace std::chrono_literals;
    net::NetSend::FlushPendingMessages();
    std::vector<peers::LobbyPeer::Request> sent;
    // With a count, the wait ends as soon as enough requests are there, or after 10 seconds. With
    // 0 it always lasts the full 200 ms, so that an unwanted request has time to show up.
    const auto deadline = std::chrono::steady_clock::now() + (count ? 10s : 200ms);
    do {
      net::LobbyConnectionManager::GetInstance().Update();
      // The peer's list is read from its start each round, so without the clear every request
      // would be counted again.
      sent.clear();
      for (auto& r : peer.Requests()) {
        if (r.tag != net::LobbyConnectionManager::KeepAliveTag) sent.push_back(r);
      }
      if (count && sent.size() >= count) break;
      std::this_thread::sleep_for(1ms);
    } while (std::chrono::steady_clock::now() < deadline);
    // After a timeout this can hold fewer than `count` requests, so callers must check the size
    // before indexing.
    return sent;
  }
  static std::vector<int> Tags(const std::vector<peers::LobbyPeer::Request>& sent) {
    std::vector<int> tags;
    for (const auto& r : sent) tags.push_back(r.tag);
    return tags;
  }
  template <class T>
  static const T& Body(const peers::LobbyPeer::Request& r) {
    // A body of another type throws std::bad_cast, which fails the test. The reference points into
    // the request, which has to stay alive while it is used.
    return dynamic_cast<const T&>(*r.body);
  }

  /// The current match: mode, map, the first side's kind and its members (player id, slot).
  void SetMatch(int mode, int map, int sideKind, std::vector<std::pair<int, int>> members) {
    net::Lobby1014Request m;
    m.SetField2(map);
    m.SetField3(mode);
    auto side = std::make_shared<net::LobbyRecord105>();
    side->SetField1(sideKind);
    std::vector<std::shared_ptr<net::LobbyRecord108>> records;
    for (auto [id, slot] : members) {
      auto r = std::make_shared<net::LobbyRecord108>();
      r->SetField0(id);
      r->SetField2("player" + std::to_string(id));
      r->SetField3(slot);
      records.push_back(r);
    }
    side->SetField3(records);
    m.SetField5(side);
    // The second side is an empty record and not null, so it has no members but can still be read.
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    battle::CurrentObjectHolder::GetInstance().SetMatch(kLocal, m);
  }

  static void Click(const Go& go) {
    // Calls the listener directly, with no hit test or event system, so the object needs a
    // PointerEventListener.
    engine::PointerEventData data;
    go->GetComponent<PointerEventListener>()->OnPointerClick(data);
  }
  static Go Child(BaseView* view, const std::string& path) {
    auto t = view->gameObject()->transform()->Find(path);
    // A path that is not found gives an empty reference, so a test can also check that a child is
    // absent.
    return t ? t->gameObject() : Go();
  }

  // Members are built in this order before the constructor body runs and destroyed in reverse
  // after the destructor body, so the tables are there first and go last.
  config::testing::ScopedSampleTables tables;
  net::ManualTimerService timers;
  ViewManager& views = ViewManager::GetInstance();
  kestrel::testing::ViewStage stage;
  std::shared_ptr<kestrel::testing::AssetTableSource> assets = std::make_shared<kestrel::testing::AssetTableSource>();
  Go model = MapModel();
  peers::LobbyPeer peer;
  bool connected_ = false;
};

}  // namespace kestrel::ui::testing
