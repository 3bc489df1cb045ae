/*
 * Holds the cursor's bulk copy, its wipe and its error exit; the bounds check itself happens in
 * Take.
 */
#include "net/lobby/TaggedCursor.h"

#include <cstring>

#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

// Take runs even without a target, so skipping is bounds-checked too. Room in the target is the
// caller's duty.
void TaggedCursor::Read(uint8_t* target, int offset, int64_t count) {
  const uint8_t* p = Take(count);
  if (target && count > 0) std::memcpy(target + offset, p, static_cast<size_t>(count));
}

void TaggedCursor::Clear() {
  if (!array_.empty()) std::memset(array_.data(), 0, array_.size());
  begin_ = position_ = end_ = 0;
}

void TaggedCursor::Fail() { TaggedFormat::Fail("tagged message read outside its region"); }

}  // namespace kestrel::net
