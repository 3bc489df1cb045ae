/*
 * Throttles a periodic check with one stored next-run time, which starts at minus infinity so that
 * the first call passes.
 */
#include "render/mesh/ModelUtilities.h"

#include <limits>

namespace kestrel::render {

namespace {
double& NextRun() {
  static double next = -std::numeric_limits<double>::infinity();
  return next;
}
}  // namespace

bool ModelUtilities::TryBeginPeriodicCheck(double now, double intervalSeconds) {
  if (now < NextRun()) return false;
  // With now 12 and interval 5, calls before 17 are refused and 17 passes.
  NextRun() = now + (intervalSeconds > 0 ? intervalSeconds : 0);
  return true;
}

void ModelUtilities::ResetThrottle() { NextRun() = -std::numeric_limits<double>::infinity(); }

}  // namespace kestrel::render
