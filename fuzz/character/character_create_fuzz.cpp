// Spawn records into characters. The first byte picks how the rest is read:
// decoded as the joined-players message (its records, no entries), or taken
// as compact player descriptions (character config, both loadouts, an entry
// list of known, unknown, zero and odd-kind ids) over small tables. Creation
// must never crash; a made character has 5 + entries + extra ids component
// slots, a selected item, distinct item slots, and after Destroy no items,
// components or view.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "battle/session/CharacterSpawnInfo.h"
#include "character/SmallCharacterTables.h"
#include "character/core/Character.h"
#include "character/core/ItemClasses.h"
#include "character/core/ItemKinds.h"
#include "core/Log.h"
#include "engine/Player.h"
#include "net/battle/messages/messages_world.gen.h"
#include "presentation/CharacterViews.h"

namespace {

using namespace kestrel;
using battle::PlayerBattleRecord;

void Check(bool ok) {
  if (!ok) std::abort();
}

void Setup() {
  static const bool done = [] {
    character::testing::InstallSmallCharacterTables();
    character::RegisterItemKinds();
    presentation::InstallCharacterViews();
    session::AssetProvider::GetInstance().SetSource(std::make_shared<character::testing::DescriptorAssets>());
    return true;
  }();
  (void)done;
}

void Make(const PlayerBattleRecord& record, std::vector<int32_t> entries) {
  auto spawn = battle::CharacterSpawnInfo::Create(record, entries);
  if (!spawn) return;
  auto c = character::Character::Create(*spawn, record.Field3.Value() % 2 == 0);
  if (!c) return;
  const size_t extra = spawn->GetCharacterRow()->GetColumn28().size();
  Check(c->GetComponentCount() == 5 + entries.size() + extra);
  Check(c->GetSelectedEquipment() != nullptr);
  std::vector<uint16_t> slots;
  for (const auto& [slot, item] : c->GetItems()) slots.push_back(slot);
  std::sort(slots.begin(), slots.end());
  Check(std::adjacent_find(slots.begin(), slots.end()) == slots.end());
  c->SetRequestedLeanSide(1 + record.Field3.Value() % 4);
  c->UpdateLean(0.05f);
  c->Destroy();
  Check(c->ItemCount() == 0 && c->GetView() == nullptr && c->GetFixedComponent(0) == nullptr);
}

int32_t Pick(uint8_t b, std::initializer_list<int32_t> ids) { return ids.begin()[b % ids.size()]; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Kept to the end: the views it holds outlive the pools their teardown would return to.
  static engine::Player& player = *new engine::Player;
  (void)player;
  Log::SetLevel(0);
  Setup();
  const std::vector<uint8_t> bytes(data + 1, data + size);
  if (data[0] % 2 == 0) {
    net::BattleMessage1015 joined;
    net::DirectReader reader(bytes);
    if (!joined.ReadDirect(reader)) return 0;
    for (const PlayerBattleRecord& r : joined.Data.Field1.Items()) Make(r, {});
    return 0;
  }
  for (size_t i = 0; i + 4 <= bytes.size(); ) {
    PlayerBattleRecord r;
    r.Field3.SetValue(bytes[i]);
    r.Field8.SetValue(bytes[i + 1] % 4);  // 0 and 3 have no row, 2 no speed row
    r.Field10.Field1.SetValue(Pick(bytes[i + 2], {1001, 1002, 1003, 1006, 999}));
    r.Field11.Field1.SetValue(Pick(bytes[i + 2] >> 4, {1002, 1001, 1021, 999}));
    const size_t count = std::min<size_t>(bytes[i + 3] % 8, bytes.size() - i - 4);
    std::vector<int32_t> entries;
    for (size_t k = 0; k < count; ++k) entries.push_back(Pick(bytes[i + 4 + k], {0, 31, 41, 501, 61, 9999, 77}));
    Make(r, entries);
    i += 4 + count;
  }
  return 0;
}
