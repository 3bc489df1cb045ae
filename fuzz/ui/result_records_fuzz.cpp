// The match result's pages fed arbitrary lobby records: the result itself,
// the rank, experience and bonus roll records, decoded from bytes, and the
// battle result panel fed a decoded result record and a settlement list made
// from bytes. Input: records of (selector, length, bytes). After each record
// the experience page (with its rank move) and the roll page load what is
// held, are shown, run to their end on a manual clock, shown again and
// cleared, and the battle result panel shows the outcome, scores and reward
// lines, and the battle end view's side group marks the winning side. Nothing
// may crash, every page must come to its end, at most four reward lines show
// and exactly one side is marked.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "config/ConfigTables.h"
#include "engine/Clock.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "net/lobby/lobby.gen.h"
#include "session/AppHooks.h"
#include "session/ValueHolders.h"
#include "ui/LocalizedText.h"
#include "ui/battle/BuffOverlay.h"
#include "ui/result/BattleResultView.h"
#include "ui/result/ChanceRollGauge.h"
#include "ui/result/ExperienceSection.h"
#include "ui/result/RankChangeWidget.h"
#include "util/TeamRegistry.h"
#include "support/FuzzBytes.h"

namespace {

using namespace kestrel;
using Go = engine::Ref<engine::GameObject>;

void Check(bool ok) {
  if (!ok) std::abort();
}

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

Go Child(const Go& parent, const char* path) {
  Go go = engine::GameObject::Create(path);
  go->transform()->SetParent(parent->transform(), false);
  engine::RectTransform::Of(go);
  return go;
}

struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  util::TeamRegistry teams;
  std::shared_ptr<const net::LobbyRecord115> rank;
  std::shared_ptr<const net::LobbyRecord107> roll;
  std::shared_ptr<const net::LobbyRecord111> record;
  Go page;
  Go gauge;
  Go panel;
  Go sideGroup;
  engine::Ref<ui::SideSwitch> sides;

  World() {
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    session::AppHooks::MatchFlowHooks hooks;
    hooks.teamRegistry = [this] { return &teams; };
    session::AppHooks::SetMatchFlowHooks(hooks);
    page = engine::GameObject::Create("Experience");
    Child(page, ui::ExperienceSection::kLevelUpPath);
    for (const char* text : {ui::ExperienceSection::kLevelPath, ui::ExperienceSection::kProgressPath,
                             ui::ExperienceSection::kGainPath}) {
      Child(page, text)->AddComponent<engine::Text>();
    }
    Child(page, ui::ExperienceSection::kBarPath)->AddComponent<engine::Slider>();
    Go rankRoot = Child(page, ui::ExperienceSection::kRankPath);
    Go tier = Child(rankRoot, "Tier");
    Child(tier, "Badge");
    Child(tier, "Delta")->AddComponent<engine::Text>();
    Go points = Child(rankRoot, "Points");
    Child(points, "Bar")->AddComponent<engine::Slider>();
    Child(points, "Fill");
    Go unranked = Child(rankRoot, "Unranked");
    for (const char* list : {"Wins", "Losses"}) {
      Go marks = Child(unranked, list);
      for (const char* mark : {"0", "1", "2", "3", "4"}) Child(marks, mark);
    }
    gauge = engine::GameObject::Create("Gauge");
    Go r = Child(gauge, ui::ChanceRollGauge::kRollPath);
    Child(gauge, ui::ChanceRollGauge::kWinPath);
    Child(r, "Chance")->AddComponent<engine::Text>();
    Child(r, "BaseBar");
    Child(r, "TotalBar");
    Child(r, "Needle")->AddComponent<engine::Slider>();
    page->SetActive(false);
    gauge->SetActive(false);
    sideGroup = engine::GameObject::Create("Side");
    sides = sideGroup->AddComponent<ui::SideSwitch>();
    sides->first = Child(sideGroup, "First");
    sides->second = Child(sideGroup, "Second");
    using P = ui::ResultPanel;
    panel = engine::GameObject::Create("Result");
    engine::RectTransform::Of(panel);
    for (const char* p : {P::kSide1Path, P::kExtraPath, P::kDefeatPath, P::kSide2Path, P::kVictoryPath}) Child(panel, p);
    for (const char* p : {P::kOutcomePath, P::kScoreAPath, P::kScoreBPath}) Child(panel, p)->AddComponent<engine::Text>();
    Go mode = Child(panel, P::kModePath);
    mode->AddComponent<engine::Text>();
    mode->AddComponent<ui::LocalizedText>();
    Go rewards = Child(panel, "Rewards");
    for (int i = 0; i < P::kRewardLines; ++i) {
      const std::string name = "Line" + std::to_string(i);
      Go line = Child(rewards, name.c_str());
      Child(line, P::kRewardNamePath)->AddComponent<engine::Text>();
      Child(line, P::kRewardValuePath)->AddComponent<engine::Text>();
    }
  }

  /// The battle result panel's steps over what is held; at most four lines show.
  void ShowBattleResult() {
    ui::ResultPanel result;
    Check(result.Bind(panel->transform()));
    for (int i = 0; i < ui::ResultPanel::kRewardLines; ++i) {
      panel->transform()->Find("Rewards/Line" + std::to_string(i))->gameObject()->SetActive(false);
    }
    result.ShowModeName();
    result.ShowOutcome(record.get());
    result.ShowSide();
    result.ShowScores(record.get());
    result.ShowRewards();
    const auto* list = teams.GetSettlements();
    int shown = 0;
    for (int i = 0; i < ui::ResultPanel::kRewardLines; ++i) {
      shown += panel->transform()->Find("Rewards/Line" + std::to_string(i))->gameObject()->activeSelf() ? 1 : 0;
    }
    Check(shown <= ui::ResultPanel::kRewardLines && (list || shown == 0));
    // The battle end view's side group: exactly one side's mark for any record.
    if (record) {
      sides->Apply(*record);
      Check(sides->first->activeSelf() != sides->second->activeSelf());
    }
  }

  void Frame() {
    clock->AdvanceSeconds(0.25);
    player.Tick();
  }

  /// Both pages from what is held, to their end, twice.
  void Play() {
    ui::ExperienceSection section;
    section.Bind(page->transform());
    int finished = 0;
    section.AddFinishedListener(Callback<>([&finished] { ++finished; }));
    section.LoadData();
    if (rank) section.SetRankData(rank);
    section.SetShown(true);
    for (int i = 0; i < 60 && section.stage() != ui::ExperienceSection::kDone; ++i) {
      Frame();
      section.Update();
      // A reward popup never opens here (no script entry); the section goes on by itself.
    }
    Check(section.stage() == ui::ExperienceSection::kDone);
    section.SetShown(false);
    section.SetShown(true);
    Check(finished >= 1);
    section.Clear();

    ui::ChanceRollGauge roller;
    roller.Bind(gauge->transform());
    roller.SetData(roll, roll && roll->GetField0() % 2 == 0);
    roller.SetShown(true);
    for (int i = 0; i < 60 && roller.state() != ui::ChanceRollGauge::kDone; ++i) {
      Frame();
      roller.Update();
    }
    Check(roller.state() == ui::ChanceRollGauge::kDone);
    Check(roller.landing() >= 0.0f && roller.landing() < 1.0f);
    roller.SetShown(false);
    roller.SetShown(true);
    roller.Unbind();
    gauge->SetActive(false);
  }
};

World& GetWorld() {
  static auto* w = new World();
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  engine::Debug::SetLogEnabled(false);
  World& w = GetWorld();
  kestrel::testing::ForEachFuzzRecord(data, size, [&](uint8_t selector, std::span<uint8_t> bytes) {
    switch (selector % 6) {
      case 0:
        if (auto m = Decode<net::Lobby1032Request>(bytes)) {
          session::HeldLobbyMessage::GetInstance().SetMessage(m);
          w.rank = m->GetField1();
          w.roll = m->GetField2();
          w.record = m->GetField0();
        }
        break;
      case 1: w.rank = Decode<net::LobbyRecord115>(bytes); break;
      case 2: w.teams.SetExperienceRecord(Decode<net::LobbyRecord113>(bytes)); break;
      case 3: w.roll = Decode<net::LobbyRecord107>(bytes); break;
      case 4: w.record = Decode<net::LobbyRecord111>(bytes); break;
      case 5: {
        // A settlement list: per entry a table-64 id byte and an eight-byte value.
        std::vector<util::SettlementEntry> list;
        for (size_t i = 0; i + 9 <= bytes.size(); i += 9) {
          int64_t value = 0;
          for (int b = 0; b < 8; ++b) value = static_cast<int64_t>(static_cast<uint64_t>(value) << 8 | bytes[i + 1 + b]);
          list.push_back({static_cast<int32_t>(bytes[i] % 8), value});
        }
        w.teams.SetSettlements(std::move(list));
        break;
      }
    }
    w.Play();
    w.ShowBattleResult();
  });
  return 0;
}
