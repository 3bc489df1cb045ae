#include "presentation/CharacterViews.h"

#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/LODGroup.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/views/RendererBoundsWidener.h"

namespace kestrel::presentation {

namespace {

// A body without them cannot be hit, aimed at or highlighted: say so once per body.
void ReportAssembly(const CharacterBodyView& view, const std::string& name) {
  const CharacterBodyView::Assembly a = view.GetAssembly();
  const std::string text = "body view " + name + ": camera bone " + (a.cameraBone ? "found" : "missing") + ", " +
                           std::to_string(a.hitZones) + " hit zones, " + std::to_string(a.materials) + " materials";
  if (a.Complete()) {
    Log::Info(text);
  } else {
    Log::Warning(text + " (its assembled parts lack them)");
  }
}

}  // namespace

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
      ReportAssembly(*view, object->name());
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
