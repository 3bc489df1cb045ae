#include "ecs/PackedIdSource.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/Clock.h"
#include "engine/Player.h"
#include "support/LogCapture.h"

namespace kestrel::ecs {
namespace {

struct ObjectIdValue {
  uint64_t id = 0;
};
class ObjectIdCarrier : public EcsValueBehaviour<ObjectIdValue> {};
class ObjectIdSource : public EntityPackedIdSource<ObjectIdValue> {};
class SilentSource : public engine::Behaviour, public IPackedIdSource {
 public:
  std::optional<PackedId> GetPackedId() const override { return std::nullopt; }
};
class Collider : public engine::Behaviour {};

class PackedIdLookupTest : public ::testing::Test {
 protected:
  std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
  engine::Player player{clock};
};

TEST_F(PackedIdLookupTest, EntitySourceAnswersTheEntitysIdComponent) {
  auto go = engine::GameObject::Create("crate");
  // Kept inactive while it is put together, so the id value is already set when activation brings
  // the carrier, the entity and the source to life.
  go->SetActive(false);
  go->AddComponent<ObjectIdCarrier>()->value.id = 0x0040000100020003ull;
  go->AddComponent<EntityBehaviour>();
  go->AddComponent<ObjectIdSource>();
  auto collider = go->AddComponent<Collider>();
  go->SetActive(true);

  testing::LogCapture log;
  EXPECT_EQ(PackedIdLookup::FromComponent(collider), PackedId(0x0040000100020003ull));
  EXPECT_EQ(PackedIdLookup::FromGameObject(go), PackedId(0x0040000100020003ull));
  EXPECT_EQ(log.Errors(), 0u);

  // Once the entity is gone the source has nothing to answer, and the lookup says so.
  engine::Object::DestroyImmediate(go->GetComponent<EntityBehaviour>());
  EXPECT_EQ(PackedIdLookup::FromGameObject(go), std::nullopt);
  EXPECT_EQ(log.Errors(), 1u) << log.Dump();
}

TEST_F(PackedIdLookupTest, ObjectWithoutSourceGivesNoneQuietly) {
  auto go = engine::GameObject::Create("wall");
  auto collider = go->AddComponent<Collider>();
  testing::LogCapture log;
  EXPECT_EQ(PackedIdLookup::FromComponent(collider), std::nullopt);
  EXPECT_EQ(PackedIdLookup::FromGameObject(go), std::nullopt);
  EXPECT_EQ(PackedIdLookup::FromComponent(nullptr), std::nullopt);
  EXPECT_EQ(PackedIdLookup::FromGameObject(nullptr), std::nullopt);
  // A source without an EntityBehaviour beside it has no entity to read.
  go->AddComponent<ObjectIdSource>();
  // A source is present now, but this goes through the component form, which gives none without
  // logging, so the error count stays at zero.
  EXPECT_EQ(PackedIdLookup::FromComponent(collider), std::nullopt);
  EXPECT_EQ(log.Errors(), 0u) << log.Dump();
}

TEST_F(PackedIdLookupTest, SourceAnsweringNoneIsLoggedOncePerObjectLookup) {
  auto go = engine::GameObject::Create("ghost");
  go->AddComponent<SilentSource>();
  testing::LogCapture log;
  EXPECT_EQ(PackedIdLookup::FromGameObject(go), std::nullopt);
  // A repeated miss is not suppressed: two lookups on the same object give two errors, and the
  // text names the object so it can be found.
  EXPECT_EQ(PackedIdLookup::FromGameObject(go), std::nullopt);
  EXPECT_EQ(log.Errors(), 2u);
  EXPECT_TRUE(log.Contains("ghost"));
  EXPECT_EQ(PackedIdLookup::FromComponent(go->transform()), std::nullopt);
  EXPECT_EQ(log.Errors(), 2u) << "the component lookup does not log";
}

}  // namespace
}  // namespace kestrel::ecs
