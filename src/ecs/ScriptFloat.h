#pragma once
// The one float value the scripts set on an object's entity (ScriptApi.SetEntityFloat).

namespace kestrel::ecs {

struct ScriptFloat {
  float value = 0;
};

}  // namespace kestrel::ecs
