#pragma once
// A player on a manual clock and a canvas to build interface trees under.
#include <string>

#include "engine/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "../EngineFixture.h"

namespace kestrel::engine::testing {

class UiTest : public EngineTest {
 protected:
  UiTest() {
    canvasObject = GameObject::Create("Canvas");
    canvasObject->AddComponent<Canvas>();
    RectTransform::Of(canvasObject)->SetSizeDelta({1920, 1080});
  }

  /// A child with a rect of `size` centred at `position` of its parent.
  Ref<GameObject> Child(const std::string& name, Ref<GameObject> parent = nullptr, Vector2 size = {100, 100},
                        Vector2 position = {}) {
    Ref<GameObject> go = GameObject::Create(name);
    go->transform()->SetParent((parent ? parent : canvasObject)->transform(), false);
    auto rt = RectTransform::Of(go);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return go;
  }

  /// A button with an image, counting its clicks.
  Ref<Button> MakeButton(const std::string& name, int& clicks, Vector2 position = {}, Ref<GameObject> parent = nullptr) {
    Ref<GameObject> go = Child(name, parent, {100, 100}, position);
    go->AddComponent<Image>();
    Ref<Button> b = go->AddComponent<Button>();
    b->onClick.AddListener([&clicks] { ++clicks; });
    return b;
  }

  Ref<GameObject> canvasObject;
};

}  // namespace kestrel::engine::testing
