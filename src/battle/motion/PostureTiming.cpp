/*
 * Maps motion state ids to configured heights and turns a change between two ids into a blend
 * time. The time is the distance still to cover divided by a speed, and the speed comes from the
 * full height difference and its configured time, so a blend that starts partway takes
 * proportionally less.
 */
#include "battle/motion/PostureTiming.h"

#include <cmath>
#include <limits>

#include "settings/BattleSettings.h"

namespace kestrel::battle {

namespace {
bool In(int id, std::initializer_list<int> ids) {
  for (int i : ids) {
    if (i == id) return true;
  }
  return false;
}
// A full-blend time of 0 or less changes at once.
float Speed(float a, float b, float seconds) {
  // Heights 1.0 and 0.5 with 0.25 s give a speed of 2; a blend from 0.75 to 0.5 then takes 0.125
  // s.
  return seconds > 0 ? std::fabs(a - b) / seconds : std::numeric_limits<float>::infinity();
}
}  // namespace

float PostureTiming::GetPostureHeight(const settings::BattleSettings& s, int id) {
  if (id < 1 || id > 41) return 0;
  if (In(id, {3, 22, 32})) return s.CrouchHeight;
  if (In(id, {4, 5, 24, 25, 33, 34, 35, 36})) return s.ProneHeight;
  if ((id >= 9 && id <= 11) || (id >= 18 && id <= 21) || (id >= 27 && id <= 30)) return 0;
  if (In(id, {37, 38, 41})) return s.AltPoseHeight;
  // Whatever the lists above leave over counts as standing, for example 2, 12 to 17, 23 and 31.
  return s.StandHeight;
}

float PostureTiming::GetStandCrouchSpeed(const settings::BattleSettings& s) {
  return Speed(s.CrouchHeight, s.StandHeight, s.CharacterCore.StandCrouchTime);
}
float PostureTiming::GetStandProneSpeed(const settings::BattleSettings& s) {
  return Speed(s.ProneHeight, s.StandHeight, s.CharacterCore.StandProneTime);
}
float PostureTiming::GetCrouchProneSpeed(const settings::BattleSettings& s) {
  return Speed(s.ProneHeight, s.CrouchHeight, s.CharacterCore.CrouchProneTime);
}

float PostureTiming::GetTransitionSpeed(const settings::BattleSettings& s, int from, int to) {
  const bool toStand = In(to, {1, 7, 8, 26});
  if (toStand && from == 4) return GetStandProneSpeed(s);
  if (toStand && from == 3) return GetStandCrouchSpeed(s);
  if (to == 3 && In(from, {1, 7, 8, 26})) return GetStandCrouchSpeed(s);
  if (to == 3 && from == 4) return GetCrouchProneSpeed(s);
  if (to == 4 && from == 3) return GetCrouchProneSpeed(s);
  if (to == 4 && from == 1) return GetStandProneSpeed(s);
  // From here on only the target id decides, whatever the start was.
  if (In(to, {22, 24, 32, 34})) return GetCrouchProneSpeed(s);
  if (In(to, {23, 25, 31, 33})) return GetStandProneSpeed(s);
  return 10.0f;
}

float PostureTiming::GetTransitionTime(const settings::BattleSettings& s, int from, int to, float fromHeight,
                                       float toHeight) {
  const float distance = std::fabs(fromHeight - toHeight);
  // Equal heights, or a pair that changes at once, take no time (never inf or NaN).
  if (distance == 0) return 0;
  const float speed = GetTransitionSpeed(s, from, to);
  // Speed is 0 when the two configured heights are equal though the passed heights differ;
  // dividing by it would give infinity.
  return std::isinf(speed) || speed <= 0 || std::isnan(speed) ? 0.0f : distance / speed;
}

}  // namespace kestrel::battle
