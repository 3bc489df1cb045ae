#pragma once
// A humanoid avatar: which transform below an animator plays each human
// bone, by name. An animator with a human avatar gives humanoid streams
// (hand goals, look-at, the IK solve) and answers GetBoneTransform.

#include <array>
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace kestrel::engine {

/// The human bones, in the order the assets store them as numbers.
enum class HumanBodyBones : int {
  Hips = 0,
  LeftUpperLeg = 1,
  RightUpperLeg = 2,
  LeftLowerLeg = 3,
  RightLowerLeg = 4,
  LeftFoot = 5,
  RightFoot = 6,
  Spine = 7,
  Chest = 8,
  Neck = 9,
  Head = 10,
  LeftShoulder = 11,
  RightShoulder = 12,
  LeftUpperArm = 13,
  RightUpperArm = 14,
  LeftLowerArm = 15,
  RightLowerArm = 16,
  LeftHand = 17,
  RightHand = 18,
  LeftToes = 19,
  RightToes = 20,
  LeftEye = 21,
  RightEye = 22,
  Jaw = 23,
  // 24..53: the finger bones.
  UpperChest = 54,
  LastBone = 55,
};

class Avatar final : public Object {
 public:
  explicit Avatar(std::string name = "Avatar") : Object(std::move(name)) {}

  /// Human once any bone is mapped.
  bool isHuman() const { return human_; }
  bool isValid() const { return true; }
  /// Maps a bone to a transform name (an empty name unmaps it); LastBone and
  /// values outside the table are ignored.
  void SetHumanBone(HumanBodyBones bone, std::string transformName);
  /// "" when unmapped or out of range.
  std::string_view GetHumanBoneName(HumanBodyBones bone) const;

 private:
  std::array<std::string, static_cast<size_t>(HumanBodyBones::LastBone)> bones_;
  bool human_ = false;
};

}  // namespace kestrel::engine
