// What the aim ray meets, against real colliders: characters of either team,
// a character part that refuses the hit but is a marked object, held objects,
// the querying character's blocking effect, and item group substitution.

#include <gtest/gtest.h>

#include "CharacterFixture.h"
#include "support/LogCapture.h"
#include "battle/ObjectOwner.h"
#include "battle/buffs/BuffSet.h"
#include "battle/util/HitProbe.h"
#include "character/input/AimTargetQuery.h"
#include "config/tables/loadout_tables.gen.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "settings/GameLayers.h"

namespace kestrel::character {
namespace {

using engine::Quaternion;
using engine::Vector3;

// Fixture in which every ray starts at (0, 1, 0) and runs along z. Boxes are centred at z = 5 and
// 1 m deep, so a hit on one left in place lands at 4.5. Characters stand far below the ray and are
// met only through the boxes that name them as owner.
class AimTargetQueryTest : public testing::CharacterWorld {
 protected:
  ~AimTargetQueryTest() override {
    // Boxes go before characters, since an owner component on a box points at its character.
    for (auto& o : objects_) engine::Object::DestroyImmediate(o.get());
    for (auto& c : made_) c->Destroy();
  }
  Character* Make(uint8_t id, int team) {
    // The height of -50 minus the id keeps characters off the ray and apart from each other: id 2
    // stands at y = -52.
    made_.push_back(Character::Create(Spawn(id, 1001, 1002, {}, {0, -50.0f - id, 0}, Quaternion::identity(), 1, team),
                                      false));
    return made_.back().get();
  }
  /// A 1 m box 5 m ahead of the origin on `layer`.
  engine::Ref<engine::GameObject> Box(int layer, const char* tag = "Untagged") {
    auto box = engine::GameObject::Create("target");
    box->SetLayer(layer);
    box->SetTag(tag);
    box->transform()->SetPosition({0, 1, 5});
    box->AddComponent<engine::BoxCollider>();
    objects_.push_back(box);
    return box;
  }
  /// A part of `owner` on the character layer.
  engine::Ref<engine::GameObject> Body(Character* owner, const char* tag = "HitBody") {
    auto box = Box(settings::GameLayers::Get(0), tag);
    box->AddComponent<battle::ObjectOwner>()->SetObject(owner);
    return box;
  }
  struct Result {
    int relation;
    int kind;
    Character* target;
    Vector3 point;
  };
  Result Aim(int team, const battle::IBattleObject* querying = nullptr) {
    // Boxes are moved through their transforms, and physics sees the new poses only after this
    // sync. Without it a ray could meet a box where it used to be.
    engine::Physics::SyncTransforms();
    Result r{};
    r.relation = AimTargetQuery::Classify(team, r.kind, r.target, r.point, querying, {0, 1, 0}, {0, 0, 1}, 20);
    return r;
  }
  std::vector<std::unique_ptr<Character>> made_;
  std::vector<engine::Ref<engine::GameObject>> objects_;
};

TEST_F(AimTargetQueryTest, ACharacterIsAnEnemyOrATeammateByItsTeam) {
  Character* other = Make(2, 1);
  Body(other);
  Result r = Aim(2);
  EXPECT_EQ(r.relation, 1);
  EXPECT_EQ(r.kind, 1);
  EXPECT_EQ(r.target, other);
  EXPECT_FLOAT_EQ(r.point.z, 4.5f) << "the near face";
  EXPECT_EQ(Aim(1).relation, 2);

  Character* target = nullptr;
  Vector3 point;
  EXPECT_EQ(AimTargetQuery::IsAimTargetRelevant(1, target, point, nullptr, {0, 1, 0}, {0, 0, 1}, 20), 2);
  EXPECT_EQ(target, other);
  // The near face lies at 4.5, so a reach of 4 ends half a metre short of it.
  EXPECT_EQ(AimTargetQuery::Classify(1, r.kind, r.target, r.point, nullptr, {0, 1, 0}, {0, 0, 1}, 4), 0)
      << "beyond the distance";
}

TEST_F(AimTargetQueryTest, ARefusedPartCountsOnlyAsAMarkedObject) {
  Character* other = Make(2, 1);
  auto body = Body(other);
  body->AddComponent<battle::HitTargetView>()->accepts = false;
  Result r = Aim(1);
  EXPECT_EQ(r.relation, 0) << "refused and unmarked";
  EXPECT_EQ(r.point, Vector3()) << "nothing relevant leaves no point";

  // The mark's own team now decides, not that of the character owning the part: team 1 differs
  // from 3 and gets 1, while team 3 matches and gets 2.
  body->AddComponent<AimMarkedObject>()->ownerTeam = 3;
  r = Aim(1);
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.relation, 1);
  EXPECT_EQ(r.target, nullptr);
  EXPECT_EQ(Aim(3).relation, 2);

  // An excluded tag refuses the part as well.
  auto tagged = Body(other, AimTargetQuery::kExcludedTags[0]);
  // The marked box moves back to a near face at 7.5, leaving the tagged one in front at 4.5. It
  // would still answer kind 2 if reached, so the 0 shows that the query does not look behind a
  // refused part.
  body->transform()->SetPosition({0, 1, 8});
  EXPECT_EQ(Aim(1).relation, 0);
  tagged->AddComponent<AimMarkedObject>()->ownerTeam = 1;
  EXPECT_EQ(Aim(1).kind, 2);
}

TEST_F(AimTargetQueryTest, AHeldObjectIsOwnTeamExactlyForTeamTwo) {
  auto holder = engine::GameObject::Create("holder");
  objects_.push_back(holder);
  auto held = holder->AddComponent<AimHeldObject>();
  // The collider sits on the child and the held-object component on the parent, so the query has
  // to look up the hierarchy. The holder stays at the origin, which leaves the box at z = 5.
  Box(settings::GameLayers::Get(3))->transform()->SetParent(holder->transform());
  for (int team : {1, 2, 3}) {
    Result r = Aim(team);
    EXPECT_EQ(r.kind, 3) << team;
    EXPECT_EQ(r.relation, team == 2 ? 2 : 1) << team;
  }
  Character* target = nullptr;
  Vector3 point;
  EXPECT_EQ(AimTargetQuery::IsAimTargetRelevant(2, target, point, nullptr, {0, 1, 0}, {0, 0, 1}, 20), 0)
      << "held objects are not aim targets";
  held->disabled = true;
  EXPECT_EQ(Aim(2).relation, 0);
  EXPECT_EQ(Aim(2).kind, 0);
}

TEST_F(AimTargetQueryTest, ABlockingEffectKeepsThePointAndMeetsNothing) {
  Character* me = Make(1, 1);
  Character* other = Make(2, 2);
  Body(other);
  // The effect belongs to the querying character, so it counts only when that character is passed
  // in. Unlike a refused part, which leaves a zero point, the blocked query still reports where
  // the ray landed.
  me->GetBuffSetRef().SetBlockingEffect(true);
  Result r = Aim(1, me);
  EXPECT_EQ(r.relation, 0);
  EXPECT_EQ(r.kind, 0);
  EXPECT_FLOAT_EQ(r.point.z, 4.5f);
  me->GetBuffSetRef().SetBlockingEffect(false);
  EXPECT_EQ(Aim(1, me).relation, 1);
}

TEST_F(AimTargetQueryTest, OddCollidersMeetNothing) {
  Character* me = Make(1, 1);
  Body(me);
  EXPECT_EQ(Aim(1, me).relation, 0) << "the querying character is no target";

  // The character's own box moves to a near face at 29.5, beyond the reach of 20, so the next box
  // is the only one the ray can meet.
  objects_.back()->transform()->SetPosition({0, 1, 30});
  auto orphan = Box(settings::GameLayers::Get(0));
  kestrel::testing::LogCapture log;
  EXPECT_EQ(Aim(1).relation, 0);
  EXPECT_EQ(log.Count("no character above it"), 1u) << log.Dump();

  // The capture is still running: the error count of one at the end covers both queries, so this
  // second one must log no error.
  orphan->SetLayer(0);
  orphan->AddComponent<AimMarkedObject>();
  EXPECT_EQ(Aim(1).relation, 0) << "a marked object off the character layer";
  EXPECT_EQ(log.Errors(), 1u);
}

TEST(ItemGroupSubstitutionTest, NothingWithoutARowIdsOrPreferredItems) {
  std::vector<int32_t> ids{3500};
  ItemGroupSubstitution::Apply(nullptr, &ids);
  EXPECT_EQ(ids, std::vector<int32_t>{3500});
  config::ItemRow row;
  ItemGroupSubstitution::Apply(&row, &ids);
  EXPECT_EQ(ids, std::vector<int32_t>{3500});
  // Nothing is left to compare after this call; the test passes if a null list is tolerated.
  ItemGroupSubstitution::Apply(&row, nullptr);
}

}  // namespace
}  // namespace kestrel::character
