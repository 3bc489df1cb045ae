// Items made by equipment id through the class registry, over the packed samples.

#include <gtest/gtest.h>

#include "character/core/Character.h"
#include "character/core/Equipment.h"
#include "character/core/ItemClasses.h"
#include "character/local_agent/LocalCharacterAgent.h"
#include "character/core/RemoteModules.h"
#include "character/remote/RemoteCharacterAgent.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "config/ConfigTables.h"
#include "config/SampleTables.h"
#include "config/tables/loadout_tables.gen.h"
#include "support/LogCapture.h"

namespace kestrel::character {
namespace {

using config::ConfigTables;

// Fixture for making items from equipment ids through the static ItemClasses registry. Each test
// starts from the sample tables and five plain stems; "Rifle" is left out, so a test must call
// RegisterRifle first or see equipment 1001 refused. An item made with an owner files itself under
// its slot and leaves that slot when it is destroyed, so how long the returned pointer lives
// decides what the owner holds.
class Items : public ::testing::Test {
 protected:
  // The registry is static and outlives a test, so it is cleared before the stems go in. A class
  // left over from elsewhere could otherwise turn an expected refusal into an item.
  void SetUp() override {
    config::testing::LoadSampleTables();
    ItemClasses::Clear();
    for (const char* stem : {"Hands", "Kit", "Knife", "Tool"}) ItemClasses::RegisterPlain(stem);
    ItemClasses::RegisterPlain("Throwable", kNeedsB | kNeedsE);
  }
  void TearDown() override {
    ItemClasses::Clear();
    ConfigTables::Clear();
  }
};

// A registered class of its own, to see which constructor ran.
struct Rifle final : Equipment {
  Rifle(int32_t id, Character* owner) : Equipment(id, owner) {}
  // The constructor leaves the flag false, so a true value after Create shows that Create also
  // called Init.
  void Init() override { initialised = true; }
  bool initialised = false;
};

// Needs is a bit mask of the side rows an equipment must have before this class may be made for
// it. No remote module maker is set, which is why CreateRemoteModule gives null for a rifle.
void RegisterRifle(unsigned needs = kNeedsNone) {
  ItemClass c;
  c.Stem = "Rifle";
  c.Needs = needs;
  c.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<Rifle>(id, owner); };
  c.MakeController = [](LocalCharacterAgent& a, Equipment& i) { return std::make_unique<EquipmentController>(a, i); };
  ItemClasses::Register(std::move(c));
}

TEST_F(Items, BuiltInItemsTakeTheirDefaultItem) {
  Character owner;
  for (int32_t builtIn : {3, 4, 5}) {
    // Item id 0 asks for the default item of the equipment, here ten times its id: equipment 3
    // gives item 30.
    auto item = ItemClasses::Create(builtIn, 0, &owner);
    ASSERT_NE(item, nullptr) << builtIn;
    EXPECT_EQ(item->GetItemConfigId(), builtIn * 10);
    EXPECT_EQ(item->GetEquipmentId(), builtIn);
    EXPECT_EQ(owner.GetItem(item->GetSlotId()), item.get());
  }
  // Each item died at the end of its loop pass and took itself out of the owner's map, so nothing
  // is left to count.
  EXPECT_EQ(owner.ItemCount(), 0u) << "items leave the dictionary with their lifetime";
  RegisterRifle();
  auto desert = ItemClasses::Create(1001, 10011, nullptr);
  ASSERT_NE(desert, nullptr);
  EXPECT_EQ(desert->GetItemConfigId(), 10011) << "an id above 0 is used unchanged";
  EXPECT_EQ(desert->GetSlotId(), config::kNoSlot) << "no owner";
  EXPECT_FALSE(desert->IsRegistered());
}

TEST_F(Items, TheClassOfTheStemIsMadeAndInitialised) {
  RegisterRifle();
  Character owner;
  Equipment* seen = nullptr;
  // The callback must be given the very object that is returned, not a temporary or a copy.
  auto item = ItemClasses::Create(1001, 0, &owner, [&](Equipment& e) { seen = &e; });
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(seen, item.get());
  // The cast succeeds only if the maker registered for the stem ran; a plain Equipment would give
  // null here.
  auto* rifle = dynamic_cast<Rifle*>(item.get());
  ASSERT_NE(rifle, nullptr);
  EXPECT_TRUE(rifle->initialised);
  EXPECT_FLOAT_EQ(item->GetFactor(), 1.0f);
  EXPECT_FALSE(item->GetSoundSet().IsEmpty()) << "the sound set of equipment 1001";
  EXPECT_EQ(item->GetSoundSet().GetId(), 1001);
  engine::Ref<engine::GameObject> holder = engine::GameObject::Create("Agent");
  engine::Ref<LocalCharacterAgent> agent = holder->AddComponent<LocalCharacterAgent>();
  // The agent is handed a plain pointer to a character on the stack. It is set back to null below,
  // before the holder and its components are destroyed.
  agent->SetCharacter(&owner);
  auto controller = ItemClasses::CreateController(*agent, *item);
  ASSERT_NE(controller, nullptr);
  EXPECT_NE(controller->GetConfigRow(), nullptr);
  // The controller was made from references to the agent and the item, so it goes first, while
  // both still exist.
  controller.reset();
  agent->SetCharacter(nullptr);
  engine::Ref<RemoteCharacterAgent> remote = holder->AddComponent<RemoteCharacterAgent>();
  remote->SetCharacter(&owner);
  {
    kestrel::testing::LogCapture log;
    EXPECT_EQ(ItemClasses::CreateRemoteModule(*remote, *item), nullptr) << "the class has no remote module";
  }
  remote->SetCharacter(nullptr);
  engine::Object::DestroyImmediate(holder.get());
}

TEST_F(Items, RefusalsAreLoggedAndMakeNothing) {
  Character owner;
  struct Case {
    int32_t equipment, item;
    const char* logged;
  } cases[] = {
      {777, 0, "equipment 777"},        // no equipment row
      {1001, 555, "item 555"},          // no item row
      {1001, 0, "item class 'Rifle'"},  // a stem no class has
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so the count of 1 belongs to that case and not to an earlier
    // refusal.
    kestrel::testing::LogCapture log;
    EXPECT_EQ(ItemClasses::Create(c.equipment, c.item, &owner), nullptr) << c.logged;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.logged), 1u) << log.Dump();
  }
  // A class that needs side rows the equipment lacks is refused, naming the equipment.
  RegisterRifle(kNeedsB | kNeedsC | kNeedsE);
  kestrel::testing::LogCapture log;
  EXPECT_EQ(ItemClasses::Create(1003, 0, &owner), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "equipment 1003 of class 'Rifle' has no row in EquipmentTableB"), 1u)
      << log.Dump();
  // The same needs mask that refused 1003 lets 1001 through, so the refusal depends on the rows of
  // the equipment and not on the class.
  EXPECT_NE(ItemClasses::Create(1001, 0, &owner), nullptr) << "the rifle has every side row";
  EXPECT_NE(ItemClasses::Create(1002, 0, &owner), nullptr) << "a throwable with its rows";
}

TEST_F(Items, RowsThatStatesReadWithoutACheckAreRequired) {
  struct Case {
    const char* stem;
    unsigned needs;
    int32_t equipment;
    const char* missing;  // null: made
  } cases[] = {
      {"Tool", kNeedsUseTiming, 1021, nullptr},
      {"Tool", kNeedsUseTiming | kNeedsActionTiming, 1021, "ConfigTable84"},
      {"Throwable", kNeedsActionTiming | kNeedsB | kNeedsE, 1002, nullptr},
      {"Rifle", kNeedsWeaponLink, 1001, "ConfigTable92"},
      {"Rifle", kNeedsWeaponLink, 1003, nullptr},
      {"Tool", kNeedsHeldWeapon, 1021, "ConfigTable94"},
      {"Throwable", kNeedsHeldWeapon, 1002, "WeaponTable"},
      {"Rifle", kNeedsHeldWeapon, 1004, nullptr},
  };
  Character owner;
  for (const Case& c : cases) {
    // Registering a stem again replaces its needs. Tool 1021 is made in the first case and refused
    // in the second, when kNeedsActionTiming is added.
    ItemClasses::RegisterPlain(c.stem, c.needs);
    kestrel::testing::LogCapture log;
    // An item that is made dies at the end of the pass, so its slot is free again for the next
    // case.
    auto item = ItemClasses::Create(c.equipment, 0, &owner);
    if (!c.missing) {
      EXPECT_NE(item, nullptr) << c.stem << " " << c.equipment << ": " << log.Dump();
      continue;
    }
    EXPECT_EQ(item, nullptr) << c.stem << " " << c.equipment;
    EXPECT_EQ(log.Count(engine::LogType::Error, c.missing), 1u) << log.Dump();
    // One error in all may name the equipment. Making 1021 also logs its missing sound row, so a
    // refusal that came after loading sounds would count 2.
    EXPECT_EQ(log.Count(engine::LogType::Error, "equipment " + std::to_string(c.equipment)), 1u) << log.Dump();
  }
}

TEST_F(Items, SlotsLinkedItemsAndMissingRows) {
  RegisterRifle();
  Character owner;
  auto rifle = ItemClasses::Create(1001, 0, &owner);  // slot 1
  // Taken after the rifle is in place, so the later comparison shows the effect of the pistol
  // alone.
  Equipment* lastBefore = owner.GetLastLoadoutEquipment();
  kestrel::testing::LogCapture log;
  // 65537 is 65536 + 1, so its low 16 bits are 1, the slot the rifle already holds. The item is
  // still made, but it is not filed with the owner.
  auto pistol = ItemClasses::Create(1003, 0, &owner);  // slot 65537: also 1 as a 16-bit id
  ASSERT_NE(pistol, nullptr);
  EXPECT_EQ(pistol->GetSlotId(), 1);
  EXPECT_FALSE(pistol->IsRegistered());
  EXPECT_EQ(owner.GetItem(1), rifle.get());
  EXPECT_EQ(log.Count(engine::LogType::Error, "slot 1 is taken"), 1u) << log.Dump();
  EXPECT_EQ(owner.GetLastLoadoutEquipment(), lastBefore) << "an item left out of the map is no loadout item";
  // The pistol reports slot 1 too. Clearing the map by slot number without checking registration
  // would throw the rifle out here.
  pistol.reset();
  EXPECT_EQ(owner.GetItem(1), rifle.get()) << "an unregistered item leaves the slot alone";

  kestrel::testing::LogCapture missing;
  auto tool = ItemClasses::Create(1021, 0, &owner);
  ASSERT_NE(tool, nullptr) << "a missing sound row is logged, not refused";
  EXPECT_EQ(missing.Count(engine::LogType::Error, "equipment 1021"), 1u) << missing.Dump();
  // Tool is registered without needs, so a side row it lacks comes through as null instead of a
  // refusal. Code that reads such a row has to check it.
  EXPECT_EQ(tool->GetConfigD(), nullptr);
}

}  // namespace
}  // namespace kestrel::character
