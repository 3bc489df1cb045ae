// The pose blend set's calls and the tween starts' first step.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Player.h"
#include "battle/features/TransformTweens.h"
#include "support/LogCapture.h"

namespace kestrel::settings {
namespace {

// Takes the place of the real commander by having methods with the same names and parameters; it
// derives from nothing. Each call adds one entry to both lists, so the same index in calls and
// durations belongs to the same call.
struct RecordingCommander {
  std::vector<std::string> calls;
  std::vector<float> durations;
  void Note(const char* name, float d) {
    calls.emplace_back(name);
    durations.push_back(d);
  }
  void BlendPositionToB(const engine::Vector3&, float d) { Note("positionB", d); }
  void BlendRotationToB(const engine::Quaternion&, float d) { Note("rotationB", d); }
  void BlendLookRotationToB(const engine::Quaternion&, float d) { Note("lookB", d); }
  // The calls that take plain numbers have the duration as their first parameter, while those with
  // a vector or a quaternion have it last. Each method hands Note() the one that is the duration.
  void BlendStateHeightTo(float d, float, float, float) { Note("height", d); }
  void BlendAimRotationToB(float d, float, float, float, float) { Note("aimB", d); }
  void BlendPositionTo(const engine::Vector3&, float d) { Note("position", d); }
  void BlendRotationTo(const engine::Quaternion&, float d) { Note("rotation", d); }
  void BlendLookRotationTo(const engine::Quaternion&, float d) { Note("look", d); }
  // Noted as "body" after the BodyVector field that leads to this call, not after the method's
  // name.
  void BlendViewPointTo(const engine::Vector3&, float d) { Note("body", d); }
  void BlendAimRotationTo(float d, float, float, float, float) { Note("aim", d); }
};

TEST(TransformTweens, APoseBlendSetCallsOnlyItsValuesInOrder) {
  RecordingCommander commander;
  PoseBlendSet set;
  set.Duration = 0.4f;
  // The body vector is set before the rotation, yet "rotationB" is expected first: the order comes
  // from ApplyPoseBlendSet, not from the order in which the fields were filled.
  set.BodyVector = engine::Vector3{0, 1, 0};
  set.RotationB = engine::Quaternion::identity();
  TransformTweens::ApplyPoseBlendSet(commander, set);
  EXPECT_EQ(commander.calls, (std::vector<std::string>{"rotationB", "body"}));
  EXPECT_EQ(commander.durations, (std::vector<float>{0.4f, 0.4f}));
  // A new recorder, so the two calls of the first run do not count here.
  RecordingCommander all;
  // Zero vectors and identity rotations count as values: what matters is that a field has been
  // set, not what it holds. With the two fields kept from above, all ten calls are due.
  set.PositionB = set.Position = set.HeightOffset = engine::Vector3{};
  set.LookRotationB = set.AimRotationB = set.Rotation = set.LookRotation = set.AimRotation = engine::Quaternion::identity();
  TransformTweens::ApplyPoseBlendSet(all, set);
  EXPECT_EQ(all.calls, (std::vector<std::string>{"positionB", "rotationB", "lookB", "height", "aimB", "position",
                                                 "rotation", "look", "body", "aim"}));
}

TEST(TransformTweens, ATweenStartSetsTheFromValueAtOnceAndAnObjectWithoutAnEntityIsLogged) {
  engine::Player player;
  engine::Ref<engine::GameObject> object = engine::GameObject::Create("object");
  kestrel::testing::LogCapture log;
  // The object has no EntityBehaviour, so there is no entity to carry the tween. The start value
  // is still written to the transform, and the missing entity costs one logged error instead of
  // stopping the call.
  TransformTweens::MoveFromTo(*object->transform(), ecs::IdIndexPair{ecs::PackedId(9), 0}, {2, {1, 2, 3}, {4, 5, 6}});
  EXPECT_EQ(object->transform()->localPosition(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(log.Errors(), 1u);
  engine::Object::DestroyImmediate(object.get());
}

}  // namespace
}  // namespace kestrel::settings
