// The lobby server's match preparation messages decoded from arbitrary bytes
// into the preparation state and its views: step changes, slot moves, side
// records, character choices, loadout data and changes, roster data, the
// marked player and a new match. Input: records of (selector, length, bytes).
// Every view is redrawn after each message and the loadout cells are
// clicked. Nothing may crash, and every slot member must stay in the slot
// its entry names.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <vector>

#include "battle/match/CurrentMatchHolder.h"
#include "config/ConfigTables.h"
#include "core/BattleSessionInfo.h"
#include "engine/Debug.h"
#include "net/channels/PeriodicTimer.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "session/AssetProvider.h"
#include "support/AssetTableSource.h"
#include "support/ViewStage.h"
#include "ui/ViewManager.h"
#include "ui/selection/CharacterSelectView.h"
#include "ui/selection/prep/MatchPrepState.h"
#include "ui/selection/prep/PrepMessages.h"
#include "selection/PrepPrefabs.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;
using ui::ViewArgs;

// Aborts rather than asserting, so a broken rule stops the run in builds without assertions too.
void Check(bool ok) {
  if (!ok) std::abort();
}

// Gives null when the bytes break the tagged format, which callers take as nothing to send. Any
// other exception passes through and ends the run as a finding.
template <class M>
std::shared_ptr<M> Decode(std::span<uint8_t> bytes) {
  auto m = std::make_shared<M>();
  try {
    m->DecodeFrom(bytes);
    return m;
  } catch (const net::TaggedFormatError&) {
    return nullptr;
  }
}

// GetWorld builds this once and never frees it, so the timer service whose address
// ConnectionHolder gets stays valid. Match state carries over between inputs, so a failure may
// depend on earlier ones.
struct World {
  net::ManualTimerService timers;
  testing::ViewStage stage;
  std::shared_ptr<testing::AssetTableSource> assets = std::make_shared<testing::AssetTableSource>();
  engine::Ref<engine::GameObject> model = ui::testing::MapModel();
  ui::ViewManager& views = ui::ViewManager::GetInstance();

  World() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
    holder.SetTimerService(&timers);
    // Init hands back an enumerator, which is stepped to its end here before the session info is
    // used; a null one is skipped.
    for (engine::EnumeratorPtr e = holder.Init(); e && e->MoveNext();) {
    }
    // The same id as the first member in NewMatch, which makes that member the local player.
    holder.GetSessionInfo()->SetPlayerId(1);
    assets->assets[std::string(ui::SlotAssignView::kModelFolder) + "panels/solo_depot_a"] =
        engine::Ref<engine::Object>(model.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    stage.SetMaker([](const std::string& path) { return ui::testing::PrepPrefab(path.substr(path.rfind('/') + 1)); });
    Register<ui::MatchPrepView>();
    Register<ui::SlotAssignView>();
    Register<ui::CharacterSelectView>();
    Register<ui::LoadoutStepView>();
    Register<ui::MatchReadyView>();
    Register<ui::MatchRosterView>();
    Register<ui::SharedOpenerView>();
    Register<ui::ContentOnlyView>();
    // Comes last because it opens views, which need the tables, assets, prefab maker and
    // registrations set up above.
    NewMatch();
  }
  template <class T>
  void Register() {
    views.RegisterView<T>(T::kPrefabName);
  }
  /// Mode 1 on map 10, side 1: the local player 1 in the any-slot, players 2 and 3 in slots 0 and 1.
  void NewMatch() {
    // Closes what an earlier match left open, so that the preparation view is opened anew below.
    views.CloseAll(nullptr);
    net::Lobby1014Request m;
    m.SetField2(10);
    m.SetField3(1);
    auto side = std::make_shared<net::LobbyRecord105>();
    side->SetField1(1);
    std::vector<std::shared_ptr<net::LobbyRecord108>> members;
    for (auto [id, slot] : {std::pair{1, 255}, {2, 0}, {3, 1}}) {
      auto r = std::make_shared<net::LobbyRecord108>();
      r->SetField0(id);
      r->SetField3(slot);
      members.push_back(r);
    }
    side->SetField3(members);
    m.SetField5(side);
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    // The match is stored before the view opens, because Open passes an empty argument and so
    // carries no match itself.
    battle::CurrentObjectHolder::GetInstance().SetMatch(1, m);
    views.Open<ui::MatchPrepView>(0, std::any());
    // Every step shown once, so each view holds the state.
    for (int step : {1, 2, 4}) {
      auto change = std::make_shared<net::Lobby1016Request>();
      change->SetField0(1);
      change->SetField1(true);
      change->SetField2(step);
      views.SendToView<ui::MatchPrepView>({0, change});
    }
    views.SendToView<ui::MatchPrepView>({4, std::make_shared<net::Lobby1023Request>()});
  }
  ui::MatchPrepView* prep() const { return views.GetView<ui::MatchPrepView>(); }

  // Runs after each record, whether or not it decoded. The sends carry a message number and no
  // payload, so the views have to work from what they already hold.
  void Redraw() {
    views.SendToView<ui::SlotAssignView>({1});
    views.SendToView<ui::LoadoutStepView>({2});
    views.SendToView<ui::MatchReadyView>({5});
    views.SendToView<ui::MatchRosterView>({5});
    if (auto* loadout = views.GetView<ui::LoadoutStepView>()) {
      // Only visible cells are clicked, as a user could reach no others.
      for (const auto& cell : loadout->cells()->cells()) {
        if (cell->visible()) loadout->cells()->OnCellClicked(*cell);
      }
    }
    views.EarlyUpdate();
    views.LateUpdate();
    // Drops whatever the messages and clicks queued for sending, so it doesn't pile up from record
    // to record.
    net::NetSend::ClearPending();
  }

  // A move has to change both the entry that holds a member and the member's own slotIndex; this
  // catches one done without the other. With no view or no state there is nothing to compare.
  void CheckSlots() const {
    const ui::MatchPrepView* view = prep();
    if (!view || !view->state()) return;
    for (const auto& entry : view->state()->slots.entries) {
      for (const auto& member : entry->members) Check(member->slotIndex == entry->slotIndex);
    }
  }
};

World& GetWorld() {
  static auto* w = new World();
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  engine::Debug::SetLogEnabled(false);
  World& w = GetWorld();
  kestrel::testing::ForEachFuzzRecord(data, size, [&](uint8_t selector, std::span<uint8_t> bytes) {
    // The preparation view may be gone after an earlier record. Starting a new match brings it
    // back, and case 8 relies on prep() not being null.
    if (!w.prep()) w.NewMatch();
    // There are nine kinds of record, so selector 20 means case 2. Bytes that don't decode send
    // nothing, but the redraw and the slot check still follow.
    switch (selector % 9) {
      case 0:
        if (auto m = Decode<net::Lobby1016Request>(bytes)) {
          // Both views get the same shared message object, not a copy each.
          w.views.SendToView<ui::MatchPrepView>({0, m});
          w.views.SendToView<ui::MatchRosterView>({0, m});
        }
        break;
      case 1:
        if (auto m = Decode<net::Lobby1019Request>(bytes)) w.views.SendToView<ui::SlotAssignView>({0, m});
        break;
      case 2:
        if (auto m = Decode<net::LobbyRecord105>(bytes)) w.views.SendToView<ui::SlotAssignView>({2, m});
        break;
      case 3:
        if (auto m = Decode<net::Lobby1021Request>(bytes)) w.views.SendToView<ui::MatchPrepView>({2, m});
        break;
      case 4:
        if (auto m = Decode<net::Lobby1023Request>(bytes)) w.views.SendToView<ui::MatchPrepView>({4, m});
        break;
      case 5:
        if (auto m = Decode<net::Lobby1025Request>(bytes)) w.views.SendToView<ui::LoadoutStepView>({1, m});
        break;
      case 6:
        if (auto m = Decode<net::Lobby1044Request>(bytes)) w.views.SendToView<ui::MatchPrepView>({3, m});
        break;
      case 7:
        if (auto m = Decode<net::Lobby1072Request>(bytes)) {
          w.views.SendToView<ui::MatchPrepView>({5, m});
          // Sent after the preparation view has taken the message, so the ready view is asked to
          // redraw with the change already delivered.
          w.views.SendToView<ui::MatchReadyView>({5});
        }
        break;
      case 8:
        if (auto m = Decode<net::Lobby1014Request>(bytes)) {
          // The decoded match isn't stored in CurrentObjectHolder here; its state goes to the slot
          // view alone, for one redraw.
          auto state = ui::MatchPrepView::BuildState(*m, nullptr);
          w.views.SendToView<ui::SlotAssignView>({100, state});
          w.views.SendToView<ui::SlotAssignView>({1});
          // Hands the slot view the preparation view's own state again. Otherwise the temporary
          // one would be the last it was sent, and later slot messages could act on a state that
          // CheckSlots doesn't look at.
          w.views.SendToView<ui::SlotAssignView>({100, w.prep()->state()});
        }
        break;
    }
    w.Redraw();
    w.CheckSlots();
  });
  return 0;
}
