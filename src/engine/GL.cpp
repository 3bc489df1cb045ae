/*
 * Keeps one static record that Clear overwrites and counts, so the readers return copies of the
 * latest call's values, or the defaults when nothing was cleared.
 */
#include "engine/GL.h"

namespace kestrel::engine {

namespace {
struct Record {
  int count = 0;
  GL::ClearRecord last;
};
Record& State() {
  static Record r;
  return r;
}
}  // namespace

void GL::Clear(bool clearDepth, bool clearColor, Color background, float depth) {
  Record& r = State();
  ++r.count;
  r.last = {clearDepth, clearColor, background, depth};
}

int GL::clearCount() { return State().count; }
GL::ClearRecord GL::lastClear() { return State().last; }
void GL::ResetRecord() { State() = Record(); }

}  // namespace kestrel::engine
