#pragma once
// The root component of a region volume's plate view prefab: the plate's
// parts in order, each a mesh filter whose mesh bounds give its size. Least
// form: the view's operations come with the region volumes.

#include <memory>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Renderer.h"

namespace kestrel::render {

class RegionVolumePlateView : public engine::Behaviour {
 public:
  std::vector<engine::Ref<engine::MeshFilter>> parts;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new RegionVolumePlateView(*this));
  }
};

}  // namespace kestrel::render
