/*
 * Supplies the module's Init by sharing a coroutine that yields null once.
 */
#include "core/animgraph/ParameterTable.h"

#include "engine/Coroutine.h"

namespace kestrel {

namespace {
engine::Routine OneFrame() { co_yield nullptr; }
}  // namespace

engine::EnumeratorPtr ParameterTable::Init() { return OneFrame().Share(); }

}  // namespace kestrel
