#include "presentation/CharacterViews.h"

#include "battle/BattleManager.h"
#include "battle/session/CharacterSpawnInfo.h"
#include "character/core/Character.h"
#include "config/tables/character_tables.gen.h"
#include "core/Log.h"
#include "engine/Animator.h"
#include "engine/LODGroup.h"
#include "engine/SceneManager.h"
#include "presentation/graph/AnimGraph.h"
#include "presentation/views/RendererBoundsWidener.h"
#include "session/AssetProvider.h"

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

// The two view variants' prefabs: the full body with its bones and hit zones, and the local player's own view.
constexpr const char* kViewFolder = "Characters";
constexpr const char* kViewSubfolder = "Views";
constexpr const char* kBodyPrefab = "BodyView";
constexpr const char* kLocalPrefab = "LocalView";

engine::Ref<engine::GameObject> InstantiateVariant(bool first, const std::string& name) {
  const char* file = first ? kBodyPrefab : kLocalPrefab;
  session::AssetProvider& assets = session::AssetProvider::GetInstance();
  engine::Ref<engine::GameObject> prefab;
  if (assets.HasSource()) prefab = assets.LoadFromParts<engine::GameObject>(kViewFolder, kViewSubfolder, file);
  engine::Ref<engine::GameObject> object = prefab ? engine::Object::Instantiate(prefab) : nullptr;
  if (!object) {
    // The character still gets a view it can bind; it has no bones or hit zones, so shots pass through it.
    // Without any asset source (tools, tests) every view is plain: said once per view, not as an error.
    const std::string text = std::string("character view: there is no view prefab ") + kViewFolder + "/" +
                             kViewSubfolder + "/" + file + "; " + name + " gets a plain body";
    if (assets.HasSource()) Log::Error(text);
    else Log::Warning(text + " (no asset source)");
    object = engine::GameObject::Create(name);
  }
  object->SetName(name);
  // The body's detail levels, which the appearance parts fill.
  if (!object->GetComponent<engine::LODGroup>()) object->AddComponent<engine::LODGroup>()->SetLODCount(3);
  if (!object->GetComponent<engine::Animator>()) object->AddComponent<engine::Animator>();
  if (battle::BattleManager* manager = battle::BattleManager::GetInstance())
    engine::SceneManager::MoveGameObjectToScene(object, manager->gameObject()->scene());
  return object;
}

}  // namespace

void InstallCharacterViews() {
  character::Character::SetViewMaker([](character::Character& c, bool first) -> engine::Ref<engine::Component> {
    std::string name = first ? "FirstView" : "SecondView";
    if (const battle::CharacterSpawnInfo* spawn = c.GetSpawnInfo()) name += " " + spawn->GetDisplayName();
    if (const config::CharacterRow* row = c.GetCharacterRow()) name += " (" + row->GetName() + ")";
    engine::Ref<engine::GameObject> object = InstantiateVariant(first, name);
    // The view reads its bones, hit zones and materials from the assembled parts: dressed first, then Init.
    if (first) {
      if (!object->GetComponent<AnimGraph>()) object->AddComponent<AnimGraph>();
      auto view = object->AddComponent<CharacterBodyView>();
      c.DressView(object, true);
      view->Init();
      ReportAssembly(*view, object->name());
      view->RegisterItemAnimations(c);
      object->SetActive(false);  // the assembly turned the body on
      return view;
    }
    object->GetComponent<engine::Animator>()->SetRuntimeAnimatorController(CharacterLocalView::DefaultController());
    object->AddComponent<PoseOffsetDriver>();
    auto view = object->AddComponent<CharacterLocalView>();
    c.DressView(object, false);
    view->Init();
    return view;
  });
  RendererBoundsWidener::InstallCaptureState();
}

}  // namespace kestrel::presentation
