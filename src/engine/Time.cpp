/*
 * Forwards every call to the player that is current at that moment and keeps no state of its own,
 * so a change of the current player shows at the next call.
 */
#include "engine/Time.h"

#include "engine/Player.h"

namespace kestrel::engine {

float Time::deltaTime() { return static_cast<float>(Player::Current().deltaTime()); }
float Time::time() { return static_cast<float>(Player::Current().time()); }
// Returns the same clock as time() without the cast to float. From 131072 seconds, about 36 hours,
// neighbouring floats are 1/64 second apart, too coarse to tell frames apart at high rates.
double Time::timeAsDouble() { return Player::Current().time(); }
float Time::unscaledDeltaTime() { return static_cast<float>(Player::Current().unscaledDeltaTime()); }
float Time::smoothDeltaTime() { return static_cast<float>(Player::Current().smoothDeltaTime()); }
float Time::unscaledTime() { return static_cast<float>(Player::Current().unscaledTime()); }
float Time::fixedTime() { return static_cast<float>(Player::Current().fixedTime()); }
float Time::realtimeSinceStartup() { return static_cast<float>(Player::Current().realtimeSinceStartup()); }
// The uncut counterpart of realtimeSinceStartup, for measuring short spans in a long session.
double Time::realtimeSinceStartupAsDouble() { return Player::Current().realtimeSinceStartup(); }
int Time::frameCount() { return static_cast<int>(Player::Current().frameCount()); }
float Time::timeScale() { return static_cast<float>(Player::Current().timeScale()); }
void Time::SetTimeScale(float scale) { Player::Current().SetTimeScale(scale); }
float Time::fixedDeltaTime() { return static_cast<float>(Player::Current().fixedDeltaTime()); }
void Time::SetFixedDeltaTime(float step) { Player::Current().SetFixedDeltaTime(step); }
float Time::maximumDeltaTime() { return static_cast<float>(Player::Current().maximumDeltaTime()); }
void Time::SetMaximumDeltaTime(float max) { Player::Current().SetMaximumDeltaTime(max); }
bool Time::inFixedTimeStep() { return Player::Current().inFixedTimeStep(); }

}  // namespace kestrel::engine
