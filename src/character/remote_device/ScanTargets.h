#pragma once
// What a device or camera scan reports: the characters the battle camera
// sees, other than those of one team, one entry (id, bone index, bone
// position) per character. Main thread only.

#include <cstdint>
#include <vector>

#include "battle/RequestSender.h"

namespace kestrel::character {

std::vector<battle::RequestSender::CharacterEntry> CollectScanTargets(int32_t excludedTeam);

}  // namespace kestrel::character
