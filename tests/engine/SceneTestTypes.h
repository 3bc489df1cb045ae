/*
 * Supplies a component and a settings asset, and registers both by name with tables of the fields
 * that data may fill. The component notes in Awake what it can already see, so a test can tell
 * whether its fields and children were in place by then.
 */
#pragma once
// Component and settings types named by the scene and asset fixtures.
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/ScriptableObject.h"
#include "engine/SerializedFields.h"

namespace kestrel::engine::testing {

class FieldProbe : public Behaviour {
 public:
  int hp = 0;
  float speed = 0;
  std::string label;
  Vector3 offset;
  std::vector<int> ids;
  // What Awake saw.
  int hpAtAwake = -1;
  // No child count is negative, so -1 means that Awake has not run.
  int childrenAtAwake = -1;
  // Shared by all instances and not reset here: compare differences, or reset it first.
  static inline int awakes = 0;

 protected:
  void Awake() override {
    ++awakes;
    hpAtAwake = hp;
    childrenAtAwake = transform()->childCount();
  }
};

class TuningAsset : public ScriptableObject {
 public:
  int level = 0;
  std::vector<std::string> names;
  /// Unload steps seen, over every instance.
  static inline int disabled = 0;
  void OnDisable() override { ++disabled; }
};

// The values noted in Awake stay out of the tables: they are observations, not data.
inline void RegisterSceneTestTypes() {
  ComponentRegistry::Register<FieldProbe>("FieldProbe");
  SerializedFields::Of<FieldProbe>("FieldProbe")
      .Field("hp", &FieldProbe::hp)
      .Field("speed", &FieldProbe::speed)
      .Field("label", &FieldProbe::label)
      .Field("offset", &FieldProbe::offset)
      .Field("ids", &FieldProbe::ids);
  ScriptableObjectRegistry::Register<TuningAsset>("TuningAsset");
  SerializedFields::Of<TuningAsset>("TuningAsset").Field("level", &TuningAsset::level).Field("names", &TuningAsset::names);
}

}  // namespace kestrel::engine::testing
