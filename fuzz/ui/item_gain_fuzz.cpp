// Item reports of any ids and counts into the item gain feed, with feed
// frames of any length and the feed switched off and
// cleared between them. The feed must keep at most four live entries after
// a frame and never lose a row object (live plus pooled rows equal the
// rows it made).
#include <cstdint>
#include <memory>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/presentation_tables.gen.h"
#include "engine/Clock.h"
#include "engine/Player.h"
#include "engine/ui/Graphic.h"
#include "support/FuzzBytes.h"
#include "support/HudBattle.h"
#include "ui/battle/ItemGainFeed.h"

namespace {

using namespace kestrel;

struct World {
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
  std::unique_ptr<ui::ItemGainFeed> feed;

  World() {
    auto source = std::make_shared<testing::AssetTableSource>();
    for (const char* name : {"RowA", "RowB"}) {
      auto row = testing::HudChild(nullptr, name);
      testing::HudChild(row, ui::ItemGainFeed::kNamePath)->AddComponent<engine::Text>();
      testing::HudChild(row, ui::ItemGainFeed::kCountPath)->AddComponent<engine::Text>();
      source->assets[std::string(ui::ItemGainFeed::kPrefabPrefix) + name] = engine::Ref<engine::Object>(row.get());
    }
    session::AssetProvider::GetInstance().SetSource(source);
    // Ids 0 to 15: even ones are main items; the rows alternate two prefabs. 16 and up have no row.
    std::vector<config::ConfigRow64> rows;
    for (int id = 0; id < 16; ++id) {
      config::ConfigRow64 r;
      r.SetId(id);
      r.SetColumn8(id % 2);
      r.SetPrefabName(id % 4 < 2 ? "RowA" : "RowB");
      rows.push_back(r);
    }
    auto table = std::make_shared<config::ConfigTable64>();
    table->SetRows(rows);
    config::ConfigTables::SetConfigTable64(table);
    auto root = testing::HudChild(nullptr, "Feed");
    feed = std::make_unique<ui::ItemGainFeed>(engine::RectTransform::Of(root),
                                              testing::HudChild(root, "Total")->AddComponent<engine::Text>());
    ui::ItemGainFeed::SetInstance(feed.get());
  }
};

World& GetWorld() {
  static auto* w = new World();
  return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  World& w = GetWorld();
  ui::ItemGainFeed& feed = *w.feed;
  testing::ForEachFuzzRecord(data, size, [&](uint8_t selector, std::span<uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    const uint8_t* end = p + bytes.size();
    switch (selector % 4) {
      case 0: {
        std::vector<config::ScoreRecord> items;
        while (p < end) {
          const uint8_t id = testing::FuzzRead<uint8_t>(p, end);
          items.push_back({id % 20, testing::FuzzRead<int32_t>(p, end)});
        }
        ui::ItemGainFeed::OnItemsMessage(items);
        break;
      }
      case 1: {
        const float dt = static_cast<float>(testing::FuzzRead<uint8_t>(p, end)) / 20.0f;
        w.clock->AdvanceSeconds(dt);
        w.player.Tick();
        feed.Update(dt);
        testing::FuzzCheck(feed.entries().size() < ui::StackedRowFeed::kMaxLiveEntries + 1);
        break;
      }
      case 2:
        ui::ItemGainFeed::SetEnabledStatic(testing::FuzzRead<uint8_t>(p, end) % 2 == 0);
        break;
      default:
        ui::ItemGainFeed::ClearInstance();
        break;
    }
    size_t live = 0;
    for (const ui::FeedEntry* e : feed.entries()) {
      live += e->rows().size();
      testing::FuzzCheck(!e->rows().empty() && !e->released());
    }
    testing::FuzzCheck(live + feed.pooledRows("RowA") + feed.pooledRows("RowB") == feed.createdRows());
  });
  return 0;
}
