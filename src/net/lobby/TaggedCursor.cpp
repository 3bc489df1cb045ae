#include "net/lobby/TaggedCursor.h"

#include <algorithm>
#include <cstring>

#include "net/lobby/TaggedFormat.h"

namespace kestrel::net {

void TaggedCursor::Read(uint8_t* target, int offset, int64_t count) {
  const uint8_t* p = Take(count);
  if (target && count > 0) std::memcpy(target + offset, p, static_cast<size_t>(count));
}

void TaggedCursor::Clear() {
  int64_t size = static_cast<int64_t>(array_.size());
  int64_t lo = std::clamp<int64_t>(begin_, 0, size);
  int64_t hi = std::clamp<int64_t>(end_, lo, size);
  if (hi > lo) std::memset(array_.data() + lo, 0, static_cast<size_t>(hi - lo));
  begin_ = position_ = end_ = 0;
}

void TaggedCursor::Fail() { TaggedFormat::Fail("tagged message read outside its region"); }

}  // namespace kestrel::net
