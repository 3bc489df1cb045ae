// The firearm kinds and the weapon view: the launcher's rounds, the server's
// ammunition message, the chambered round told to the view, the anchor and
// the sight's alignment, and the two-mode firearm's mode, values and
// animation sets.

#include <gtest/gtest.h>

#include <stdexcept>
#include <typeinfo>

#include "CharacterFixture.h"
#include "ServedClips.h"
#include "character/core/ItemClasses.h"
#include "character/core/WeaponItem.h"
#include "character/core/WeaponView.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/item_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "config/tables/weapon_tables.gen.h"
#include "engine/AnimationClip.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "session/AssetProvider.h"
#include "settings/BattleSettings.h"
#include "support/AssetTableSource.h"

namespace kestrel::character {
namespace {

/// A weapon view that records what the item told it.
struct WeaponViewFake final : engine::Component, ILinkedWeaponView {
  // Calls are kept in order as text, so a test can check both what was told and that nothing else
  // was.
  std::vector<std::string> calls;
  engine::Ref<engine::Object> anchor;
  engine::Matrix4x4 mount = engine::Matrix4x4::identity();
  engine::Ref<engine::Object> GetSecondaryObject() const override { return anchor; }
  void ResetView() override { calls.push_back("reset"); }
  void InitialiseView() override { calls.push_back("initialise"); }
  void OnChamberChanged(bool previous, bool current) override {
    // The two digits are the previous and the current state: "chamber 01" means a round was
    // chambered, "chamber 10" that it left.
    calls.push_back(std::string("chamber ") + (previous ? "1" : "0") + (current ? "1" : "0"));
  }
  engine::Matrix4x4 GetMountMatrix() const override { return mount; }
  void OnModeChanged() override { calls.push_back("mode"); }
};
// A plain object and no engine component: the test owns it and hands the part a bare pointer, so
// it must be detached before it goes away.
struct SightViewFake final : ISightView {
  engine::Matrix4x4 placement = engine::Matrix4x4::identity();
  engine::Matrix4x4 GetSightMatrix() const override { return placement; }
};
// An item view without the weapon view interface, used to see how the item treats a view of the
// wrong kind.
struct PlainView final : engine::Component, IItemView {};

// Products of pure translations just add their vectors, which lets the tests write the expected
// alignments by hand.
engine::Matrix4x4 Translation(engine::Vector3 t) {
  return engine::Matrix4x4::TRS(t, engine::Quaternion::identity(), engine::Vector3(1, 1, 1));
}

class WeaponKinds : public testing::CharacterWorld, public testing::ServedClips {
 protected:
  WeaponKinds() { Session().SetBattleModeRow(&mode); }
  // The mode row is a member here and goes before the session's world does, so the session must
  // let go of it first.
  ~WeaponKinds() override { Session().SetBattleModeRow(nullptr); }
  static battle::AmmoRecord Ammo(const WeaponItem& w) { return w.GetStateBlock(); }
  template <class T>
  engine::Ref<T> View() {
    // A component lives on a game object, so each view gets one of its own.
    engine::Ref<engine::GameObject> object = engine::GameObject::Create("view");
    return object->AddComponent<T>();
  }
  config::BattleModeRow mode;  // column 17 = 0: weapons are limited
  Character owner;
};

TEST_F(WeaponKinds, TheLauncherKeepsItsMagazineUnlimitedUnlessTheModeLimitsWeapons) {
  LauncherItem launcher(10020, &owner);  // ConfigTable93 row 1002: weapon row 1001, magazine 30 of 120
  ASSERT_NE(launcher.GetConfigRow93(), nullptr);
  // Setting the launcher's own row starts the counts: 30 loaded and 120 - 30 = 90 spare.
  launcher.SetWeaponRow(launcher.GetWeaponRow());
  EXPECT_EQ(Ammo(launcher), (battle::AmmoRecord{30, 90, false}));
  // The reverse of a plain firearm: here the magazine becomes -1 and the spare keeps its 90. The
  // total is then -1 too, not a sum with the spare.
  mode.SetColumn17(1);
  launcher.ResetAmmo();
  EXPECT_EQ(Ammo(launcher), (battle::AmmoRecord{-1, 90, false})) << "the spare is the row's whatever the mode";
  EXPECT_EQ(launcher.GetTotalRounds(), -1);

  // The row is copied before it is edited, so the table's own row stays as it is for the other
  // items made from it.
  config::WeaponRow chambering = *launcher.GetWeaponRow();
  chambering.SetChamberRound(1);
  mode.SetColumn17(0);
  launcher.SetWeaponRow(&chambering);
  // The loaded count includes the chamber: of 4 rounds one is chambered and 3 remain in the
  // magazine. The spare was already 120 - 30 - 1 = 89 when the row was set.
  launcher.SetLoadedCount(4);
  EXPECT_EQ(Ammo(launcher), (battle::AmmoRecord{3, 89, true})) << "one of the four chambered";
  EXPECT_EQ(launcher.GetTotalRounds(), 4);
  config::WeaponRow plain = chambering;
  plain.SetChamberRound(0);
  launcher.SetWeaponRow(&plain);
  // Without a kept round all 4 stay in the magazine and the flag is not touched.
  launcher.SetLoadedCount(4);
  EXPECT_EQ(Ammo(launcher), (battle::AmmoRecord{4, 90, false})) << "the flag unchanged";
  // Unlike the plain firearm, the launcher adds a chambered round to its total even when the row
  // keeps none: 4 + 1 = 5.
  launcher.SetAmmoState({4, 90, true});
  EXPECT_EQ(launcher.GetTotalRounds(), 5) << "the chambered round counts without the row's keeping it";

  // Each kind under its stem; a firearm kind starts its row's ammunition, the alternative use reads its row only.
  struct Kind {
    const char* stem;
    int32_t item;
    // A lambda without captures converts to this plain function pointer, so each row of the table
    // carries its own type check.
    bool (*is)(Equipment*);
  };
  const Kind kinds[] = {
      {"Launcher", 10020, [](Equipment* e) { return dynamic_cast<LauncherItem*>(e) != nullptr; }},
      {"Mounted", 10010, [](Equipment* e) { return dynamic_cast<MountedWeaponItem*>(e) != nullptr; }},
      {"AltWeapon", 10010, [](Equipment* e) { return dynamic_cast<AltWeaponItem*>(e) != nullptr; }},
      {"WeaponRow", 10020, [](Equipment* e) { return dynamic_cast<WeaponRowItem*>(e) != nullptr; }},
  };
  for (const Kind& k : kinds) {
    const ItemClass* c = ItemClasses::Find(k.stem);
    // The loop stops here on an unknown stem, since the next lines use the class through this
    // pointer.
    ASSERT_NE(c, nullptr) << k.stem;
    kestrel::testing::LogCapture quiet;  // the sample rows lack some kinds' own rows
    auto made = c->MakeItem(k.item, &owner);
    EXPECT_TRUE(k.is(made.get())) << k.stem;
  }
  kestrel::testing::LogCapture quiet;
  WeaponRowItem rowItem(10020, &owner);
  EXPECT_FLOAT_EQ(rowItem.GetColumn4(), 0.5f) << "ConfigTable94 row 1002";
  AltWeaponItem alt(10010, &owner);
  ASSERT_NE(alt.GetWeaponRow(), nullptr);
  EXPECT_FLOAT_EQ(alt.GetValueA(), alt.GetWeaponRow()->GetAimInDuration());
  // Starting a row of 30 out of 120 would have left 90 spare, so the 200 tells that the counts
  // were never started from the row.
  EXPECT_EQ(Ammo(alt), (battle::AmmoRecord{30, 200, true})) << "the alternative use starts no ammunition";
}

struct MountFake : IMountedObject {
  // A count and not a flag, so a second activation on release would be noticed.
  int activations = 0;
  void Activate() override { ++activations; }
};

TEST_F(WeaponKinds, AMountedWeaponPassesBetweenCharactersAndRestsWithoutOne) {
  MountFake mount;
  kestrel::testing::LogCapture quiet;  // no ConfigTable92 row for equipment 1001
  // The weapon is made from its scene object alone and has no owner until the first transfer.
  MountedWeaponItem weapon(&mount, 10010);
  EXPECT_EQ(weapon.GetOwner(), nullptr);
  EXPECT_EQ(weapon.GetSceneObject(), &mount);
  engine::Ref<WeaponViewFake> view = View<WeaponViewFake>();
  auto third = Clip("mounted/third");
  auto first = Clip("mounted/first");
  weapon.SetViewAndAnimations(engine::Ref<engine::AnimationClip>(third.get()),
                              engine::Ref<engine::AnimationClip>(first.get()), engine::Ref<engine::Object>(view.get()));
  EXPECT_EQ(weapon.GetAnimation27().get(), third.get());
  EXPECT_EQ(weapon.GetAnimation28().get(), first.get());
  EXPECT_EQ(weapon.GetWeaponView(), view.get());
  // Attaching the view may already have told it something. Clearing the list makes the first entry
  // below belong to the transfers.
  view->calls.clear();
  // Taking the weapon activates the scene object once and records the slot id that came with the
  // new owner.
  weapon.TransferOwner(&owner, 7);
  EXPECT_EQ(mount.activations, 1);
  EXPECT_EQ(weapon.GetOwner(), &owner);
  EXPECT_EQ(weapon.GetMountSlotId(), 7);
  // Giving the weapon up clears the owner without activating the object again, so the count stays
  // at 1.
  weapon.TransferOwner(nullptr, 255);
  EXPECT_EQ(mount.activations, 1);
  EXPECT_EQ(weapon.GetOwner(), nullptr);
  EXPECT_EQ(view->calls.front(), "reset") << "left alone, the weapon view rests";
}

TEST_F(WeaponKinds, TheAmmunitionMessageIsSubmittedAndTheChamberChangeToldToTheView) {
  WeaponItem rifle(10010, &owner);
  // The row leaves the chamber empty, so the first message below is a real change from 0 to 1.
  rifle.SetWeaponRow(rifle.GetWeaponRow());
  engine::Ref<WeaponViewFake> view = View<WeaponViewFake>();
  rifle.SetView(engine::Ref<engine::Object>(view.get()));
  // Only the calls caused by the messages should remain for the comparison at the end.
  view->calls.clear();

  struct Case {
    WeaponItem::AmmoMessage message;
    battle::AmmoRecord expected;
  };
  // The messages are applied in turn to one rifle, so each is compared with the state the last one
  // left: empty to chambered, chambered to empty, then empty to empty. Three messages therefore
  // give two notices. The large unsigned counts keep their bit pattern as signed numbers, so
  // 0xFFFFFFFF becomes -1.
  const Case cases[] = {
      {{12, 40, 1}, {12, 40, true}},
      {{12, 40, 2}, {12, 40, false}},  // only 1 chambers
      {{0xFFFFFFFFu, 0x80000000u, 0}, {-1, INT32_MIN, false}},  // above 2^31 - 1: unlimited
  };
  for (const Case& c : cases) {
    WeaponItem::ApplyAmmoMessage(rifle, c.message);
    EXPECT_EQ(Ammo(rifle), c.expected) << c.message.loaded << " " << c.message.chambered;
  }
  EXPECT_EQ(view->calls, (std::vector<std::string>{"chamber 01", "chamber 10"})) << "only the changes";
}

TEST_F(WeaponKinds, TheWeaponViewAnchorsResetsAndAlignsTheSight) {
  WeaponItem rifle(10010, &owner);
  // Having no view is an ordinary state: the getters answer null, the zero position and the
  // identity matrix and do not throw.
  EXPECT_EQ(rifle.GetWeaponView(), nullptr);
  EXPECT_EQ(rifle.GetAnchorPosition(), engine::Vector3());
  EXPECT_EQ(rifle.GetScopeAlignment(), engine::Matrix4x4::identity()) << "no sight";

  engine::Ref<PlainView> plain = View<PlainView>();
  rifle.SetView(engine::Ref<engine::Object>(plain.get()));
  // A view of the wrong kind is treated differently from no view: asking for the weapon view
  // throws, while NotifyView accepts it and does nothing.
  EXPECT_THROW(rifle.GetWeaponView(), std::bad_cast);
  rifle.NotifyView();  // nothing to tell

  engine::Ref<WeaponViewFake> view = View<WeaponViewFake>();
  rifle.SetView(engine::Ref<engine::Object>(view.get()));
  EXPECT_EQ(rifle.GetWeaponView(), view.get());
  // The anchor is a whole game object, so its position has to be taken from its transform.
  engine::Ref<engine::GameObject> anchor = engine::GameObject::Create("anchor");
  anchor->transform()->SetPosition({1, 2, 3});
  view->anchor = engine::Ref<engine::Object>(anchor.get());
  EXPECT_EQ(rifle.GetAnchorPosition(), engine::Vector3(1, 2, 3));
  rifle.NotifyView();
  EXPECT_EQ(view->calls.back(), "reset");

  // A sight in slot 2: the weapon's mount times the sight's placement.
  auto parts = std::make_unique<AttachableItem::PartArray>();
  (*parts)[2] = std::make_unique<ScopePart>(&rifle, nullptr);
  // The pointer is taken before the array moves into the rifle. Moving the array hands over
  // ownership without moving the part, so the pointer stays good afterwards.
  ScopePart* scope = static_cast<ScopePart*>((*parts)[2].get());
  rifle.SetParts(std::move(parts));
  SightViewFake sight;
  // The sight sits 1 along z and the mount 1 along y, so the combined alignment is a shift by (0,
  // 1, 1).
  sight.placement = Translation({0, 0, 1});
  scope->SetView(&sight);
  view->mount = Translation({0, 1, 0});
  EXPECT_EQ(rifle.GetScopeAlignment(), Translation({0, 1, 1}));
  EXPECT_EQ(scope->GetPartView(), &sight);
  // The sight is still attached, but without the weapon's mount there is nothing to align it to,
  // so the result falls back to identity.
  rifle.SetView({});
  EXPECT_EQ(rifle.GetScopeAlignment(), engine::Matrix4x4::identity()) << "no weapon view";
  scope->SetView(nullptr);  // the sight goes before the rifle, whose part tells its view when it goes
}

TEST_F(WeaponKinds, TheTwoModeFirearmSwitchesItsValuesAlignmentAndSoundSet) {
  LinkedWeaponItem linked(10050, &owner);  // ConfigTable95 row 1005: weapon 1001, aim times 0.3 / 0.2, view 50
  ASSERT_NE(linked.GetConfigRow95(), nullptr);
  owner.SelectEquipmentById(linked.GetSlotId());
  engine::Ref<WeaponViewFake> view = View<WeaponViewFake>();
  linked.SetView(engine::Ref<engine::Object>(view.get()));
  view->mount = Translation({0, 1, 0});
  // The part in slot 2 has no sight view. In mode 0 the alignment is then the mount alone, not the
  // identity that a weapon without any part gives.
  auto parts = std::make_unique<AttachableItem::PartArray>();
  (*parts)[2] = std::make_unique<ScopePart>(&linked, nullptr);
  linked.SetParts(std::move(parts));
  view->calls.clear();

  EXPECT_EQ(linked.GetMode(), 0);
  EXPECT_FLOAT_EQ(linked.GetValueA(), linked.GetWeaponRow()->GetAimInDuration());
  EXPECT_EQ(linked.GetScopeAlignment(), Translation({0, 1, 0})) << "mode 0: the sight's alignment";
  // The set's address is kept, as the later check asks whether mode 1 hands out a different set
  // object.
  settings::EquipmentSoundSet* weaponSounds = &linked.GetSoundSet();

  // The item starts in mode 0, so this call changes nothing and the view must not be told.
  linked.SetMode(0);
  EXPECT_TRUE(view->calls.empty()) << "the same mode refreshes nothing";
  // Writing the counter property goes through the mode change, so the view hears of it exactly as
  // after a direct call.
  linked.Set(battle::prop::SetCounter{}, 1);  // what the timeline's counter command does
  EXPECT_EQ(linked.GetMode(), 1);
  EXPECT_EQ(view->calls, (std::vector<std::string>{"mode"}));
  EXPECT_FLOAT_EQ(linked.GetValueA(), 0.3f);
  EXPECT_FLOAT_EQ(linked.GetValueB(), 0.2f);
  EXPECT_EQ(linked.GetScopeAlignment(), engine::Matrix4x4::identity()) << "mode 1 ignores the sight";
  EXPECT_NE(&linked.GetSoundSet(), weaponSounds);
  // The weight blends the default field of view with the row's 50. At 0.5 it lies halfway: a
  // default of 60, for example, would give 55.
  owner.SetWeight(0.5f);
  const float fov = settings::BattleSettings::GetInstance().DefaultFieldOfView;
  EXPECT_FLOAT_EQ(linked.GetFieldOfViewA(), fov + (50 - fov) * 0.5f);
  EXPECT_FLOAT_EQ(linked.GetFieldOfViewB(), linked.GetFieldOfViewA());
  EXPECT_EQ(linked.GetAimOffset(), engine::Vector2(-0.5f, -1));

  // A direct call with an invalid mode throws, but the same value arriving through the property is
  // logged as one error and does not reach the caller as an exception.
  EXPECT_THROW(linked.SetMode(2), std::invalid_argument);
  {
    kestrel::testing::LogCapture log;
    linked.Set(battle::prop::SetCounter{}, 2);  // a server's mode byte of 2
    EXPECT_EQ(log.Errors(), 1u);
  }
  EXPECT_EQ(linked.GetMode(), 1) << "a refused mode leaves the item in its mode";

  LinkedWeaponItem ownerless(10050, nullptr);
  // Mode 1 itself is valid, so the exception comes from the missing owner.
  EXPECT_THROW(ownerless.SetMode(1), std::logic_error);
}

TEST_F(WeaponKinds, TheTwoModesTakeTheirAnimationSetsFromTwoTablesCachedApart) {
  LinkedWeaponItem linked(10050, &owner);
  Equipment grenade(10020, &owner);
  // Copies the table's first row so that the other columns hold usable values, then sets the pair
  // of ids and the base clip and puts the extended list back. Column 0 is this firearm's id, 1005,
  // and column 1 the id of the equipment in use, 1002.
  auto add = [](auto table, const char* base) {
    auto rows = table->Rows();
    auto row = rows[0];
    row.SetColumn0(1005);
    row.SetColumn1(1002);
    row.SetColumn3(base);
    rows.push_back(row);
    table->SetRows(rows);
  };
  // Table 27 serves mode 0 and table 26 mode 1. The two base clips differ, so the set's clip tells
  // which table was read.
  add(config::ConfigTables::GetConfigTable27(), "pair/weapon");
  add(config::ConfigTables::GetConfigTable26(), "pair/linked");
  // The clips have to exist under these names before Prepare runs, and the locals hold them for
  // the comparisons.
  auto weaponBase = Clip("pair/weapon");
  auto linkedBase = Clip("pair/linked");
  auto idle = Clip("linked/idle");
  auto first = Clip("linked/first");
  {
    kestrel::testing::LogCapture quiet;
    linked.Prepare();
  }
  owner.SelectEquipmentById(linked.GetSlotId());
  linked.Set(battle::prop::SetCounter{}, 1);
  // With no active equipment there is no pair to look up, so the item falls back to clips named in
  // its own row.
  EXPECT_EQ(linked.GetBaseAnimation().get(), idle.get()) << "nothing in use: column 11";
  EXPECT_EQ(linked.GetHeldAnimation().get(), first.get()) << "nothing in use, first person (no view): column 10";

  // Equipment 1002 is now in use, so the pair (1005, 1002) matches the added rows.
  owner.SetActiveEquipment(&grenade);
  const AnimationSet* linkedSet = linked.GetAnimationSet();
  ASSERT_NE(linkedSet, nullptr);
  EXPECT_EQ(linkedSet->baseAnimation.get(), linkedBase.get());
  // Back in mode 0 the same pair is looked up in the other table and gives the weapon's own base
  // clip.
  linked.Set(battle::prop::SetCounter{}, 0);
  const AnimationSet* weaponSet = linked.GetAnimationSet();
  ASSERT_NE(weaponSet, nullptr);
  EXPECT_EQ(weaponSet->baseAnimation.get(), weaponBase.get());
  linked.Set(battle::prop::SetCounter{}, 1);
  // The same pointer comes back, so the set made for mode 1 was kept while mode 0 was active and
  // was not built again.
  EXPECT_EQ(linked.GetAnimationSet(), linkedSet) << "each mode keeps its own set";
  // The grenade is a local and goes before the owner, which belongs to the fixture, so the owner's
  // pointer to it is cleared.
  owner.SetActiveEquipment(nullptr);
}

}  // namespace
}  // namespace kestrel::character
