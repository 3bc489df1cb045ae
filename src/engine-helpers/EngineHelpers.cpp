/*
 * Registers two components by name and binds their scene fields, reading the list's container as a
 * path that is turned into a reference in a later step.
 */
#include "engine-helpers/EngineHelpers.h"

#include <string>

#include "engine-helpers/RigidbodySleeper.h"
#include "engine-helpers/SplitTextList.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SerializedFields.h"

namespace kestrel {

void RegisterEngineHelpers() {
  using engine::FieldValue;
  using engine::SerializedFields;
  engine::ComponentRegistry::Register<RigidbodySleeper>("RigidbodySleeper");
  SerializedFields::Of<RigidbodySleeper>("RigidbodySleeper")
      .Field("speedThreshold", &RigidbodySleeper::speedThreshold)
      .Field("framesRequired", &RigidbodySleeper::framesRequired);
  engine::ComponentRegistry::Register<SplitTextList>("SplitTextList");
  SerializedFields::Of<SplitTextList>("SplitTextList").Custom("container", [](SplitTextList& list, const FieldValue& v) {
    std::string path;
    if (!v.Get(path)) return false;
    // Held as a Ref, so the deferred step can tell that the list was destroyed in the meantime and
    // return.
    engine::Ref<SplitTextList> self(&list);
    SerializedFields::AfterBuild([self, path] {
      if (!self) return;
      engine::Transform* t = SerializedFields::ResolvePath(*self, path);
      if (!t) engine::Debug::LogError("SplitTextList.container: nothing at '" + path + "'; left empty.", self.get());
      // Also reached when nothing was found: a null t then replaces whatever container held
      // before.
      self->container = engine::Ref<engine::Transform>(t);
    });
    // True says only that the value was a string; a path that leads nowhere surfaces later, as the
    // logged error.
    return true;
  });
}

}  // namespace kestrel
