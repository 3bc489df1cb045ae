// Serialized asset files (scenes, prefabs, settings) from arbitrary bytes:
// malformed files are refused with a logged error; whatever parses is also
// instantiated, so field values of every shape reach the setters.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedAsset.h"
#include "engine/SerializedFields.h"

namespace {
using namespace kestrel::engine;

// Has a field of each of eight different types, so parsed values meet a setter for numbers, text,
// vectors, colours and lists.
class Target : public Behaviour {
 public:
  int count = 0;
  float speed = 0;
  std::string label;
  Vector3 offset;
  Quaternion turn;
  Color tint;
  std::vector<int> ids;
  std::vector<std::string> names;
};

class Tuning : public ScriptableObject {
 public:
  bool on = false;
  std::vector<float> curve;
};

// Returns true only so that a static initialiser can call it, which makes the registration happen
// once per process.
bool Setup() {
  Debug::SetLogEnabled(false);
  ComponentRegistry::Register<Target>("Target");
  // A field is known by the text name given here, so a member not listed would not be reachable by
  // name.
  SerializedFields::Of<Target>("Target")
      .Field("count", &Target::count)
      .Field("speed", &Target::speed)
      .Field("label", &Target::label)
      .Field("offset", &Target::offset)
      .Field("turn", &Target::turn)
      .Field("tint", &Target::tint)
      .Field("ids", &Target::ids)
      .Field("names", &Target::names);
  ScriptableObjectRegistry::Register<Tuning>("Tuning");
  SerializedFields::Of<Tuning>("Tuning").Field("on", &Tuning::on).Field("curve", &Tuning::curve);
  return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = Setup();
  (void)ready;
  auto asset = SerializedAsset::Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz");
  if (!asset) return 0;
  // Settings files create their object without a player. Other files are instantiated only up to
  // 2000 objects; a larger one is parsed and then dropped.
  if (asset->kind() == SerializedAsset::Kind::Settings) {
    asset->CreateSettings();
  } else if (asset->objectCount() <= 2000) {
    // Exists before the objects are instantiated, and the tick afterwards runs one step with them
    // in place.
    Player player;
    asset->Instantiate();
    player.Tick();
  }
  return 0;
}
