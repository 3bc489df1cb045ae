#pragma once
// The battle camera's per-layer cull distances as the server sends them
// (1000040). The values go straight into the camera, so the one way to read
// them turns a NaN or negative distance into 0 (no culling distance).

#include <array>

#include "net/battle/messages/messages_notices.gen.h"

namespace kestrel::net {

std::array<float, 32> BattleCullDistances(const BattleMessage1000040& message);

}  // namespace kestrel::net
