/*
 * Orders links by folding three comparisons into one signed number.
 */
#include "battle/targets/PrioritizedLink.h"

#include <typeinfo>

namespace kestrel::battle {

namespace {
template <class T>
int Sign(T a, T b) {
  // Comparing instead of subtracting the values avoids integer overflow.
  return (a > b) - (a < b);
}
const PrioritizedLink* AsLink(const engine::Object* o) {
  if (!o) return nullptr;
  auto* link = dynamic_cast<const PrioritizedLink*>(o);
  if (!link) throw std::bad_cast();
  return link;
}
}  // namespace

int PrioritizedLink::Compare(const PrioritizedLink* a, const PrioritizedLink* b) {
  if (a == b) return 0;
  if (!b) return 1;
  if (!a) return -1;
  // The weights let an earlier key outweigh the later ones together: higher priority but lower id
  // and instance id gives 4 - 2 - 1 = 1, still positive.
  return 4 * Sign(a->priority, b->priority) + 2 * Sign(a->id, b->id) + Sign(a->GetInstanceID(), b->GetInstanceID());
}

int PrioritizedLink::CompareObjects(const engine::Object* a, const engine::Object* b) { return Compare(AsLink(a), AsLink(b)); }

}  // namespace kestrel::battle
