// Model files from arbitrary bytes: malformed ones are refused with a logged
// error; a model that is read has a prefab that does not wake (it waits
// under its inactive holder) and whose instances do, and the holder goes
// with the model.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Debug.h"
#include "engine/Player.h"
#include "engine/RenderComponents.h"
#include "render/models/ModelAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel;
  static const bool ready = [] {
    engine::Debug::SetLogEnabled(false);
    engine::RegisterRenderComponents();
    return true;
  }();
  (void)ready;
  engine::Player player;
  auto model = render::ModelAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!model) return 0;
  engine::Ref<engine::GameObject> prefab = model->prefab;
  if (!prefab || prefab->activeInHierarchy()) std::abort();
  engine::Ref<engine::GameObject> instance = engine::Object::Instantiate(prefab);
  if (instance && prefab->activeSelf() && !instance->activeInHierarchy()) std::abort();
  player.Tick();
  model.reset();
  player.Tick();
  if (prefab) std::abort();
  return 0;
}
