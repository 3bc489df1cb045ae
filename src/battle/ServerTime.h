#pragma once
// The server clock lives in the session library; battle code may keep using these names.
#include "session/ServerTime.h"

namespace kestrel::battle {
using session::ServerTime;
using session::ServerTimer;
using session::ServerTimerCallback;
}  // namespace kestrel::battle
