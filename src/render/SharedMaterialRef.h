#pragma once
// A full-screen effect component: the material it draws with, found by its
// key among the scene's effect components, and the float properties the
// game drives on it. Main thread only.

#include <string>

#include "engine/Behaviour.h"
#include "engine/Material.h"

namespace kestrel::render {

class SharedMaterialRef : public engine::Behaviour {
 public:
  std::string key;
  engine::Ref<engine::Material> material;

  /// Nothing without a material.
  void SetFloat(int propertyId, float value) {
    if (material) material->SetFloat(propertyId, value);
  }

  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new SharedMaterialRef(*this));
  }
};

}  // namespace kestrel::render
