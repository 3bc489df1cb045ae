#include "core/RendererUtil.h"

#include <gtest/gtest.h>

#include "engine/ComponentRegistry.h"
#include "engine/EngineFixture.h"
#include "engine/Material.h"

namespace kestrel {
namespace {

using engine::GameObject;
using engine::Material;
using engine::Ref;
using engine::Renderer;

// Stands for an effect renderer; the engine knows it by the skipped type name.
class LineRenderer final : public Renderer {};

class RendererUtilTest : public engine::testing::EngineTest {
 protected:
  Ref<GameObject> Child(const char* name, const Ref<GameObject>& parent) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent(parent->transform(), false);
    return go;
  }
  template <class R = Renderer>
  Ref<R> WithMaterials(const Ref<GameObject>& go, int count) {
    Ref<R> r = go->AddComponent<R>();
    std::vector<Ref<Material>> ms;
    for (int i = 0; i < count; ++i) ms.push_back(Material::Create(Ref<engine::Shader>()));
    r->SetSharedMaterials(ms);
    return r;
  }
};

TEST_F(RendererUtilTest, OnePairPerSharedMaterialOfActiveNonEffectRenderers) {
  Ref<GameObject> root = GameObject::Create("root");
  Ref<Renderer> own = WithMaterials<engine::MeshRenderer>(root, 2);
  Ref<Renderer> child = WithMaterials(Child("child", root), 1);
  WithMaterials(Child("empty", root), 0);
  Ref<GameObject> hidden = Child("hidden", root);
  WithMaterials(hidden, 3);
  hidden->SetActive(false);
  WithMaterials<LineRenderer>(Child("trail", root), 2);

  std::vector<MaterialSlot> slots{{nullptr, 99}};  // emptied first
  RendererUtil::CollectMaterialSlots(root, slots);
  EXPECT_EQ(slots, (std::vector<MaterialSlot>{{own, 0}, {own, 1}, {child, 0}}));

  RendererUtil::CollectMaterialSlots(nullptr, slots);
  EXPECT_TRUE(slots.empty());
}

}  // namespace
}  // namespace kestrel
