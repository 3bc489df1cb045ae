/*
 * Decides by view id whether a view's class passes, using one class-to-id lookup shared by all
 * filters.
 */
#include "core/ViewFilter.h"

namespace kestrel {
namespace {
// A function-local static is built on first use, so a lookup can be installed even during static
// initialisation.
ViewFilter::IdLookup& Lookup() {
  static ViewFilter::IdLookup lookup;
  return lookup;
}
}  // namespace

void ViewFilter::SetIdLookup(IdLookup lookup) { Lookup() = std::move(lookup); }

int ViewFilter::LookupId(std::type_index viewClass) { return Lookup() ? Lookup()(viewClass) : kNoViewId; }

bool ViewFilter::Lenient(std::type_index viewClass) const {
  const int id = LookupId(viewClass);
  if (id == kNoViewId) return true;
  return predicate_(id);
}

bool ViewFilter::Strict(std::type_index viewClass) const {
  const int id = LookupId(viewClass);
  if (id == kNoViewId) throw ViewIdNotFoundException(id);
  return predicate_(id);
}

}  // namespace kestrel
