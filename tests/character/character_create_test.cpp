// Characters made from spawn records over the sample tables: items and
// selection, views, entries and components, teardown; the item object and
// the weapon item's ammunition arithmetic.

#include <map>

#include "CharacterFixture.h"
#include "StandInRows.h"
#include "battle/ObjectOwner.h"
#include "character/core/ItemEffectCommand.h"
#include "character/core/Equipment.h"
#include "character/core/WeaponItem.h"
#include "config/ConfigTables.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/battle_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/item_use_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "ecs/EntityWorldHost.h"
#include "engine/LODGroup.h"
#include "engine/Material.h"
#include "engine/SkinnedMesh.h"
#include "platform/SoundComponents.h"
#include "render/ModelLoader.h"
#include "session/AssetProvider.h"

namespace kestrel::character {
namespace {

using testing::CharacterWorld;
using testing::ViewOf;

/// Entry descriptors by asset path.
class DescriptorSource final : public session::IAssetSource {
 public:
  std::map<std::string, engine::Ref<engine::Object>> assets;
  // Looks up by path alone and ignores the requested type. An unknown path gives null, which is
  // how a missing asset appears to the caller.
  engine::Ref<engine::Object> Load(const std::string& name, const std::type_info&) override {
    auto it = assets.find(name);
    return it == assets.end() ? nullptr : it->second;
  }
  // Answers false even for a path in the map, so a caller cannot take a shortcut past Load.
  bool IsLoaded(const std::string&, const std::type_info&) override { return false; }
  engine::Ref<engine::Object> LoadResource(const std::string& p, const std::type_info& t) override { return Load(p, t); }
  void Record(const std::string&, const std::type_info&, engine::Ref<engine::Object>) override {}
};

// Owns what the characters under test depend on: their spawn records, the entry descriptors and
// the asset source. Make adds characters to made_, and the destructor destroys them while records
// and descriptors still exist. Tests therefore use the plain pointers from Make without freeing
// them.
class CharacterCreate : public CharacterWorld {
 protected:
  // The source is installed in the constructor and not in SetUp, so that the constructor of the
  // derived CharacterAppearance can already add materials to it.
  CharacterCreate() {
    session::AssetProvider::GetInstance().SetSource(source_);
    // The sample entries name "grenade_pack" (31), "mode_pack" (501) and the default descriptor.
    Descriptor("Characters/Entries/DefaultEntry", 4);
    Descriptor("Characters/Entries/grenade_pack", 7);
    Descriptor("Characters/Entries/mode_pack", 2, 1021);
  }
  // Destroy comes before clear, so each character lets go of its views and items while the asset
  // source is still installed. A character that a test has already destroyed gets a second call
  // here, which repeats only the removal from the context.
  ~CharacterCreate() override {
    for (auto& c : made_) c->Destroy();
    made_.clear();
    session::AssetProvider::GetInstance().SetSource(nullptr);
  }
  // The source refers to the descriptor by its address, and descriptors_ owns it. Moving the
  // unique_ptr into the vector, or growing the vector, does not move the descriptor itself, so the
  // reference stays valid.
  void Descriptor(const std::string& path, int kind, int equipment = 0) {
    auto d = std::make_unique<EntryDescriptor>();
    d->Kind = kind;
    d->EquipmentId = equipment;
    source_->assets[path] = engine::Ref<engine::Object>(d.get());
    descriptors_.push_back(std::move(d));
  }
  // Needs a non-null record, because it is dereferenced without a check. The record is stored
  // before creation and stays stored when creation fails and null is returned. The pointer handed
  // back is valid until made_ is cleared.
  Character* Make(std::unique_ptr<battle::CharacterSpawnInfo> spawn, bool first = true) {
    spawns_.push_back(std::move(spawn));
    auto c = Character::Create(*spawns_.back(), first);
    if (!c) return nullptr;
    made_.push_back(std::move(c));
    return made_.back().get();
  }
  std::shared_ptr<DescriptorSource> source_ = std::make_shared<DescriptorSource>();
  std::vector<std::unique_ptr<EntryDescriptor>> descriptors_;
  std::vector<std::unique_ptr<battle::CharacterSpawnInfo>> spawns_;
  // Declared after spawns_ and descriptors_, so members are torn down in the right order too:
  // characters first, then what they were made from.
  std::vector<std::unique_ptr<Character>> made_;
};

TEST_F(CharacterCreate, AFreshCharacterFromASpawnRecord) {
  const engine::Vector3 p{2, 0, 5};
  const engine::Quaternion q = engine::Quaternion::Euler(0, 90, 0);
  int announced = 0;
  // The count is taken before creation, because other listeners may already be there. Only the
  // difference of one belongs to the new character.
  const size_t listening = Context().RemoteShots.Count();
  size_t listeningWhenAnnounced = 0;
  Context().CharacterCreated.Add([&](battle::IBattleCharacter*) {
    ++announced;
    // Reads the listener count at the moment of the announcement. If the character subscribed
    // before announcing itself, this would be one higher than the starting count.
    listeningWhenAnnounced = Context().RemoteShots.Count();
  });
  Character* c = Make(Spawn(3, 1001, 1002, {}, p, q));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(announced, 1);
  EXPECT_EQ(listeningWhenAnnounced, listening) << "announced first, then it listens to the relayed shots";
  EXPECT_EQ(Context().RemoteShots.Count(), listening + 1);
  EXPECT_EQ(Context().FindBuffOwner(c->GetObjectId()), c) << "registered with the battle context";
  EXPECT_EQ(c->GetComponentCount(), 5u + 8u) << "5 + the character row's eight extra ids, no entries";
  // Without entries the component slots exist but stay empty, so code that walks them has to
  // expect null.
  for (size_t i = 0; i < c->GetComponentCount(); ++i) EXPECT_EQ(c->GetComponent(i), nullptr);

  // Pose: the view point starts the stand height above the feet.
  EXPECT_NEAR(c->GetViewPoint().y, 1.6f, 1e-5f);
  EXPECT_NEAR(c->GetViewPoint().x, 2, 1e-5f);
  // The state height is kept in the character's own frame, so the upright offset of 1.6 is turned
  // back by the spawn rotation. A pure turn about the vertical axis leaves its y at 1.6.
  const engine::Vector3 h = engine::Quaternion::Inverse(q) * engine::Vector3(0, 1.6f, 0);
  EXPECT_NEAR(c->GetStateHeight().y, h.y, 1e-5f);
  // A quaternion and its negation describe the same rotation, so the absolute value of the dot
  // product is compared with 1.
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c->GetLookRotation(), q)), 1, 1e-5f);
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c->GetAimRotationValue(), q)), 1, 1e-5f);
  // This one starts at identity even though the character spawns turned by 90 degrees. The spawn
  // rotation shows up in the look rotation and the aim rotation value above.
  EXPECT_NEAR(std::abs(engine::Quaternion::Dot(c->GetAimRotationA(), engine::Quaternion::identity())), 1, 1e-5f);

  // Items: the two loadouts, then the built-in 3, 4 and 5; kind 0 selects the first, nothing in use.
  ASSERT_NE(c->GetLoadoutEquipment1(), nullptr);
  EXPECT_EQ(c->GetLoadoutEquipment1()->GetEquipmentId(), 1001);
  EXPECT_EQ(c->GetLoadoutEquipment1()->GetItemConfigId(), 10010) << "the default item id of column 4";
  EXPECT_EQ(c->GetLoadoutEquipment2()->GetEquipmentId(), 1002);
  EXPECT_EQ(c->GetFixedEquipment5()->GetEquipmentId(), 5);
  EXPECT_EQ(c->ItemCount(), 5u);
  EXPECT_EQ(c->GetItems().front().first, 1) << "the map keeps registration order";
  EXPECT_EQ(c->GetItems().back().first, 5);
  EXPECT_EQ(c->GetSelectedEquipment(), c->GetLoadoutEquipment1());
  EXPECT_EQ(c->GetActiveEquipment(), nullptr);
  EXPECT_EQ(c->GetLastLoadoutEquipment(), nullptr) << "the grenade is of kind 0: no item is bound";
  EXPECT_TRUE(c->IsLoadoutEquipment(c->GetLoadoutEquipment2()));
  EXPECT_FALSE(c->IsLoadoutEquipment(nullptr));
  EXPECT_NE(dynamic_cast<WeaponItem*>(c->GetLoadoutEquipment1()), nullptr) << "Rifle is the weapon kind";

  // The first view is bound.
  ASSERT_NE(ViewOf(*c), nullptr);
  EXPECT_NE(dynamic_cast<presentation::CharacterBodyView*>(c->GetView()), nullptr);
  EXPECT_TRUE(c->IsViewInFirstMode());
  EXPECT_EQ(c->GetFixedComponent(5), nullptr);
}

TEST_F(CharacterCreate, TheBattleSessionMakesCharactersThroughTheInstalledHook) {
  // The hooks are shared by all sessions, so the current ones are saved here and put back at the
  // end of the test.
  const battle::CharacterHooks before = battle::BattleSession::GetCharacterHooks();
  InstallCharacterHooks();
  // The spawn record is passed as a temporary, so it survives only if the hook hands it on. The
  // check on GetSpawnInfo below relies on that.
  battle::IBattleCharacter* made = battle::BattleSession::GetCharacterHooks().createCharacter(Spawn(3), true);
  auto* c = dynamic_cast<Character*>(made);
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->GetSpawnInfo(), nullptr) << "the character keeps its record";
  EXPECT_EQ(c->GetCharacterId(), 3);
  EXPECT_EQ(Context().FindBuffOwner(c->GetObjectId()), c);
  EXPECT_NE(dynamic_cast<presentation::CharacterBodyView*>(c->GetView()), nullptr) << "another player: the body";
  // The local player's character shows its own view; its body view is still made.
  auto* local = dynamic_cast<Character*>(battle::BattleSession::GetCharacterHooks().createCharacter(Spawn(5), false));
  ASSERT_NE(local, nullptr);
  EXPECT_NE(dynamic_cast<presentation::CharacterLocalView*>(local->GetView()), nullptr);
  EXPECT_FALSE(local->IsViewInFirstMode());
  EXPECT_NE(local->GetOrCreateFirstView(), nullptr);
  // Loadout 888 does not exist, so the hook reports the failed creation as a null character.
  EXPECT_EQ(battle::BattleSession::GetCharacterHooks().createCharacter(Spawn(4, 888), true), nullptr);
  // Release is reached through the RegistryMember interface, which needs a cast across from the
  // battle interface.
  dynamic_cast<battle::RegistryMember*>(local)->Release();
  dynamic_cast<battle::RegistryMember*>(made)->Release();  // the body list's teardown pass
  // The character is still read after its release. Release therefore has to empty it and take it
  // out of the context without deleting it.
  EXPECT_EQ(c->ItemCount(), 0u);
  EXPECT_EQ(Context().FindBuffOwner(c->GetObjectId()), nullptr);
  battle::BattleSession::SetCharacterHooks(before);
  ReleaseBattleCharacters();
}

TEST_F(CharacterCreate, LoadoutKindTwoStartsWithTheSecondAndTheFirstInUse) {
  // Equipment 1003 is the item of loadout kind two. Such a character starts with its second item
  // selected and its first one already in use, whereas kind 0 selects the first and uses none.
  Character* c = Make(Spawn(3, 1003, 1002));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetSelectedEquipment(), c->GetLoadoutEquipment2());
  EXPECT_EQ(c->GetActiveEquipment(), c->GetLoadoutEquipment1()) << "put in use by the item command";
}

TEST_F(CharacterCreate, CreationThatCannotFinishRegistersNothing) {
  struct Case {
    const char* what;
    int32_t first;
    int configId;
    const char* log;
    /// Refused already by the spawn record, so there is nothing to create from.
    bool recordRefused;
    // Defaults to a valid second item. Only the last case overrides it, with the unknown 888, to
    // reach the failure of kind 2.
    int32_t second = 1002;
  } cases[] = {
      {"unknown first loadout", 888, 1, "no first loadout item", false},
      {"no character row", 1001, 77, "no character row", true},
      {"a first item of loadout kind 3", 1091, 1, "cannot start", false},
      {"kind 2 without a second item", 1003, 1, "cannot start", false, 888},
  };
  // Lives through the whole loop, because the third case needs the added equipment 1091 when its
  // character is created.
  testing::StandInRows rows;
  ASSERT_NE(rows.Add(1001, 1091, 91, 3), nullptr);
  for (const Case& k : cases) {
    // A fresh capture for each case, so that an error logged by an earlier case cannot satisfy a
    // later one.
    kestrel::testing::LogCapture log;
    // Creation may fail at different stages. Comparing the owner count before and after shows that
    // no half-made character stays registered in the battle context.
    const int owners = Context().BuffOwnerCount();
    auto spawn = Spawn(6, k.first, k.second, {}, {}, engine::Quaternion::identity(), k.configId);
    EXPECT_EQ(spawn == nullptr, k.recordRefused) << k.what;
    if (!k.recordRefused) {
      ASSERT_NE(spawn, nullptr) << k.what;
      EXPECT_EQ(Character::Create(*spawn, true), nullptr) << k.what;
      EXPECT_GE(log.Count(engine::LogType::Error, k.log), 1u) << k.what << log.Dump();
    }
    EXPECT_EQ(Context().BuffOwnerCount(), owners) << k.what;
  }
}

TEST_F(CharacterCreate, TheSecondViewIsBoundAndTheFirstStillMade) {
  Character* c = Make(Spawn(3), false);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(dynamic_cast<presentation::CharacterLocalView*>(c->GetView()), nullptr);
  EXPECT_FALSE(c->IsViewInFirstMode());
  // Asking for the first view makes it without binding it: the second view stays the current one
  // until a switch.
  ICharacterView* first = c->GetOrCreateFirstView();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(c->GetOrCreateFirstView(), first) << "made once";

  // Switching hands the attachment over and re-applies; the old view hears it is unbound.
  auto* second = ViewOf(*c);
  auto marker = engine::GameObject::Create("marker");
  second->SetAttachment(marker);
  // The marker has to be read from the old view before that view is unbound, otherwise the new
  // view would start without its attachment.
  c->SwitchToFirstView();
  auto* now = ViewOf(*c);
  EXPECT_EQ(now, first);
  EXPECT_TRUE(now->GetAttachment() == marker);
  EXPECT_EQ(second->Count("Detach"), 1);
  EXPECT_EQ(second->Count("OnUnbound"), 1);

  // An attachment that no longer lives is not asked for twice, nor handed over.
  engine::Object::DestroyImmediate(marker);
  // Clears the recorded calls, so the count below covers only the switch back and not the
  // hand-over before it.
  now->ClearCalls();
  c->SwitchToSecondView();
  EXPECT_EQ(now->Count("GetAttachment"), 1);
  EXPECT_EQ(second->Count("SetAttachment"), 1) << "only the earlier call";

  // The display pair: old then new.
  c->SetDisplayPair(IdPair(7, 8));
  // The pair before the change is the default display id with 0, which is what a new character
  // starts with. The view is given both, so it can tell what changed.
  EXPECT_EQ(second->lastPreviousPair, IdPair(c->GetDefaultDisplayId(), 0));
  EXPECT_EQ(second->lastPair, IdPair(7, 8));

  c->SetViewObject(nullptr);
  EXPECT_TRUE(c->IsViewInFirstMode()) << "true without a view";
}

TEST_F(CharacterCreate, TheBoundViewsCollidersNameTheCharacterToQueriesByCollider) {
  Character* c = Make(Spawn(3), false);
  ASSERT_NE(c, nullptr);
  // Puts a collider on a child of the view's object. It is added after the view was made, so the
  // query has to find the owner through the object hierarchy and not from a list of colliders
  // gathered at binding.
  const auto colliderUnder = [](ICharacterView* view) {
    auto* component = dynamic_cast<engine::Component*>(view);
    engine::Ref<engine::GameObject> zone = engine::GameObject::Create("zone");
    zone->transform()->SetParent(component->transform(), false);
    return zone->AddComponent<engine::BoxCollider>();
  };
  engine::Ref<engine::BoxCollider> second = colliderUnder(c->GetView());
  EXPECT_EQ(battle::ObjectOwner::FromCollider(second), c);
  ICharacterView* firstView = c->GetOrCreateFirstView();
  engine::Ref<engine::BoxCollider> first = colliderUnder(firstView);
  EXPECT_EQ(battle::ObjectOwner::FromCollider(first), nullptr) << "made, not bound";
  c->SwitchToFirstView();
  EXPECT_EQ(battle::ObjectOwner::FromCollider(first), c);
  // Both views still exist at this point. The answer follows the binding, so a hit on a view that
  // is no longer shown is not credited to the character.
  EXPECT_EQ(battle::ObjectOwner::FromCollider(second), nullptr) << "the unbound view answers for nobody";
  // With no view bound, not even the collider that answered a moment ago leads to the character.
  c->SetViewObject(nullptr);
  EXPECT_EQ(battle::ObjectOwner::FromCollider(first), nullptr);
}

TEST_F(CharacterCreate, EntriesBecomeComponents) {
  // 0 leaves slot 0 empty; 41 (default: kind 4, kept item 3 -> slot taken), 31 (kind 7 reusing
  // loadout 1002), 501 (kind 2, extra item 1021), 9999 has no row, and a duplicate of 62.
  kestrel::testing::LogCapture log;
  // Each entry takes the component slot of its place in this list: 43 goes to index 1, 31 to 2,
  // 501 to 3 and 51 to 5. Index 0 and the unknown 9999 at index 4 stay null.
  Character* c = Make(Spawn(3, 1001, 1002, {0, 43, 31, 501, 9999, 51}));
  ASSERT_NE(c, nullptr);
  // The 6 counts the entries given, including the 0 and the unknown one, so an entry without a
  // component does not shift those after it. The 5 and the 8 are the same as for a character
  // without entries.
  EXPECT_EQ(c->GetComponentCount(), 5u + 6u + 8u);
  EXPECT_EQ(c->GetComponent(0), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "entry 9999"), 1u) << log.Dump();
  EXPECT_EQ(c->GetComponent(4), nullptr);

  auto* kept = dynamic_cast<KeptItemComponent*>(c->GetComponent(1));
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->GetEntry()->Index, 1);

  auto* reuse = dynamic_cast<LoadoutItemComponent*>(c->GetComponent(2));
  ASSERT_NE(reuse, nullptr);
  EXPECT_EQ(reuse->GetItem(), c->GetLoadoutEquipment2()) << "kind 7 reuses the loadout item";
  // The entry changes the count of the item that already exists. No second grenade is made for it.
  EXPECT_EQ(c->GetLoadoutEquipment2()->GetCount(), 3) << "column 13 of its entry row";

  auto* extra = dynamic_cast<ExtraItemComponent*>(c->GetComponent(3));
  ASSERT_NE(extra, nullptr);
  ASSERT_NE(c->GetExtraEquipment(), nullptr);
  // The extra item comes from the descriptor registered for mode_pack, which has kind 2 and
  // equipment 1021.
  EXPECT_EQ(c->GetExtraEquipment()->GetEquipmentId(), 1021);
  EXPECT_EQ(c->GetExtraEquipment()->GetCount(), 2);
  EXPECT_FALSE(c->GetExtraEquipment()->IsEnabled()) << "switched off";

  // Entry 51 wants equipment 1021 as well, after entry 501 has already asked for it. The component
  // still ends up with an item of its own kind of equipment.
  auto* last = dynamic_cast<KeptItemComponent*>(c->GetComponent(5));
  ASSERT_NE(last, nullptr);
  ASSERT_NE(last->GetItem(), nullptr);
  EXPECT_EQ(last->GetItem()->GetEquipmentId(), 1021) << "an extra 1021 is refused its taken slot";

  // Writes down one number per callback, equal to the descriptor kind that leads to it. The list
  // then shows both which component called which method and in what order.
  struct Visitor : ICharacterComponentVisitor {
    void VisitD(CharacterComponent&) override { log.push_back(3); }
    void VisitE(CharacterComponent&) override { log.push_back(4); }
    void VisitH(CharacterComponent&) override { log.push_back(7); }
    void VisitC(CharacterComponent&) override { log.push_back(2); }
    std::vector<int> log;
  } visitor;
  for (size_t i = 0; i < c->GetComponentCount(); ++i) {
    // Empty slots are skipped, so the expected 4, 7, 2, 4 are the components at indexes 1, 2, 3
    // and 5.
    if (CharacterComponent* comp = c->GetComponent(i)) comp->OnAgentAttached(visitor);
  }
  EXPECT_EQ(visitor.log, (std::vector<int>{4, 7, 2, 4}));
}

TEST_F(CharacterCreate, AnEntrysUnlimitedFlagCountsOnlyInABattleModeThatAllowsIt) {
  // Entry 31 (3 uses, kind 7) gives the loadout grenade its count.
  auto items = std::make_shared<config::ConfigTable77>(*config::ConfigTables::GetConfigTable77());
  // The flag is set on a copy of the table, which is then installed. The rows of the table it was
  // copied from stay as they were.
  for (config::ConfigRow77& row : items->Rows())
    if (row.GetId() == 31) row.SetUnlimitedFlag(1);
  config::ConfigTables::SetConfigTable77(items);
  // The flag is set in both cases and only the mode's column 16 differs. With 0 the grenade keeps
  // its 3 uses, with 1 its count becomes -1, the value for no limit.
  struct Case {
    int32_t modeColumn16;
    int32_t count;
  } cases[] = {{0, 3}, {1, -1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.modeColumn16);
    config::BattleModeRow mode;
    mode.SetColumn16(k.modeColumn16);
    Session().SetBattleModeRow(&mode);
    kestrel::testing::LogCapture quiet;  // the sample items have no model files
    Character* c = Make(Spawn(3, 1001, 1002, {31}));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLoadoutEquipment2()->GetCount(), k.count);
    // Destroyed inside the loop, so that the next case starts without this character in the
    // context. The pointer stays in made_, and the fixture's destructor calls Destroy on it again.
    c->Destroy();
    // mode is a local of this loop, so the session has to drop its pointer before the row goes out
    // of scope.
    Session().SetBattleModeRow(nullptr);
  }
}

TEST_F(CharacterCreate, DestroyReleasesEverythingAndASecondCallOnlyRepeatsTheRemoval) {
  Character* c = Make(Spawn(3, 1001, 1002, {43}));
  ASSERT_NE(c, nullptr);
  auto* view = ViewOf(*c);
  // The ids are copied now, because they are needed after Destroy to show that all three entities
  // are gone.
  const ecs::EntityId main = c->GetEntityId(), second = c->GetSecondaryEntity(), emitter = c->GetEmitterEntity();
  EXPECT_TRUE(ecs::EntityWorldHost::IsAlive(main));
  // What Destroy frees is what the character owns: itself (by any of its interfaces), its items, its components.
  const battle::IBattleCharacter& asBattle = *c;
  ASSERT_FALSE(c->GetItems().empty());
  // A dynamic_cast to void pointer gives the start of the complete object, whichever interface it
  // is asked through. Ownership is compared by that address, so a pointer to a base part need not
  // match it.
  const void* item = dynamic_cast<const void*>(c->GetItems().front().second);
  const void* component = nullptr;
  // Stops at the first component found, since slot 0 is empty for a character and its entry may
  // sit in a later slot.
  for (size_t i = 0; i < c->GetComponentCount() && !component; ++i) component = dynamic_cast<const void*>(c->GetComponent(i));
  ASSERT_NE(component, nullptr);
  EXPECT_TRUE(asBattle.OwnsObject(dynamic_cast<const void*>(c)));
  EXPECT_TRUE(asBattle.OwnsObject(item));
  EXPECT_TRUE(asBattle.OwnsObject(component));
  EXPECT_FALSE(asBattle.OwnsObject(dynamic_cast<const void*>(view))) << "its view is the presentation's";
  EXPECT_FALSE(asBattle.OwnsObject(nullptr));
  // Another player's item effect names its item, so the commands of a removed player go with its items.
  ItemEffectCommand* effect = ItemEffectCommand::Get()->Init({}, {}, 1, c->GetItems().front().second);
  // The effect command gives the item as its target object. Asking the owner about that address is
  // how commands aimed at this character's items can be recognised.
  EXPECT_TRUE(asBattle.OwnsObject(effect->GetTargetObject()));
  // Disposed before Destroy, because the command holds a pointer to an item that Destroy frees.
  effect->Dispose();
  c->Destroy();
  // item is only compared as an address here. It may no longer be dereferenced once Destroy has
  // run.
  EXPECT_FALSE(asBattle.OwnsObject(item)) << "a destroyed character owns nothing any more";
  EXPECT_EQ(c->ItemCount(), 0u);
  EXPECT_EQ(c->GetComponent(0), nullptr);
  EXPECT_EQ(c->GetView(), nullptr);
  EXPECT_EQ(view->Count("OnUnbound"), 1);
  EXPECT_EQ(Context().FindBuffOwner(c->GetObjectId()), nullptr);
  for (auto e : {main, second, emitter}) EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(e));
  kestrel::testing::LogCapture log;
  c->Destroy();
  EXPECT_EQ(log.Errors(), 1u) << "only the context's missing id: " << log.Dump();
  // Keeps the fixture's destructor from destroying the character a third time. From here on c
  // points to freed memory.
  made_.clear();
}

TEST_F(CharacterCreate, TheFollowSystemMakesTheEmitterAndKeepsItAtTheViewPointUntilTheCharacterGoes) {
  Character* c = Make(Spawn(3, 1001, 1002, {43}));
  ASSERT_NE(c, nullptr);
  // Creation makes only the entities. The game object does not exist until the follow system has
  // run once, so early callers have to expect null.
  EXPECT_EQ(c->GetEmitterObject(), nullptr);
  c->SetViewPoint({1, 2, 3});
  // The view point is set before this update, so the emitter object is placed at it in the same
  // pass that makes it.
  ecs::EntityWorldHost::Instance().Update();
  // The references are kept by the test, because after Destroy the character can no longer be
  // asked for its objects.
  const engine::Ref<engine::GameObject> emitter = c->GetEmitterObject(), secondary = c->GetSecondaryObject();
  ASSERT_TRUE(engine::IsAlive(emitter.get()));
  ASSERT_TRUE(engine::IsAlive(secondary.get()));
  EXPECT_NE(emitter, secondary);
  EXPECT_NE(emitter->GetComponent<platform::SoundEmitter>(), nullptr) << "sounds are posted on it";
  EXPECT_EQ(emitter->transform()->position(), engine::Vector3(1, 2, 3));

  c->SetViewPoint({4, 2, 0});
  // A moved view point reaches the objects only with the next world update, not at the time of
  // SetViewPoint.
  ecs::EntityWorldHost::Instance().Update();
  EXPECT_EQ(c->GetEmitterObject(), emitter) << "made once";
  EXPECT_EQ(emitter->transform()->position(), engine::Vector3(4, 2, 0));
  EXPECT_EQ(secondary->transform()->position(), engine::Vector3(4, 2, 0));

  const ecs::EntityId entity = c->GetEmitterEntity();
  c->Destroy();
  // The entity dies at once with Destroy, but its object does not: that takes another world update
  // and the end of the frame.
  EXPECT_FALSE(ecs::EntityWorldHost::IsAlive(entity));
  ecs::EntityWorldHost::Instance().Update();
  AdvanceEngineTime(0.05);  // the objects go at the end of the frame
  EXPECT_FALSE(engine::IsAlive(emitter.get()));
  EXPECT_FALSE(engine::IsAlive(secondary.get()));
}

TEST_F(CharacterCreate, SelectingAndUsingItems) {
  Character* c = Make(Spawn(3));
  ASSERT_NE(c, nullptr);
  auto* view = ViewOf(*c);
  std::vector<std::string> order;
  // Notes how often the view had been told when the event fired. The 0 in the expected text means
  // that listeners run before the view does.
  c->ActiveEquipmentChanged.Add([&] { order.push_back("active, view " + std::to_string(view->Count("OnActiveItemChanged"))); });
  c->SelectedEquipmentChanged.Add([&] { order.push_back("selected"); });
  c->SetActiveEquipment(c->GetLoadoutEquipment2());
  // Setting the item that is already in use is no change, so it adds no second entry to order.
  c->SetActiveEquipment(c->GetLoadoutEquipment2());
  EXPECT_EQ(order, (std::vector<std::string>{"active, view 0"})) << "once, before the view hears";
  // Id 0 means no item and clears the one in use without an error, unlike the unknown id 77 below.
  c->SetActiveEquipmentById(0);
  EXPECT_EQ(c->GetActiveEquipment(), nullptr);

  kestrel::testing::LogCapture log;
  c->SetActiveEquipmentById(77);
  c->SelectEquipmentById(77);
  EXPECT_EQ(log.Count(engine::LogType::Error, "no item 77"), 2u) << log.Dump();
  // A failed selection keeps the old one, so the character is not left without a selected item.
  EXPECT_EQ(c->GetSelectedEquipment(), c->GetLoadoutEquipment1());

  const int told = view->Count("OnSelectedItemChanged");  // the starting item's view set-up told it already
  c->SelectEquipmentById(2);
  EXPECT_EQ(c->GetSelectedEquipment(), c->GetLoadoutEquipment2());
  EXPECT_EQ(order.back(), "selected");
  EXPECT_EQ(view->Count("OnSelectedItemChanged"), told + 1);

  EXPECT_EQ(c->FindItemByObjectId(ecs::PackedId(0xABCD000000010001ull)), nullptr) << "plain items spawn nothing";
  EXPECT_FALSE(c->HasZeroAttribute15());
  EXPECT_EQ(Character::GetSlotIdOfEquipment(1002), 2);
  // Item config 61 leads to the second loadout item here, and the second argument replaces its
  // count.
  c->TryUseItemConfig(61, 9);
  EXPECT_EQ(c->GetLoadoutEquipment2()->GetCount(), 9);
}

// An item kind that spawns scene objects.
struct Placed final : ISpawnedItemObject {
  battle::ISourceItem* source = nullptr;
  ecs::PackedId id;
  engine::Vector3 position;
  bool active = false;
  battle::ISourceItem* GetSourceItem() const override { return source; }
  ecs::PackedId GetId() const override { return id; }
  void SetId(ecs::PackedId i) override { id = i; }
  void SetPosition(const engine::Vector3& p) override { position = p; }
  void SetRotation(const engine::Quaternion&) override {}
  void SetActive(bool on) override { active = on; }
};
// An item that can spawn an object, with switches for the test. It hands out its own member each
// time, so the object lives exactly as long as the item and the character that owns it.
struct Placer final : Equipment, IItemObjectSource {
  Placer(int32_t id, Character* owner) : Equipment(id, owner) {}
  ISpawnedItemObject* CreateObject() override {
    // Stands for an item that fails to make its object, the case in which SpawnItemObject has to
    // log an error and return null.
    if (!give) return nullptr;
    object.source = this;
    return &object;
  }
  void OnSpawned(ISpawnedItemObject*, int32_t, const std::any&, const std::any&, const engine::Vector3&,
                 const engine::Vector3&) override {
    // Records the order of the steps: the item hears of the spawn while its object is still
    // switched off, and SetActive(true) comes after.
    spawnedWhileInactive = !object.active;
  }
  void Release(battle::IItemObject*, int32_t reason) override { released = reason; }
  bool give = true;
  bool spawnedWhileInactive = false;
  int released = 0;
  Placed object;
};

TEST_F(CharacterCreate, ItemsSpawnAndTakeBackTheirObjects) {
  ItemClass placer;
  placer.Stem = "Tool";
  placer.MakeItem = [](int32_t id, Character* owner) { return std::make_unique<Placer>(id, owner); };
  // Registered before the character is made, because its items are created during that call. The
  // cast to Placer below fails if the class was not picked for slot 21.
  ItemClasses::Register(std::move(placer));
  Character* c = Make(Spawn(3, 1001, 1002, {51}));  // entry 51: a kept item of equipment 1021, slot 21
  ASSERT_NE(c, nullptr);
  auto* item = dynamic_cast<Placer*>(c->GetItem(21));
  ASSERT_NE(item, nullptr);
  // The low 16 bits are 0x0015, which is 21. The 0x0045 above them and the higher part play no
  // part in finding the item.
  const ecs::PackedId id(0x0123456700450015ull);  // slot 21 in the low bits
  EXPECT_EQ(c->FindItemByObjectId(id), item) << "only the low 16 bits choose the item";
  ISpawnedItemObject* o = c->SpawnItemObject(id, 1, {}, {}, {1, 2, 3}, {0, 90, 0});
  ASSERT_EQ(o, &item->object);
  EXPECT_TRUE(item->spawnedWhileInactive);
  EXPECT_TRUE(item->object.active);
  EXPECT_EQ(item->object.position.y, 2);
  EXPECT_EQ(Context().FindItemObject(id), o);
  // Undoes the spawn in full: the object is switched off, its item gets it back with reason 2, and
  // the context forgets the id.
  c->DespawnItemObject(o);
  EXPECT_FALSE(item->object.active);
  EXPECT_EQ(item->released, 2);
  EXPECT_EQ(Context().FindItemObject(id), nullptr);

  // The same id is used again, which works because the despawn above freed it in the context.
  item->give = false;
  kestrel::testing::LogCapture log;
  EXPECT_EQ(c->SpawnItemObject(id, 1, {}, {}, {}, {}), nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "gave no object"), 1u) << log.Dump();
}

TEST_F(CharacterCreate, ItemObjects) {
  kestrel::testing::LogCapture log;
  // An item without an owner gets defaults that stand for nothing: slot 255, no limit on its count
  // and an unchanged move speed.
  Equipment loose(10010, nullptr);
  EXPECT_EQ(loose.GetSlotId(), 255);
  EXPECT_EQ(loose.GetCharacter(), nullptr);
  EXPECT_EQ(loose.GetCount(), -1);
  EXPECT_FLOAT_EQ(loose.GetMoveSpeedFactor(), 1.0f);
  EXPECT_EQ(loose.GetConfigB()->GetToolConfigPath(), "tools/rifle");

  Equipment half(10020, nullptr);
  EXPECT_FLOAT_EQ(half.GetMoveSpeedFactor(), 0.5f) << "column 10 / 100";
  EXPECT_EQ(half.GetAsset(), nullptr) << "an empty path loads nothing";

  // Two loadout-kind items: the later one is the character's last loadout item.
  Character owner;
  Equipment first(10020, &owner);
  Equipment second(10030, &owner);
  EXPECT_EQ(owner.GetLastLoadoutEquipment(), &second);
}

TEST_F(CharacterCreate, WeaponRounds) {
  Character owner;
  WeaponItem rifle(10010, &owner);  // magazine 30
  // Row 10010 has a magazine of 30: 12 loaded and 10 spare give 22, as the reserve runs out before
  // the missing 18 are filled. A spare of -1 has no limit, so the magazine fills to 30 and the
  // reserve stays -1. Row 10040 sets no capacity, so all 50 spare rounds go in, making 62. With a
  // limitless reserve as well, the loaded count becomes -1 too.
  struct Case {
    int32_t capacityRow, loaded, spare, wantLoaded, wantSpare;
  } reloads[] = {{10010, 12, 10, 22, 0}, {10010, 12, -1, 30, -1}, {10040, 12, 50, 62, 0}, {10040, 12, -1, -1, -1}};
  for (const Case& k : reloads) {
    WeaponItem w(k.capacityRow, &owner);
    w.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{k.loaded, k.spare, true});
    w.ReloadFull();
    EXPECT_EQ(w.GetLoaded(), k.wantLoaded) << k.capacityRow << " " << k.loaded << " " << k.spare;
    EXPECT_EQ(w.GetSpare(), k.wantSpare) << k.capacityRow << " " << k.loaded << " " << k.spare;
  }
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{-1, 0, false});
  rifle.LoadOneRound();
  // A loaded count of -1 is no number to add to: loading one round leaves it at -1 and does not
  // turn it into 0.
  EXPECT_EQ(rifle.GetLoaded(), -1);
  EXPECT_EQ(rifle.GetSpare(), 0) << "never below 0";
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{5, 0, false});
  rifle.LoadOneRound();
  EXPECT_EQ(rifle.GetLoaded(), 5) << "an empty reserve gives no round";
  rifle.Set(battle::prop::SetAmmoCounts{}, battle::AmmoRecord{5, 2, false});
  rifle.LoadOneRound();
  EXPECT_EQ(rifle.GetLoaded(), 6);
  EXPECT_EQ(rifle.GetSpare(), 1);
  // The counts were set with the flag false, so the true read below comes from using the round.
  rifle.UseLoadedRound();
  EXPECT_TRUE(rifle.GetAmmoFlag());
  EXPECT_FLOAT_EQ(rifle.GetAimInDuration(), rifle.GetBaseAimInDuration()) << "nothing in use: unscaled";
  // The factor applies only while the weapon is the owner's active item, which is why the same
  // duration is read before and after this call.
  owner.SetActiveEquipment(&rifle);  // column 15 of the rifle's row is 1
  EXPECT_FLOAT_EQ(rifle.GetAimInDuration(), rifle.GetBaseAimInDuration() * rifle.GetConfig()->GetAimInFactor());

  // Created through the class registry and not directly, since the test is also about which class
  // equipment 1005 leads to.
  auto linked = ItemClasses::Create(1005, 0, &owner);
  auto* l = dynamic_cast<LinkedWeaponItem*>(linked.get());
  ASSERT_NE(l, nullptr);
  ASSERT_NE(l->GetWeaponRow(), nullptr) << "the weapon its row names";
  EXPECT_FLOAT_EQ(l->GetLinkedRowColumn6(), 0.5f);
  EXPECT_FLOAT_EQ(l->GetLinkedRowColumn7(), 0.4f);
}


TEST_F(CharacterCreate, TheBattlesDisplayIdOverrideReplacesTheRowsAsDisplayAndMaximumAndIsCutTo16Bits) {
  Character* plain = Make(Spawn(3));
  ASSERT_NE(plain, nullptr);
  // Cut to 16 bits like the override, so the row's value and the override's are compared in the
  // same range.
  const int32_t own = static_cast<uint16_t>(plain->GetCharacterRow()->GetColumn15());
  settings::RowOverrideCache::RestoreAll();  // the weapons made with the character subscribed to a cache
  EXPECT_EQ(plain->GetDefaultDisplayId(), own);
  EXPECT_EQ(plain->GetMaxHealth(), own);
  EXPECT_FALSE(settings::RowOverrideCache::HasInstance()) << "reading creates no cache";

  auto& cache = settings::RowOverrideCache::GetInstance();
  // 0x12345 loses its top digit and reads as 0x2345, and -1 reads as 65535. The 0 shows that zero
  // is an override too and does not mean that none is set.
  const std::pair<int32_t, int32_t> cases[] = {{0x12345, 0x2345}, {-1, 0xFFFF}, {0, 0}};
  for (auto [set, read] : cases) {
    cache.SetDisplayIdOverride(set);
    EXPECT_EQ(plain->GetDefaultDisplayId(), read) << set;
    EXPECT_EQ(plain->GetMaxHealth(), read) << "the bars' maximum follows the override: " << set;
  }
  cache.SetDisplayIdOverride(77);
  Character* c = Make(Spawn(4));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetDisplayPair(), IdPair(77, 0)) << "a new character starts with the override";
  // An empty value removes the override, and the existing character reads its own row again. The
  // default id is worked out at each call and not stored at creation.
  cache.SetDisplayIdOverride(std::nullopt);
  EXPECT_EQ(c->GetDefaultDisplayId(), own);
  // The cache is shared, so it is cleared here to keep the override out of later tests.
  settings::RowOverrideCache::RestoreAll();
}

/// Appearance models: every instantiated path gets parts for each detail level and material list.
class CharacterAppearance : public CharacterCreate {
 protected:
  CharacterAppearance() {
    // Replaces model loading with small made-up models. The path is recorded before the missing_
    // check, so asked_ also lists a model that then fails.
    render::ModelLoader::SetInstantiator([this](const std::string& path, int) -> engine::Ref<engine::GameObject> {
      if (path.starts_with("models/items/")) return nullptr;  // the items' own models are not the body's
      asked_.push_back(path);
      if (missing_ == path) return nullptr;
      auto model = engine::GameObject::Create(path);
      // The numbers are material slots. The body part has two, one more than a skin list fills in
      // these tests, to show what happens to the slot left over.
      const std::pair<const char*, size_t> parts[] = {
          {"Coat_Body_LOD0", 2}, {"Coat_Head_LOD1", 1}, {"Coat_Legs_LOD2", 1}, {"Cape", 1}};
      for (auto [name, slots] : parts) {
        // The model's path becomes part of the name. Once the parts have moved to the view's body,
        // that is the only way to tell which model they came from.
        auto part = engine::GameObject::Create(path + "/" + name);
        part->transform()->SetParent(model->transform(), false);
        // Builds a list of the given length with null materials, so any material found later was
        // put there by the dressing.
        part->AddComponent<engine::SkinnedMeshRenderer>()->SetSharedMaterials(
            std::vector<engine::Ref<engine::Material>>(slots));
      }
      // Kept so that a test can see that the loaded models themselves are destroyed after their
      // parts were taken.
      models_.push_back(model);
      return model;
    });
    for (const char* name : {"gold_a1", "gold_a2", "gold_a3", "gold_b1", "gold_b2", "gold_b3"}) {
      auto m = engine::Material::Create(engine::Ref<engine::Shader>());
      materials_[name] = m;
      source_->assets[std::string("materials/skins/") + name] = engine::Ref<engine::Object>(m.get());
    }
  }
  // The instantiator captures this and is shared, so it is removed here. The base destructor,
  // which destroys the characters, runs after this one.
  ~CharacterAppearance() override { render::ModelLoader::SetInstantiator(nullptr); }

  static engine::Ref<engine::GameObject> ObjectOf(ICharacterView* view) {
    auto* component = dynamic_cast<engine::Component*>(view);
    return component ? component->gameObject() : nullptr;
  }
  /// The materials of the part `name` the view's body took from the model at `path`.
  static std::vector<engine::Ref<engine::Material>> MaterialsOf(const engine::Ref<engine::GameObject>& view,
                                                                const std::string& path, const std::string& name) {
    // The argument true includes inactive objects, so parts are found even while a view is
    // switched off.
    for (const auto& r : view->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
      if (r->gameObject()->name() == path + "/" + name) return r->sharedMaterials();
    }
    // Marks the test as failed but lets it go on. The empty list returned next then differs from
    // any expected list.
    ADD_FAILURE() << "no part " << path << "/" << name;
    return {};
  }
  // A null name gives a null slot, which is how a test writes down a slot that is expected to stay
  // unfilled.
  std::vector<engine::Ref<engine::Material>> Mats(std::initializer_list<const char*> names) {
    std::vector<engine::Ref<engine::Material>> out;
    for (const char* n : names) out.push_back(n ? materials_[n] : nullptr);
    return out;
  }

  std::vector<std::string> asked_;
  std::string missing_;
  std::vector<engine::Ref<engine::GameObject>> models_;
  std::map<std::string, engine::Ref<engine::Material>> materials_;
};

// The cosmetics 103 and 203 choose the gold skin rows.
TEST_F(CharacterAppearance, TheFirstViewWearsBothSkinRowsAndTheSecondTheSecondViewModel) {
  kestrel::testing::LogCapture log;
  Character* c = Make(Spawn(3, 1001, 1002, {}, {}, engine::Quaternion::identity(), 1, 0, {103, 203}));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->GetSkinRow(), nullptr);
  ASSERT_NE(c->GetSkinRowB(), nullptr);
  const std::string body = "models/skins/rook_gold/body", head = "models/skins/rook_gold/head";
  // Creation loads only the models for the first view, body before head. The second view's model
  // is not asked for until that view is made.
  EXPECT_EQ(asked_, (std::vector<std::string>{body, head}));
  // A reference turns false once its object is destroyed, even though the vector still holds it.
  for (const auto& model : models_) EXPECT_FALSE(model) << "the loaded models are destroyed at once";

  engine::Ref<engine::GameObject> first = ObjectOf(c->GetOrCreateFirstView());
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->activeSelf()) << "the current view is switched on when it is attached";
  // Part A's three lists, then part B's, each onto the parts named for it.
  EXPECT_EQ(MaterialsOf(first, body, "Coat_Head_LOD1"), Mats({"gold_a1"}));
  // The list has one material and the part has two slots, so only the first slot is filled and the
  // second stays null.
  EXPECT_EQ(MaterialsOf(first, body, "Coat_Body_LOD0"), Mats({"gold_a2", nullptr}));
  EXPECT_EQ(MaterialsOf(first, body, "Coat_Legs_LOD2"), Mats({"gold_a3"}));
  EXPECT_EQ(MaterialsOf(first, head, "Coat_Head_LOD1"), Mats({"gold_b1"}));
  EXPECT_EQ(MaterialsOf(first, head, "Coat_Body_LOD0"), Mats({"gold_b2", nullptr}));
  EXPECT_EQ(MaterialsOf(first, head, "Coat_Legs_LOD2"), Mats({"gold_b3"}));
  EXPECT_EQ(MaterialsOf(first, head, "Cape"), Mats({nullptr})) << "a part no list names keeps its slots";
  // The detail levels hold part A's parts, then part B's.
  const std::vector<engine::LOD> lods = first->GetComponent<engine::LODGroup>()->GetLODs();
  ASSERT_EQ(lods.size(), 3u);
  for (size_t level = 0; level < 3; ++level) {
    // Each model has one part per level, which makes two. The Cape carries no level in its name
    // and is in none of the groups.
    ASSERT_EQ(lods[level].renderers.size(), 2u) << level;
    EXPECT_EQ(lods[level].renderers[0]->gameObject()->name().rfind(body, 0), 0u) << level;
    EXPECT_EQ(lods[level].renderers[1]->gameObject()->name().rfind(head, 0), 0u) << level;
  }

  // The second variant: only part A's second-view model, dressed from its second list.
  asked_.clear();
  engine::Ref<engine::GameObject> second = ObjectOf(c->GetOrCreateSecondView());
  ASSERT_TRUE(second);
  EXPECT_EQ(asked_, (std::vector<std::string>{"models/skins/rook_gold/body_fv"}));
  EXPECT_TRUE(second->activeSelf());
  EXPECT_EQ(MaterialsOf(second, asked_[0], "Coat_Body_LOD0"), Mats({"gold_a2", nullptr}));
  // This variant is dressed from one list only, the one for its LOD0 part, so the head part keeps
  // its empty slot.
  EXPECT_EQ(MaterialsOf(second, asked_[0], "Coat_Head_LOD1"), Mats({nullptr}));
  EXPECT_EQ(second->GetComponent<engine::LODGroup>()->GetLODs()[0].renderers.size(), 1u);
  c->GetOrCreateSecondView();
  EXPECT_EQ(asked_.size(), 1u) << "a cached variant is not dressed again";
  EXPECT_EQ(log.Count(engine::LogType::Error, "appearance"), 0u) << log.Dump();
}

TEST_F(CharacterAppearance, PlainRowsAndMissingModelsLeaveTheBodyBare) {
  kestrel::testing::LogCapture log;
  // The sample's default rows name its battle models.
  ASSERT_NE(Make(Spawn(2)), nullptr);
  EXPECT_EQ(asked_, (std::vector<std::string>{"models/skins/rook/battle_body", "models/skins/rook/battle_head"}));
  asked_.clear();
  // Rows naming no model leave the body bare.
  const auto skins = config::ConfigTables::GetSkinTable();
  const auto skinsB = config::ConfigTables::GetSkinTableB();
  // One row in each table with nothing but its key set, 101 here and 201 below. These take the
  // place of the default rows, so the character finds a row that names no model.
  std::vector<config::SkinRow> rows(1);
  rows[0].SetColumn0(101);
  auto plainSkins = std::make_shared<config::SkinTable>();
  plainSkins->SetRows(std::move(rows));
  std::vector<config::SkinRowB> rowsB(1);
  rowsB[0].SetColumn0(201);
  auto plainSkinsB = std::make_shared<config::SkinTableB>();
  plainSkinsB->SetRows(std::move(rowsB));
  config::ConfigTables::SetSkinTable(plainSkins);
  config::ConfigTables::SetSkinTableB(plainSkinsB);
  Character* plain = Make(Spawn(3));
  // The sample tables are put back before the first assertion, because a failing ASSERT returns at
  // once and would leave the plain tables installed.
  config::ConfigTables::SetSkinTable(skins);
  config::ConfigTables::SetSkinTableB(skinsB);
  ASSERT_NE(plain, nullptr);
  EXPECT_TRUE(asked_.empty()) << "plain rows name no models";
  EXPECT_TRUE(ObjectOf(plain->GetView())->GetComponent<engine::LODGroup>()->GetLODs()[0].renderers.empty());

  // A model that cannot be made is logged and gives no parts; the other one still dresses the body.
  missing_ = "models/skins/rook_gold/body";
  // The character is still created although its body model fails, since a missing model is not a
  // reason to refuse it.
  Character* c = Make(Spawn(4, 1001, 1002, {}, {}, engine::Quaternion::identity(), 1, 0, {103, 203}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Error, "rook_gold/body"), 1u) << log.Dump();
  const std::vector<engine::LOD> lods = ObjectOf(c->GetView())->GetComponent<engine::LODGroup>()->GetLODs();
  // Only the head model gave parts, so the first level holds its one part where it would hold two
  // with both models present.
  ASSERT_EQ(lods[0].renderers.size(), 1u);
  EXPECT_EQ(lods[0].renderers[0]->gameObject()->name(), "models/skins/rook_gold/head/Coat_Body_LOD0");
}

}  // namespace
}  // namespace kestrel::character
