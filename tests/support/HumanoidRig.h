/*
 * Builds a bone hierarchy in code and records each bone in a human avatar as it is created. The
 * constructor places the bones through Add, and Bone finds them again by the path that Path spells
 * out. The hierarchy is thus written down twice, in the constructor and in Path, and a change to
 * one needs the same change in the other.
 */
#pragma once
// A small humanoid skeleton under an animator with a human avatar, in a
// T-pose facing +z, and a manual graph whose output drives it:
//
//   Hero (animator)
//     Hips (0, 1, 0)
//       Spine (0, 0.2, 0) / Chest (0, 0.2, 0) / Neck (0, 0.2, 0) / Head (0, 0.1, 0)
//       Chest / LeftUpperArm (-0.2, 0, 0) / LeftLowerArm (-0.3, 0, 0) / LeftHand (-0.3, 0, 0)
//       Chest / RightUpperArm (0.2, 0, 0) / RightLowerArm (0.3, 0, 0) / RightHand (0.3, 0, 0)
//       LeftUpperLeg (-0.1, 0, 0) / LeftLowerLeg (0, -0.45, 0) / LeftFoot (0, -0.45, 0)
//       RightUpperLeg (0.1, 0, 0) / RightLowerLeg (0, -0.45, 0) / RightFoot (0, -0.45, 0)

#include <memory>
#include <string>

#include "engine/Animator.h"
#include "engine/Avatar.h"
#include "engine/GameObject.h"
#include "engine/Playable.h"
#include "engine/Transform.h"

namespace kestrel::testing {


struct HumanoidRig {
  engine::Ref<engine::GameObject> root;
  engine::Ref<engine::Animator> animator;
  // Initialised here because Add already writes to it while the constructor body runs.
  std::shared_ptr<engine::Avatar> avatar = std::make_shared<engine::Avatar>("Hero Avatar");

  // With human set to false the bones are still built and recorded, but the animator is never
  // given the avatar.
  explicit HumanoidRig(bool human = true) {
    using engine::HumanBodyBones;
    using engine::Vector3;
    root = engine::GameObject::Create("Hero");
    animator = root->AddComponent<engine::Animator>();
    // Offsets are relative to the parent, so heights add up: hips 1, chest 1.4, head 1.7, and the
    // feet at 1 - 0.45 - 0.45 = 0.1.
    engine::Ref<engine::Transform> hips = Add("Hips", root->transform(), {0, 1, 0}, HumanBodyBones::Hips);
    engine::Ref<engine::Transform> spine = Add("Spine", hips, {0, 0.2f, 0}, HumanBodyBones::Spine);
    engine::Ref<engine::Transform> chest = Add("Chest", spine, {0, 0.2f, 0}, HumanBodyBones::Chest);
    engine::Ref<engine::Transform> neck = Add("Neck", chest, {0, 0.2f, 0}, HumanBodyBones::Neck);
    Add("Head", neck, {0, 0.1f, 0}, HumanBodyBones::Head);
    // The sign mirrors the x offsets: the left hand ends at -0.2 - 0.3 - 0.3 = -0.8 and the right
    // hand at 0.8.
    for (int side : {-1, 1}) {
      const float s = static_cast<float>(side);
      const std::string n = side < 0 ? "Left" : "Right";
      auto bone = [&](HumanBodyBones left, HumanBodyBones right) { return side < 0 ? left : right; };
      auto upper = Add(n + "UpperArm", chest, {0.2f * s, 0, 0}, bone(HumanBodyBones::LeftUpperArm, HumanBodyBones::RightUpperArm));
      auto lower = Add(n + "LowerArm", upper, {0.3f * s, 0, 0}, bone(HumanBodyBones::LeftLowerArm, HumanBodyBones::RightLowerArm));
      Add(n + "Hand", lower, {0.3f * s, 0, 0}, bone(HumanBodyBones::LeftHand, HumanBodyBones::RightHand));
      auto leg = Add(n + "UpperLeg", hips, {0.1f * s, 0, 0}, bone(HumanBodyBones::LeftUpperLeg, HumanBodyBones::RightUpperLeg));
      auto knee = Add(n + "LowerLeg", leg, {0, -0.45f, 0}, bone(HumanBodyBones::LeftLowerLeg, HumanBodyBones::RightLowerLeg));
      Add(n + "Foot", knee, {0, -0.45f, 0}, bone(HumanBodyBones::LeftFoot, HumanBodyBones::RightFoot));
    }
    if (human) animator->SetAvatar(avatar);
  }

  engine::Ref<engine::Transform> Bone(const std::string& name) const {
    return root->transform()->Find(Path(name));
  }

  // Gives the path below the root, so it starts at Hips and leaves out Hero. LeftHand becomes
  // Hips/Spine/Chest/LeftUpperArm/LeftLowerArm/LeftHand. The name must be one of the rig's bones,
  // because whatever matches no earlier case ends as a foot, on the right side unless it starts
  // with Left.
  static std::string Path(const std::string& name) {
    if (name == "Hips") return "Hips";
    if (name == "Spine") return "Hips/Spine";
    if (name == "Chest") return "Hips/Spine/Chest";
    if (name == "Neck") return "Hips/Spine/Chest/Neck";
    if (name == "Head") return "Hips/Spine/Chest/Neck/Head";
    const bool arm = name.find("Arm") != std::string::npos || name.find("Hand") != std::string::npos;
    const std::string side = name.rfind("Left", 0) == 0 ? "Left" : "Right";
    if (arm) {
      std::string p = "Hips/Spine/Chest/" + side + "UpperArm";
      if (name == side + "UpperArm") return p;
      p += "/" + side + "LowerArm";
      return name == side + "LowerArm" ? p : p + "/" + side + "Hand";
    }
    std::string p = "Hips/" + side + "UpperLeg";
    if (name == side + "UpperLeg") return p;
    p += "/" + side + "LowerLeg";
    return name == side + "LowerLeg" ? p : p + "/" + side + "Foot";
  }

 private:
  engine::Ref<engine::Transform> Add(const std::string& name, engine::Ref<engine::Transform> parent,
                                     engine::Vector3 local, engine::HumanBodyBones bone) {
    auto go = engine::GameObject::Create(name);
    go->transform()->SetParent(parent, false);
    go->transform()->SetLocalPosition(local);
    // The avatar refers to the bone by its object name, so names must stay unique within the rig.
    avatar->SetHumanBone(bone, name);
    return go->transform();
  }
};

}  // namespace kestrel::testing
