#pragma once
// How often a raised sight gave way to a weapon switch asked for while it was
// up (the aim state left toward the pending switch), for the run's summary.

namespace kestrel::character {

int AimLeftForSwitches();

}  // namespace kestrel::character
