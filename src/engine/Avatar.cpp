/*
 * Stores one transform name per human bone, with InTable guarding each index into the table.
 */
#include "engine/Avatar.h"

namespace kestrel::engine {

namespace {
bool InTable(HumanBodyBones bone) {
  const int i = static_cast<int>(bone);
  return i >= 0 && i < static_cast<int>(HumanBodyBones::LastBone);
}
}  // namespace

void Avatar::SetHumanBone(HumanBodyBones bone, std::string transformName) {
  if (!InTable(bone)) return;
  bones_[static_cast<size_t>(bone)] = std::move(transformName);
  human_ = false;
  // Rescans the whole table, because an empty name may have just unmapped the last mapped bone.
  for (const std::string& b : bones_) human_ = human_ || !b.empty();
}

std::string_view Avatar::GetHumanBoneName(HumanBodyBones bone) const {
  return InTable(bone) ? std::string_view(bones_[static_cast<size_t>(bone)]) : std::string_view();
}

}  // namespace kestrel::engine
