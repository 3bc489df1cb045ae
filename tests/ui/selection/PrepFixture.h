#pragma once
// The match preparation as the client runs it: the sample tables, a current
// match with the local player, the views' prefabs made by name, the map
// model as an asset, and a loopback lobby peer that records the requests the
// views send.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "PrepChildren.h"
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

using Go = engine::Ref<engine::GameObject>;

template <class T>
inline engine::Ref<T> With(const Go& parent, const char* name) {
  return Under(parent, name)->AddComponent<T>();
}

/// A toggle's children (graphic, selected mark, lock, open, selection, label).
inline Go Toggle(const Go& parent, const std::string& name) {
  Go t = Under(parent, name.c_str());
  With<engine::Image>(t, ToggleWidget::kGraphicPath);
  Under(t, ToggleWidget::kSelectedPath);
  for (const char* image : {LockableToggle::kLockPath, LockableToggle::kOpenPath, LockableToggle::kSelectionPath}) {
    With<engine::Image>(t, image);
  }
  With<engine::Text>(t, LockableToggle::kLabelPath);
  Go tab = Under(t, "Tab");
  With<engine::Text>(tab, "Label");
  With<engine::Image>(tab, "Icon");
  Under(tab, "Marker");
  return t;
}

/// A slot cell of the map model: images, names and five portrait holders of 40 by 50.
inline Go SlotCell(const Go& parent, const std::string& name) {
  Go c = Under(parent, name.c_str());
  for (const char* image : {SlotGridCell::kImageAPath, SlotGridCell::kImageBPath, SlotGridCell::kImageCPath,
                            SlotGridCell::kImageDPath}) {
    With<engine::Image>(c, image);
  }
  With<engine::Text>(c, SlotGridCell::kNamePath);
  With<engine::Text>(c, SlotGridCell::kSecondNamePath);
  Go members = Under(c, SlotGridCell::kMembersPath);
  for (int i = 0; i < 5; ++i) {
    Go icon = Under(members, std::to_string(i).c_str());
    engine::RectTransform::Of(icon)->SetSizeDelta({40, 50});
    icon->AddComponent<engine::Image>();
  }
  return c;
}

/// An option entry of the picker or a slot strip.
inline Go OptionEntry(const Go& parent, const std::string& name) {
  Go e = Under(parent, name.c_str());
  With<engine::Text>(e, OptionItem::kNamePath);
  for (const char* child : {OptionItem::kMarkedPath, OptionItem::kSelectionPath, OptionItem::kSecondMarkedPath}) {
    Under(e, child);
  }
  With<engine::Image>(e, OptionItem::kIconPath);
  return e;
}

inline Go Options(const Go& parent, const char* name, int count) {
  Go items = Under(parent, name);
  for (int i = 0; i < count; ++i) OptionEntry(items, std::to_string(i));
  return items;
}

inline Go RosterList(const Go& parent, const char* name) {
  Go list = Under(parent, name);
  for (int i = 0; i < 5; ++i) {
    Go e = Under(list, std::to_string(i).c_str());
    With<engine::Text>(e, RosterEntry::kNamePath);
    With<engine::Image>(e, RosterEntry::kPortraitPath);
    With<engine::Text>(e, RosterEntry::kProgressPath);
    Under(e, RosterEntry::kDonePath);
    Under(e, RosterEntry::kMarkPath);
  }
  return list;
}

inline Go PrepPrefab(const std::string& name) {
  Go root = Under(nullptr, name.c_str());
  if (name == MatchPrepView::kPrefabName) {
    Go content = Under(root, "Content");
    Go tabs = Under(content, "Tabs");
    for (const char* tab : MatchPrepView::kTabPaths) Toggle(tabs, tab);
    With<engine::Button>(content, "ModeButton");
    With<engine::Text>(content, "MapName");
    With<engine::Text>(content, "ModeName");
    With<engine::Button>(root, "NextButton");
    With<engine::Text>(root, "Title");
  } else if (name == SlotAssignView::kPrefabName) {
    Go markers = Under(root, SlotAssignView::kMarkersPath);
    for (int i = 0; i < 5; ++i) Toggle(markers, SlotAssignView::kMarkerPrefix + std::to_string(i));
    With<engine::Image>(root, SlotAssignView::kMapImagePath);
    With<engine::Text>(root, SlotAssignView::kTitlePath);
    Under(root, SlotAssignView::kContentPath);
  } else if (name == LoadoutStepView::kPrefabName) {
    With<engine::Image>(root, LoadoutStepView::kPortraitPath);
    Go picker = Under(root, LoadoutStepView::kPickerPath);
    Go content = Under(picker, "Content");
    With<engine::Text>(content, "KindTitle");
    With<engine::Text>(content, "SelectedName");
    Options(content, "Items", 4);
    Under(content, "Confirm");
    Under(content, "Close");
    Go detail = Under(root, LoadoutStepView::kDetailPath);
    With<engine::Text>(detail, LoadoutDetailPanel::kNamePath);
    With<engine::Image>(detail, LoadoutDetailPanel::kIconPath);
    With<engine::Text>(detail, LoadoutDetailPanel::kClassPath);
    Under(detail, LoadoutDetailPanel::kEmptySlotsPath);
    Under(detail, LoadoutDetailPanel::kHeaderPath);
    Go stats = Under(detail, "Stats");
    for (int i = 0; i < 4; ++i) {
      With<engine::Text>(stats, ("Label" + std::to_string(i)).c_str());
      Go bar = Under(stats, ("Bar" + std::to_string(i)).c_str());
      auto rect = engine::RectTransform::Of(bar);
      rect->SetSizeDelta({200, 20});
      rect->SetAnchoredPosition({10, 100 - 30.0f * static_cast<float>(i)});
      With<engine::Text>(bar, "Value");
      With<engine::Image>(bar, "Fill");
    }
    Go slots = Under(root, LoadoutStepView::kDetailSlotsPath);
    Options(slots, LoadoutDetailPanel::kSlotsPath, 4);
    Go cells = Under(root, LoadoutStepView::kCellsPath);
    for (const char* group : LoadoutCellPanel::kGroupPaths) {
      Go g = Under(cells, group);
      for (int i = 0; i < 3; ++i) {
        Go cell = Under(g, std::to_string(i).c_str());
        With<engine::Text>(cell, LoadoutCell::kNamePath);
        With<engine::Image>(cell, LoadoutCell::kIconPath);
        Under(cell, LoadoutCell::kEquippedPath);
        Under(cell, LoadoutCell::kSelectionPath);
        cell->AddComponent<engine::CanvasGroup>();
        if (std::string(group) == "Type1") Options(Under(cell, LoadoutCell::kStripPath), CellOptionStrip::kItemsPath, 4);
      }
    }
    Under(cells, LoadoutCellPanel::kType4HeaderPath);
    Under(cells, LoadoutCellPanel::kType3HeaderPath);
  } else if (name == MatchReadyView::kPrefabName) {
    Go roster = Under(root, MatchReadyView::kRosterPath);
    RosterList(roster, ReadyRosterPanel::kMembersPath);
    Under(roster, ReadyRosterPanel::kDetailPath);
    Go button = Under(root, MatchReadyView::kButtonPath);
    button->AddComponent<engine::Button>();
    With<engine::Text>(button, "Label");
  } else if (name == MatchRosterView::kPrefabName) {
    RosterList(root, MatchRosterPresenter::kEntriesPath);
    With<engine::Text>(root, MatchRosterPresenter::kCountdownPath);
    Under(root, MatchRosterView::kButtonPath);
  }
  return root;
}

/// The map model of mode 1 on map 10: three cells and their highlights.
inline Go MapModel(int cells = 3) {
  Go model = Under(nullptr, "solo_depot_a");
  for (int i = 0; i < cells; ++i) SlotCell(model, std::to_string(i));
  Go highlights = Under(model, SlotGrid::kHighlightPath);
  for (int i = 0; i < cells; ++i) Under(highlights, std::to_string(i).c_str());
  return model;
}

class PrepTest : public ::testing::Test {
 protected:
  static constexpr int kLocal = 7001;
  static constexpr int kOther = 7002;

  PrepTest() {
    LanguageManager& lm = LanguageManager::GetInstance();
    lm.Reset();
    lm.SetExpectedFileCount(1);
    EXPECT_TRUE(lm.ParseLanguageFile(
        R"({"texts": {"1": "English", "51401": "Any", "51402": "Pick a start", "51403": "Locked", "51404": "Choose",
            "51406": "Slots", "51505": "Character", "51609": "Loadout", "51704": "Ready", "51702": "Volunteer",
            "51703": "Withdraw", "51705": "Side one ready", "51706": "Side two ready", "51001": "Solo",
            "52010": "Depot", "53010": "Dock", "53030": "Vault", "11200": "Sight", "11201": "Muzzle",
            "11202": "Grip", "11203": "Stock", "11204": "No ", "54601": "Red dot", "54602": "Muzzle brake",
            "53601": "RD", "55001": "Rifle", "55003": "Pistol", "55004": "Shotgun", "41001": "Assault",
            "41004": "Close range", "58031": "Grenades", "57031": "Thrown", "58041": "Kit", "58042": "Pack",
            "51605": "Damage", "51606": "Rate", "51607": "Magazine", "51608": "Range"}})"));
    lm.SelectInitialLanguage(1);
    settings::ConfigText::SetTextSource([](int id) { return LanguageManager::GetInstance().GetText(id); });
    holder().SetTimerService(&timers);
    for (engine::EnumeratorPtr e = holder().Init(); e && e->MoveNext();) {
    }
    holder().GetSessionInfo()->SetPlayerId(kLocal);
    assets->assets[std::string(SlotAssignView::kModelFolder) + "panels/solo_depot_a"] = engine::Ref<engine::Object>(model.get());
    session::AssetProvider::GetInstance().SetSource(assets);
    stage.SetMaker([](const std::string& path) { return PrepPrefab(path.substr(path.rfind('/') + 1)); });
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
    views.CloseAll(nullptr);
    battle::CurrentObjectHolder::GetInstance().Reset();
    session::AssetProvider::GetInstance().SetSource(nullptr);
    LanguageManager::GetInstance().Reset();
    settings::ConfigText::SetTextSource(nullptr);
    if (connected_) {
      net::NetSend::ClearPending();
      net::NetSend::SetSignedInSource(nullptr);
      net::LobbyConnectionManager::GetInstance().Release();
      peer.Stop();
    }
    holder().Release();
    holder().SetTimerService(nullptr);
    engine::Object::DestroyImmediate(model.get());
  }
  template <class T>
  void Register() {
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
    connected_ = true;
    lobby.Connect("127.0.0.1", port);
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!lobby.IsConnected() && std::chrono::steady_clock::now() < deadline) {
      lobby.Update();
      std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(lobby.IsConnected());
    ASSERT_TRUE(peer.WaitForAccepts(1));
    peer.SetAnswerKeepAlive(false);
  }
  /// Flushes what the views queued and waits until the peer holds `count` requests (keep-alives aside).
  std::vector<peers::LobbyPeer::Request> Sent(size_t count) {
    using namespace std::chrono_literals;
    net::NetSend::FlushPendingMessages();
    std::vector<peers::LobbyPeer::Request> sent;
    const auto deadline = std::chrono::steady_clock::now() + (count ? 10s : 200ms);
    do {
      net::LobbyConnectionManager::GetInstance().Update();
      sent.clear();
      for (auto& r : peer.Requests()) {
        if (r.tag != net::LobbyConnectionManager::KeepAliveTag) sent.push_back(r);
      }
      if (count && sent.size() >= count) break;
      std::this_thread::sleep_for(1ms);
    } while (std::chrono::steady_clock::now() < deadline);
    return sent;
  }
  static std::vector<int> Tags(const std::vector<peers::LobbyPeer::Request>& sent) {
    std::vector<int> tags;
    for (const auto& r : sent) tags.push_back(r.tag);
    return tags;
  }
  template <class T>
  static const T& Body(const peers::LobbyPeer::Request& r) {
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
    m.SetField6(std::make_shared<net::LobbyRecord105>());
    battle::CurrentObjectHolder::GetInstance().SetMatch(kLocal, m);
  }

  static void Click(const Go& go) {
    engine::PointerEventData data;
    go->GetComponent<PointerEventListener>()->OnPointerClick(data);
  }
  static Go Child(BaseView* view, const std::string& path) {
    auto t = view->gameObject()->transform()->Find(path);
    return t ? t->gameObject() : Go();
  }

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
