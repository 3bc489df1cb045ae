/*
 * Writes the error messages for lookups that found no path or no component under a transform.
 */
#include "core/Log.h"
#include "core/TransformUtil.h"

namespace kestrel {

// A null root gets its own message, as it has neither a name nor an object to attach.
void TransformFinder::ReportMissingPath(const engine::Ref<engine::Transform>& root, std::string_view path) {
  if (!root) {
    Log::ErrorFormat("TransformFinder: no root to find \"{0}\" under", path);
    return;
  }
  Log::ErrorFormatWithContext(root.get(), "TransformFinder: \"{0}\" not found under {1}", path, root->name());
}

// The child must exist, because its name goes into the message.
void TransformFinder::ReportMissingComponent(const engine::Ref<engine::Transform>& child, std::string_view path,
                                             const std::string& typeName) {
  Log::ErrorFormatWithContext(child.get(), "TransformFinder: \"{0}\" has no {1} on {2}", path, typeName,
                              child->name());
}

}  // namespace kestrel
