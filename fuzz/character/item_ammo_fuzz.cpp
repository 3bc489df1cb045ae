// Ammunition messages, shots, reloads, magazine sizes, mode bytes and loadout
// part lists with any values into the firearms of a live battle (the sample
// tables' rifle, launcher and two-mode firearm). Each step is a selector byte
// and its values. A shot keeps a finite magazine at zero or above and only
// shrinks it, a reload neither makes nor loses rounds, the two-mode firearm
// stays in mode 0 or 1, part lists fill only their kind's slot, and no step
// touches another item.
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzCharacterWorld.h"
#include "battle/session/ActiveBattle.h"
#include "battle/session/BattleSession.h"
#include "character/core/Character.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/Log.h"
#include "net/battle/messages/data.gen.h"

namespace {

using namespace kestrel;
using character::WeaponItem;
using fuzzing::Check;
using fuzzing::Read;

struct World {
  World() : live(1) {
    Log::SetLevel(0);
    config::ConfigTables::SetTableFolder(KESTREL_PACKED_TABLES_DIR);
    config::ConfigTables::LoadAllTables();
    battle::ActiveBattle::GetSession()->SetBattleModeRow(&mode);
  }
  character::testing::LiveCharacterBattle live;
  config::BattleModeRow mode;  // column 17 = 0: weapons are limited
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World& world = *new World();
  (void)world;
  battle::BattleSession& session = *battle::ActiveBattle::GetSession();
  session.ClearTimeline();
  session.GetClock().SetTime(1);
  session.GetTimeline().AdvanceTo(1);

  character::Character owner;
  WeaponItem rifle(10010, &owner);
  character::LauncherItem launcher(10020, &owner);
  character::LinkedWeaponItem linked(10050, &owner);
  WeaponItem* items[3] = {&rifle, &launcher, &linked};
  for (WeaponItem* item : items) {
    if (item->GetWeaponRow()) item->SetWeaponRow(item->GetWeaponRow());
  }
  float now = 1;

  const uint8_t* p = data;
  const uint8_t* end = data + size;
  while (p < end) {
    const uint8_t op = *p++;
    const size_t which = (op >> 4) % 3;
    WeaponItem& item = op % 6 == 3 ? launcher : *items[which];
    battle::AmmoRecord others[3];
    for (size_t i = 0; i < 3; ++i) others[i] = items[i]->GetStateBlock();
    const int32_t modeBefore = linked.GetMode();
    const battle::AmmoRecord before = item.GetStateBlock();
    bool shot = false;
    switch (op % 6) {
      case 0: {
        WeaponItem::AmmoMessage m;
        m.loaded = Read<uint32_t>(p, end);
        m.spare = Read<uint32_t>(p, end);
        m.chambered = Read<uint32_t>(p, end);
        m.mode = Read<uint8_t>(p, end);
        if (&item == &linked) {
          linked.ApplyMessage(m);
        } else {
          WeaponItem::ApplyAmmoMessage(item, m);
        }
        break;
      }
      case 1:
        item.ConsumeRound();
        shot = true;
        break;
      case 2:
        item.ReloadFull();
        break;
      case 3:
        launcher.SetLoadedCount(Read<int32_t>(p, end));
        break;
      case 4: {
        const uint8_t count = Read<uint8_t>(p, end) % 8;
        std::vector<net::BattleData22> entries(count);
        for (net::BattleData22& e : entries) {
          e.Field1.SetValue(Read<uint32_t>(p, end));
          if (Read<uint8_t>(p, end) & 1) {
            net::NetU32 own;
            own.SetValue(Read<uint32_t>(p, end));
            e.Field2 = own;
          }
        }
        item.SetUpParts(net::NetArray<net::BattleData22>(entries));
        if (auto* parts = item.GetParts()) {
          for (size_t slot = 0; slot < parts->size(); ++slot) {
            const character::WeaponPart* part = (*parts)[slot].get();
            Check(!part || (part->GetKindRow() && part->GetKindRow()->GetKind() == static_cast<int32_t>(slot) + 1));
          }
        }
        break;
      }
      default:
        now += static_cast<float>(Read<uint8_t>(p, end)) / 16.0f;
        session.GetClock().SetTime(now);
        session.GetTimeline().AdvanceTo(now);
        break;
    }
    session.GetTimeline().AdvanceTo(now);
    const battle::AmmoRecord after = item.GetStateBlock();
    if (shot && before.First >= 0) Check(after.First >= 0 && after.First <= before.First);
    if (shot) Check(after.Second == before.Second);
    if (op % 6 == 2 && before.First >= 0 && before.Second >= 0) {
      // A reload moves rounds from the spare into the magazine, none made or lost.
      Check(after.First >= 0 && after.Second >= 0);
      Check(int64_t{after.First} + after.Second == int64_t{before.First} + before.Second);
    }
    const int32_t mode = linked.GetMode();
    Check(mode == 0 || mode == 1);
    if (&item != &linked) Check(mode == modeBefore);
    for (size_t i = 0; i < 3; ++i) {
      if (items[i] != &item) Check(items[i]->GetStateBlock() == others[i]);
    }
  }
  // The submitted commands refer to this input's items.
  session.ClearTimeline();
  return 0;
}
