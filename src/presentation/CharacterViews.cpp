#include "presentation/CharacterViews.h"

#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "config/tables/character_tables.gen.h"
#include "engine/Animator.h"
#include "engine/LODGroup.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/views/RendererBoundsWidener.h"

namespace kestrel::presentation {

void InstallCharacterViews() {
  character::Character::SetViewMaker([](character::Character& c, bool first) -> engine::Ref<engine::Component> {
    std::string name = first ? "FirstView" : "SecondView";
    if (const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo()) name += " " + spawn->GetDisplayName();
    if (const config::CharacterRow* row = c.GetCharacterRow()) name += " (" + row->GetName() + ")";
    engine::Ref<engine::GameObject> object = engine::GameObject::Create(name);
    // The body's three detail levels, which the appearance parts fill.
    object->AddComponent<engine::LODGroup>()->SetLODCount(3);
    // The view reads its bones, hit zones and materials from the assembled parts: dressed first, then Init.
    if (first) {
      object->AddComponent<engine::Animator>();
      object->AddComponent<AnimGraph>();
      auto view = object->AddComponent<CharacterBodyView>();
      c.DressView(object, true);
      view->Init();
      view->RegisterItemAnimations(c);
      object->SetActive(false);  // the assembly turned the body on
      return view;
    }
    object->AddComponent<engine::Animator>()->SetRuntimeAnimatorController(CharacterLocalView::DefaultController());
    object->AddComponent<PoseOffsetDriver>();
    auto view = object->AddComponent<CharacterLocalView>();
    c.DressView(object, false);
    view->Init();
    return view;
  });
  RendererBoundsWidener::InstallCaptureState();
}

}  // namespace kestrel::presentation
