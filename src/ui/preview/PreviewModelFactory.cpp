/*
 * Builds the models that previews show: attachments, items, characters with or without weapons,
 * and the stages behind them. Each builder looks its id up in the config tables, instantiates
 * lobby prefabs, prepares them and returns a new object, or null when a required row or prefab is
 * missing. LoadAttachment feeds LoadItemModel, which serves both CreateItemModel and the weapons
 * in CreateModel. CreateItemModel also fills a record of mount frames that FocusInfoOf turns into
 * focus data. InstallBuilders hands these functions to ModelLoader and PreviewModelHooks, so it
 * has to run before requests made there can reach them.
 */
#include "ui/preview/PreviewModelFactory.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/ConfigTables.h"
#include "config/tables/SceneObjectRules.h"
#include "config/tables/TableRules.h"
#include "config/tables/WeaponPartRules.h"
#include "config/tables/appearance_tables.gen.h"
#include "config/tables/character_tables.gen.h"
#include "config/tables/loadout_tables.gen.h"
#include "config/tables/scene_object_tables.gen.h"
#include "config/tables/weapon_part_tables.gen.h"
#include "core/AnimatorUtil.h"
#include "core/EventIds.h"
#include "core/EventMessenger.h"
#include "core/GameObjectUtil.h"
#include "core/ListPool.h"
#include "core/Log.h"
#include "core/TransformUtil.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/LODGroup.h"
#include "engine/ParticleSystem.h"
#include "engine/SerializedFields.h"
#include "engine/SkinnedMesh.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "render/ModelLoader.h"
#include "render/models/ModelAssembler.h"
#include "session/LobbyAssetProvider.h"
#include "session/OptionalAsset.h"
#include "settings/GameLayers.h"
#include "ui/preview/PreviewViews.h"

namespace kestrel::ui {

using engine::GameObject;
using engine::Ref;
using engine::Transform;
using Renderers = std::vector<Ref<engine::Renderer>>;

namespace {
constexpr int kLobby = render::ModelLoader::kSourceLobby;

// What a preview must not run: colliders (A, below the model), detail groups (B, on
// an attachment) and rigid bodies (C, on an item).
using StrippedA = engine::Collider;
using StrippedB = engine::LODGroup;
using StrippedC = engine::Rigidbody;

// Removes one match at most, the first found with inactive children included; further matches
// stay. DestroyImmediate takes effect before the call returns, so the next steps work on the
// stripped object.
template <class T>
void DestroyFirstBelow(const Ref<GameObject>& go) {
  if (Ref<T> c = go->GetComponentInChildren<T>(true)) engine::Object::DestroyImmediate(c);
}
template <class T>
void DestroyOnSelf(const Ref<GameObject>& go) {
  if (Ref<T> c = go->GetComponent<T>()) engine::Object::DestroyImmediate(c);
}

/// Every renderer below the object (inactive ones too) in a pooled list.
std::unique_ptr<Renderers> CollectRenderers(const Ref<GameObject>& go) {
  // The list is borrowed from ListPool, so the caller has to hand it back through ReleaseList.
  std::unique_ptr<Renderers> list = ListPool::Get<Renderers>();
  for (const Ref<engine::Renderer>& r : go->GetComponentsInChildren<engine::Renderer>(true)) list->push_back(r);
  return list;
}
// Clearing before pooling keeps the stored list from holding references to renderers of finished
// models.
void ReleaseList(std::unique_ptr<Renderers> list) {
  list->clear();
  ListPool::Release(std::move(list));
}

/// Filtered entries ("filter,material,...") when there are any, else the plain names on every renderer.
void DressModel(const Ref<GameObject>& go, const config::StringArray& plain, const config::StringArray& filtered) {
  std::unique_ptr<Renderers> list = CollectRenderers(go);
  render::ModelLoader::LoadPartSpecs(PreviewModelFactory::kMaterialFolder, filtered, plain, *list,
                                     kLobby);
  ReleaseList(std::move(list));
}

// A null controller leaves the animator as it is, so callers can pass a failed load straight in.
// The search omits the include-inactive flag, so an animator on an inactive child is not picked.
void SetFirstActiveController(const Ref<GameObject>& go, const Ref<engine::RuntimeAnimatorController>& controller) {
  if (!controller) return;
  if (Ref<engine::Animator> animator = go->GetComponentInChildren<engine::Animator>()) {
    AnimatorUtil::SetController(animator, controller);
  }
}

Ref<GameObject> LoadLobbyPrefab(const std::string& path) {
  return session::LobbyAssetProvider::GetInstance().Load<GameObject>(path);
}

/// Parented under `parent` keeping world placement, then at rest there.
void HangAndReset(const Ref<Transform>& t, const Ref<Transform>& parent) { TransformUtil::SetParentAndReset(t, parent); }
}  // namespace

// ---------------------------------------------------------------- effect component

void AttachmentPreviewEffect::Register() {
  static bool done = false;
  if (done) return;
  done = true;
  engine::ComponentRegistry::Register<AttachmentPreviewEffect>("AttachmentPreviewEffect");
  engine::SerializedFields::Of<AttachmentPreviewEffect>("AttachmentPreviewEffect")
      .Field("mode", &AttachmentPreviewEffect::mode)
      .Field("intensity", &AttachmentPreviewEffect::intensity)
      .Field("colorA", &AttachmentPreviewEffect::colorA)
      .Field("colorB", &AttachmentPreviewEffect::colorB)
      .Field("phase", &AttachmentPreviewEffect::phase);
}

// ---------------------------------------------------------------- items and attachments

const std::vector<std::string>& PreviewModelFactory::GetMountBones(int kind) {
  // Kinds count from 1 and the array from 0, so kind 2 reads sets[1], the sight mount. Both
  // vectors are static, so the returned reference stays valid, and a kind outside 1 to 5 gets the
  // shared empty one, over which a caller's loop does nothing.
  static const std::array<std::vector<std::string>, 5> sets{{
      {"MuzzleMount_A", "MuzzleMount_B", "MuzzleMount_C"},
      {"SightMount"},
      {"UnderMount"},
      {"SideMount"},
      {"StockMount"},
  }};
  static const std::vector<std::string> none;
  return kind >= 1 && kind <= 5 ? sets[static_cast<size_t>(kind - 1)] : none;
}

// mountKind is written even on failure: 0 when the attachment has no row, the row's kind when only
// the model is missing. Callers therefore have to test the returned object and not the kind.
Ref<GameObject> PreviewModelFactory::LoadAttachment(int attachmentId, int& mountKind) {
  mountKind = 0;
  auto table = config::ConfigTables::GetConfigTable35();
  const config::ConfigRow35* row = table ? table->GetRow(attachmentId) : nullptr;
  if (!row) return nullptr;
  mountKind = row->GetColumn2();
  Ref<GameObject> instance = render::ModelLoader::Instantiate(kAttachmentFolder + row->GetColumn3(), kLobby);
  if (!instance) return nullptr;
  DestroyFirstBelow<StrippedA>(instance);
  DestroyOnSelf<StrippedB>(instance);
  DressModel(instance, row->GetColumn4(), row->GetColumn5());
  GameObjectUtil::SetLayerRecursively(instance, settings::GameLayers::Get(0));
  // The effect component is optional. Its settings are assigned once, while the instance is being
  // made, and phase starts at 0 for each new instance.
  if (Ref<AttachmentPreviewEffect> effect = instance->GetComponentInChildren<AttachmentPreviewEffect>(true)) {
    const settings::AttachmentPreviewGroup& values = settings::BattleSettings::GetInstance().AttachmentPreview;
    effect->mode = values.Mode;
    effect->values = values.Values;
    effect->intensity = values.Intensity;
    effect->colorA = values.ColorA;
    effect->colorB = values.ColorB;
    effect->phase = 0;
  }
  return instance;
}

Ref<GameObject> PreviewModelFactory::CreateAttachmentModel(int attachmentId, int& mountKind) {
  Ref<GameObject> attachment = LoadAttachment(attachmentId, mountKind);
  if (!attachment) return nullptr;
  Ref<GameObject> root = GameObject::Create(attachment->name() + kRootSuffix);
  HangAndReset(attachment->transform(), root->transform());
  // Has to follow HangAndReset, which puts the local rotation back to rest and would undo this
  // one.
  attachment->transform()->SetLocalRotation(engine::Quaternion::Euler(-90, 0, 180));
  return root;
}

// attachmentIds is both input and output: ApplyOwnVariants replaces its contents, so callers pass
// a copy of any list they must not change. Null and empty both give the item without attachments.
Ref<GameObject> PreviewModelFactory::LoadItemModel(const config::ItemRow& row, std::vector<int>* attachmentIds) {
  Ref<GameObject> item = render::ModelLoader::Instantiate(kItemFolder + row.GetColumn3(), kLobby);
  if (!item) return nullptr;
  auto attachmentTable = config::ConfigTables::GetConfigTable35();
  if (attachmentIds && !attachmentIds->empty()) {
    *attachmentIds = config::ApplyOwnVariants(row, std::move(*attachmentIds), attachmentTable.get());
  }
  DestroyOnSelf<StrippedC>(item);
  DestroyFirstBelow<StrippedA>(item);
  for (const Ref<engine::ParticleSystem>& p : item->GetComponentsInChildren<engine::ParticleSystem>(true)) {
    engine::Object::DestroyImmediate(p);
  }
  // Only the renderer is switched off. Its object stays active, so bones and children below it can
  // still be found and used.
  for (const Ref<engine::SkinnedMeshRenderer>& r : item->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true)) {
    if (r->gameObject()->name().find(kHiddenMarker) != std::string::npos) r->SetEnabled(false);
  }
  DressModel(item, row.GetColumn4(), row.GetColumn5());

  if (!attachmentIds || attachmentIds->empty()) return item;
  auto kinds = config::ConfigTables::GetConfigTable36();
  bool hidesDefaultPart = false;
  for (int id : *attachmentIds) {
    int kind = 0;
    Ref<GameObject> attachment = LoadAttachment(id, kind);
    const config::ConfigRow36* kindRow = kinds ? kinds->GetRow(kind) : nullptr;
    if (!attachment || !kindRow) continue;
    const Ref<Transform> bone = TransformUtil::FindDeep(item->transform(), kindRow->GetAttachPointName());
    if (bone) {
      HangAndReset(attachment->transform(), bone);
    } else {
      // Without its bone the attachment waits at the scene root.
      attachment->transform()->SetParent(nullptr, true);
      TransformUtil::ResetLocal(attachment->transform());
    }
    if (kindRow->GetKind() == kDefaultPartCategory) hidesDefaultPart = true;
  }
  // Hiding waits until the loop is done, so several attachments of kDefaultPartCategory hide the
  // part once. The part is deactivated and not destroyed, and an item without it is left
  // unchanged.
  if (hidesDefaultPart) {
    if (Ref<Transform> part = TransformUtil::FindDeep(item->transform(), kDefaultPart)) {
      part->gameObject()->SetActive(false);
    }
  }
  return item;
}

// Clearing the record first means a failed build leaves no frames or display entry from the
// previous item. The model hangs under a new root, and the mount frames are stored relative to
// that root, so they still hold when it is moved or turned.
Ref<GameObject> PreviewModelFactory::CreateItemModel(int itemId, ItemPreviewRecord& record,
                                                     const std::vector<int>* attachmentIds, bool showMarkers) {
  record.Clear();
  auto items = config::ConfigTables::GetItemTable();
  const config::ItemRow* row = items ? items->GetRow(itemId) : nullptr;
  if (!row) {
    Log::ErrorFormat("item preview: there is no item {0}", itemId);
    return nullptr;
  }
  auto controllers = config::ConfigTables::GetConfigTable43();
  const config::ConfigRow43* controllerRow = controllers ? controllers->GetRow(row->GetEquipmentId()) : nullptr;
  // LoadItemModel rewrites the list it is given, so it works on this copy and the caller's list
  // stays unchanged. A null argument is passed on as null.
  std::vector<int> attachments = attachmentIds ? *attachmentIds : std::vector<int>();
  Ref<GameObject> item = LoadItemModel(*row, attachmentIds ? &attachments : nullptr);
  if (!item) {
    Log::ErrorFormat("item preview: the model {0} of item {1} is missing", row->GetColumn3(), itemId);
    return nullptr;
  }
  Ref<GameObject> root = GameObject::Create(item->name() + kRootSuffix);
  item->transform()->SetParent(root->transform(), true);

  const settings::WeaponDisplayEntry* entry = nullptr;
  // The display entry is looked up by the name of the grip bone's parent, shortened by the
  // marker's length when the name contains kCloneMarker. Without a grip bone or a matching entry
  // the model keeps its loaded pose, and the mount offsets fall back to a default vector.
  if (Ref<Transform> grip = TransformUtil::FindDeep(item->transform(), kGripBone)) {
    std::string key = grip->parent() ? grip->parent()->gameObject()->name() : std::string();
    if (key.find(kCloneMarker) != std::string::npos) key.resize(key.size() - std::string_view(kCloneMarker).size());
    entry = settings::BattleSettings::GetInstance().WeaponDisplay.Find(key);
    if (entry) {
      record.entry = *entry;
      record.hasEntry = true;
      grip->SetLocalPosition(entry->gripPosition);
      grip->SetLocalRotation(entry->gripRotation);
      item->transform()->SetLocalPosition(entry->modelPosition);
      item->transform()->SetLocalRotation(engine::Quaternion::Euler(entry->modelEuler));
      item->transform()->SetLocalScale(entry->modelScale);
    }
  }

  // The item's own controller wins. The one named by the table is tried only when this load gives
  // nothing, so finding an own controller rules it out even if the model has no animator to
  // receive it.
  if (Ref<engine::RuntimeAnimatorController> own = LoadController(row->GetColumn3() + kControllerSuffix)) {
    if (Ref<engine::Animator> animator = item->GetComponentInChildren<engine::Animator>()) {
      animator->SetRuntimeAnimatorController(own);
    }
  } else if (const std::optional<std::string> path = config::ItemModelController(false, controllerRow)) {
    SetFirstActiveController(item, LoadController(*path));
  }
  // Runs after the grip and model poses are applied, because the frames are measured from the
  // bones' current world placement; computed earlier, they would record the unposed places.
  for (int kind = 1; kind <= 5; ++kind) {
    ComputeMountFrame(kind, item->transform(), root->transform(), record, entry, showMarkers);
  }
  return root;
}

// Turns the mount bones of one kind into a single frame in the root's space. The position is the
// mean over the bones found, while the rotation is that of the last one found in GetMountBones
// order. For kind 1 with two of its three bones present, at x 1 and x 3 in root space, sum.x is 4,
// found is 2 and the frame sits at x 2.
void PreviewModelFactory::ComputeMountFrame(int kind, const Ref<Transform>& item, const Ref<Transform>& root,
                                            ItemPreviewRecord& record, const settings::WeaponDisplayEntry* entry,
                                            bool showMarkers) {
  if (kind < 1 || kind > 5) {
    Log::ErrorFormat("item preview: there is no mount kind {0}", kind);
    return;
  }
  engine::Vector3 sum;
  int found = 0;
  engine::Quaternion rotation = engine::Quaternion::identity();
  for (const std::string& name : GetMountBones(kind)) {
    Ref<Transform> bone = TransformUtil::FindDeep(item, name);
    if (!bone) continue;
    sum = sum + root->InverseTransformPoint(bone->position());
    rotation = bone->rotation();
    ++found;
  }
  // Prevents a division by zero below. The record's frame for this kind then stays as Clear left
  // it.
  if (found == 0) return;
  const engine::Vector3 position = sum / static_cast<float>(found);
  // Multiplying by the inverse of the root's rotation on the left brings the bone's world rotation
  // into root space, to match the position. With the root turned 30 degrees about an axis and the
  // bone 90 about the same one, the frame holds 60.
  const engine::Matrix4x4 matrix =
      engine::Matrix4x4::TRS(position, engine::Quaternion::Inverse(root->rotation()) * rotation, {1, 1, 1});
  MountFrame& frame = record.Frame(kind);
  frame.matrix = matrix;
  frame.offset = entry ? entry->mountOffsets[static_cast<size_t>(kind - 1)] : engine::Vector3();
  if (showMarkers) CreateMarker(kMarkerName, matrix, root);
}

// A missing controller is an ordinary result here and gives null without a message; callers then
// keep the present animator or try another path. An empty name returns early, since the path would
// be the folder alone.
Ref<engine::RuntimeAnimatorController> PreviewModelFactory::LoadController(const std::string& name) {
  if (name.empty()) return nullptr;
  // Most items have no controller of their own: their model keeps its animator as it is.
  const std::string path = kItemFolder + name;
  session::OptionalAssetScope optional(path);
  return session::LobbyAssetProvider::GetInstance().Load<engine::RuntimeAnimatorController>(path);
}

void PreviewModelFactory::CreateMarker(const std::string& name, const engine::Matrix4x4& matrix,
                                       const Ref<Transform>& parent) {
  Ref<GameObject> marker = GameObject::CreatePrimitive(engine::PrimitiveType::Sphere);
  marker->SetName(name);
  marker->transform()->SetParent(parent, true);
  // Column 3 of the matrix holds the translation. The matrix is already in the parent's space, so
  // its parts go in as local values and replace what SetParent worked out.
  const engine::Vector4 t = matrix.GetColumn(3);
  marker->transform()->SetLocalPosition({t.x, t.y, t.z});
  marker->transform()->SetLocalRotation(matrix.rotation());
  marker->transform()->SetLocalScale({kMarkerScale, kMarkerScale, kMarkerScale});
}

// ---------------------------------------------------------------- characters, skin sets and stages

Ref<GameObject> PreviewModelFactory::CreateCharacterModel(int characterId, int skinId, int secondSkinId,
                                                          int skinSetId) {
  auto characters = config::ConfigTables::GetCharacterTable();
  const config::CharacterRow* character = characters ? characters->GetRow(characterId) : nullptr;
  if (!character) {
    engine::Debug::LogError("character preview: there is no character " + std::to_string(characterId));
    return nullptr;
  }
  // The ids passed in are only requests: ResolveModelParts settles them together with the skin
  // set, and the rest of the method uses the overwritten values, also in its messages. Both skin
  // rows are checked before anything is instantiated, so those failures leave no objects behind.
  const config::SkinParts chosen = config::ResolveModelParts(character, skinId, secondSkinId, skinSetId,
                                                             config::ConfigTables::GetSkinSetTable().get());
  skinId = chosen.PartA;
  secondSkinId = chosen.PartB;
  auto secondSkins = config::ConfigTables::GetSkinTableB();
  const config::SkinRowB* secondSkin = secondSkins ? secondSkins->GetRow(secondSkinId) : nullptr;
  if (!secondSkin) {
    engine::Debug::LogError("character preview: there is no second skin " + std::to_string(secondSkinId));
    return nullptr;
  }
  auto skins = config::ConfigTables::GetSkinTable();
  const config::SkinRow* skin = skins ? skins->GetRow(skinId) : nullptr;
  if (!skin) {
    engine::Debug::LogError("character preview: there is no skin " + std::to_string(skinId));
    return nullptr;
  }

  auto instantiate = [](const std::string& path) -> Ref<GameObject> {
    Ref<GameObject> prefab = LoadLobbyPrefab(path);
    if (!prefab) {
      engine::Debug::LogError("character preview: there is no prefab " + path);
      return nullptr;
    }
    return engine::Object::Instantiate(prefab);
  };
  Ref<GameObject> base = instantiate(kBaseSkeleton);
  Ref<GameObject> skinPart = instantiate(kPartFolder + skin->GetColumn4());
  Ref<GameObject> secondPart = instantiate(kPartFolder + secondSkin->GetColumn4());
  // All three pieces are required. When one is missing, those already made are destroyed, so a
  // failed build leaves nothing in the scene.
  if (!base || !skinPart || !secondPart) {
    for (const Ref<GameObject>& made : {base, skinPart, secondPart}) {
      if (made) engine::Object::DestroyImmediate(made);
    }
    Log::Error("character preview: the model of " + character->GetName() + " is incomplete");
    return nullptr;
  }
  base->SetName(kCharacterPrefix + character->GetName());

  std::unique_ptr<Renderers> skinList = CollectRenderers(skinPart);
  const config::StringArray* skinLists[3] = {&skin->GetColumn9(), &skin->GetColumn10(), &skin->GetColumn11()};
  for (size_t i = 0; i < 3; ++i) {
    render::ModelLoader::LoadParts(kSkinMaterialFolder, skinLists[i]->Values(), *skinList, kSkinFilters[i], kLobby);
  }
  std::unique_ptr<Renderers> secondList = CollectRenderers(secondPart);
  // The second skin's lists pair with its filters crosswise: 8 with 1, 10 with 3, 9 with 2.
  const std::pair<const config::StringArray*, const char*> secondLists[3] = {
      {&secondSkin->GetColumn8(), kSecondSkinFilters[0]},
      {&secondSkin->GetColumn10(), kSecondSkinFilters[2]},
      {&secondSkin->GetColumn9(), kSecondSkinFilters[1]}};
  for (const auto& [names, filter] : secondLists) {
    render::ModelLoader::LoadParts(kSkinMaterialFolder, names->Values(), *secondList, filter, kLobby);
  }
  // AssembleParts gets the renderers of both parts in one list. They belong to skinPart and
  // secondPart, so these may be destroyed only after assembly.
  Renderers all = *skinList;
  all.insert(all.end(), secondList->begin(), secondList->end());
  render::ModelAssembler::AssembleParts(base, all);
  ReleaseList(std::move(skinList));
  ReleaseList(std::move(secondList));
  engine::Object::DestroyImmediate(skinPart);
  engine::Object::DestroyImmediate(secondPart);
  return base;
}

// Each entry names a bone and a part. A malformed entry, an unknown bone or a missing prefab is
// logged and skipped, so parts can be shorter than pairs and the two must not be matched by index.
// The parts start inactive and are returned for the caller to switch on.
void PreviewModelFactory::AttachSkinSetParts(const Ref<GameObject>& instance, std::span<const std::string> pairs,
                                             std::vector<Ref<GameObject>>& parts) {
  parts.clear();
  for (const std::string& pair : pairs) {
    const std::optional<std::pair<std::string, std::string>> pieces = config::SplitAttachment(pair);
    if (!pieces) {
      Log::Error("skin set: '" + pair + "' is not a bone and a part");
      continue;
    }
    Ref<Transform> bone = TransformUtil::FindDeep(instance->transform(), pieces->first);
    if (!bone) {
      Log::Error("skin set: " + instance->name() + " has no bone " + pieces->first);
      continue;
    }
    const std::string path = kSkinSetPartFolder + pieces->second;
    Ref<GameObject> prefab = LoadLobbyPrefab(path);
    if (!prefab) {
      Log::Error("skin set: there is no part " + path + kSkinSetPartSuffix);
      continue;
    }
    Ref<GameObject> part = engine::Object::Instantiate(prefab, bone, false);
    part->SetName(prefab->name());
    TransformUtil::ResetLocal(part->transform());
    part->SetActive(false);
    parts.push_back(part);
  }
}

Ref<engine::RuntimeAnimatorController> PreviewModelFactory::LoadCharacterController(const std::string& name) {
  const std::string path = kItemFolder + name;
  Ref<engine::RuntimeAnimatorController> controller =
      session::LobbyAssetProvider::GetInstance().Load<engine::RuntimeAnimatorController>(path);
  if (!controller) Log::Error("character preview: there is no controller " + path);
  return controller;
}

// Has two routes: a skin set whose row names a prefab yields that prefab with its extra parts, and
// otherwise the character is assembled, with weapons for kKindWithWeapons. The outputs are reset
// first, and animators and parts are filled only on the skin set route, so an assembled character
// returns both empty. packedItemIds carries the first item in its low 32 bits and the second in
// its high 32.
Ref<GameObject> PreviewModelFactory::CreateModel(int kind, int characterId, int skinId, int secondSkinId, int skinSetId,
                                                 std::vector<Ref<engine::Animator>>& animators,
                                                 std::vector<Ref<GameObject>>& parts,
                                                 const config::SkinSetRow*& skinSetRow, uint64_t packedItemIds,
                                                 const std::vector<int>* primaryAttachments,
                                                 const std::vector<int>* secondaryAttachments, int skinSetFlag) {
  animators.clear();
  parts.clear();
  skinSetRow = nullptr;
  // A missing set row falls through to the assembled character. So does a row with an empty column
  // 6, but by then the event has been broadcast and skinSetRow stays set. A named prefab that
  // cannot be loaded gives null, with no fallback.
  if (kind == kKindSkinSet || (kind == kKindWithWeapons && skinSetId > 0 && skinSetFlag == 1)) {
    auto sets = config::ConfigTables::GetSkinSetTable();
    skinSetRow = sets ? sets->GetRow(skinSetId) : nullptr;
    if (skinSetRow) {
      EventMessenger::Broadcast<std::string>(EventIds::At(kSkinSetEventIndex), skinSetRow->GetColumn11(), true);
      if (!skinSetRow->GetColumn6().empty()) {
        const std::string path = kSkinSetFolder + skinSetRow->GetColumn6();
        Ref<GameObject> prefab = LoadLobbyPrefab(path);
        if (!prefab) {
          engine::Debug::LogError("skin set: there is no prefab " + path);
          return nullptr;
        }
        Ref<GameObject> instance = engine::Object::Instantiate(prefab);
        instance->SetName(prefab->name());
        AttachSkinSetParts(instance, skinSetRow->GetColumn7().Values(), parts);
        animators = instance->GetComponentsInChildren<engine::Animator>(true);
        return instance;
      }
    }
  }

  Ref<GameObject> character = CreateCharacterModel(characterId, skinId, secondSkinId, skinSetId);
  if (!character) return nullptr;
  Ref<engine::RuntimeAnimatorController> characterController;
  bool controllerChosen = false;
  if (kind == kKindWithWeapons) {
    auto items = config::ConfigTables::GetItemTable();
    auto equipment = config::ConfigTables::GetEquipmentTable();
    auto controllers = config::ConfigTables::GetConfigTable43();
    struct Weapon {
      const config::ItemRow* item = nullptr;
      const config::EquipmentRow* equipment = nullptr;
      const config::ConfigRow43* controllers = nullptr;
    };
    // Id 0 means an empty slot and passes without a message, while another unknown id is logged.
    // Either way item stays null, and build then makes no object. Missing equipment or controller
    // rows do not stop the item from being built.
    auto find = [&](int32_t id) {
      Weapon w;
      w.item = items ? items->GetRow(id) : nullptr;
      if (!w.item) {
        // The character is still shown, only without this weapon.
        if (id != 0) Log::ErrorFormat("character preview: there is no item {0}; shown without it", id);
        return w;
      }
      w.equipment = equipment ? equipment->GetRow(w.item->GetEquipmentId()) : nullptr;
      w.controllers = controllers ? controllers->GetRow(w.item->GetEquipmentId()) : nullptr;
      return w;
    };
    const Weapon primary = find(static_cast<int32_t>(packedItemIds & 0xFFFFFFFFu));
    // A non-zero column 45 puts the primary item in hand B, and only then is the second id read.
    // With zero there, an id in the high half is ignored.
    const bool primaryInHandB = primary.equipment && primary.equipment->GetColumn45() != 0;
    Weapon secondary;
    if (primaryInHandB) secondary = find(static_cast<int32_t>(packedItemIds >> 32));
    auto build = [](const Weapon& w, const std::vector<int>* attachments) -> Ref<GameObject> {
      if (!w.item) return nullptr;
      std::vector<int> list = attachments ? *attachments : std::vector<int>();
      return LoadItemModel(*w.item, attachments ? &list : nullptr);
    };
    Ref<GameObject> primaryItem = build(primary, primaryAttachments);
    Ref<GameObject> secondaryItem = build(secondary, secondaryAttachments);
    const config::HolderControllers held = config::HolderModelControllers(
        primary.controllers, secondary.controllers, primary.equipment, static_cast<bool>(secondaryItem));
    if (primaryItem && held.FirstItem) SetFirstActiveController(primaryItem, LoadController(*held.FirstItem));
    if (secondaryItem && held.SecondItem) SetFirstActiveController(secondaryItem, LoadController(*held.SecondItem));
    const Ref<Transform> handA = TransformUtil::FindDeep(character->transform(), render::ModelAssembler::kHandBoneA);
    const Ref<Transform> handB = TransformUtil::FindDeep(character->transform(), render::ModelAssembler::kHandBoneB);
    if (primaryItem) HangAndReset(primaryItem->transform(), primaryInHandB ? handB : handA);
    if (secondaryItem) {
      const bool inHandB = secondary.equipment && secondary.equipment->GetColumn45() != 0;
      HangAndReset(secondaryItem->transform(), inHandB ? handB : handA);
    }
    // Finding the primary's row settles the choice, even if its model failed to load or
    // held.Character is empty. The controller from column 31 is not used then, and without a
    // loaded controller the animator is left as it is.
    if (primary.item) {
      controllerChosen = true;
      if (held.Character) characterController = LoadCharacterController(*held.Character);
    }
  }
  if (!controllerChosen) {
    // Other kinds, and a character whose weapon could not be found, use the character's own controller.
    auto characters = config::ConfigTables::GetCharacterTable();
    const config::CharacterRow* row = characters ? characters->GetRow(characterId) : nullptr;
    if (!row) {
      engine::Debug::LogError("character preview: there is no character " + std::to_string(characterId));
      return nullptr;
    }
    if (!row->GetColumn31().empty()) {
      characterController = session::LobbyAssetProvider::GetInstance().Load<engine::RuntimeAnimatorController>(
          kCharacterControllerFolder + row->GetColumn31());
    }
  }
  if (characterController) {
    if (Ref<engine::Animator> animator = character->GetComponent<engine::Animator>()) {
      animator->SetRuntimeAnimatorController(characterController);
    }
  }
  return character;
}

// The skin set is optional: without its row, StageName gets a null set along with the defaults,
// and no decorations are added. A missing stage prefab ends the build with null, while a missing
// decoration is logged and left out.
Ref<GameObject> PreviewModelFactory::CreateStage(int kind, int skinSetId) {
  if (kind < 0 || kind > 4) {
    Log::ErrorFormat("preview stage: there is no stage kind {0}", kind);
    return nullptr;
  }
  auto sets = config::ConfigTables::GetSkinSetTable();
  const config::SkinSetRow* set = sets ? sets->GetRow(skinSetId) : nullptr;
  const std::array<std::string_view, kDefaultStages.size()> defaults{kDefaultStages[0], kDefaultStages[1],
                                                                     kDefaultStages[2], kDefaultStages[3],
                                                                     kDefaultStages[4]};
  const std::string path = kStageFolder + config::StageName(kind, set, defaults).value_or(std::string());
  Ref<GameObject> prefab = LoadLobbyPrefab(path);
  if (!prefab) {
    Log::Error("preview stage: there is no stage " + path);
    return nullptr;
  }
  Ref<GameObject> stage = engine::Object::Instantiate(prefab);
  Ref<GameObject> holder = GameObject::Create(kDecorationHolder);
  // The holder rests at the stage's origin, so decorations with a reset local pose line up with
  // the stage and are destroyed along with it.
  HangAndReset(holder->transform(), stage->transform());
  if (set) {
    for (const std::string& decoration : set->GetColumn10()) {
      const std::string decorationPath = kSkinSetPartFolder + decoration;
      Ref<GameObject> decorationPrefab = LoadLobbyPrefab(decorationPath);
      if (!decorationPrefab) {
        Log::Error("preview stage: there is no decoration " + decorationPath + kSkinSetPartSuffix);
        continue;
      }
      Ref<GameObject> made = engine::Object::Instantiate(decorationPrefab, holder->transform(), false);
      TransformUtil::ResetLocal(made->transform());
    }
  }
  return stage;
}

void PreviewModelFactory::InstallBuilders() {
  render::ModelLoader::SetCharacterBuilder([](const render::ModelRequest& request) {
    render::BuiltModel built;
    const config::SkinSetRow* row = nullptr;
    auto ints = [](const std::vector<int64_t>& ids) {
      std::vector<int> out;
      out.reserve(ids.size());
      for (int64_t id : ids) out.push_back(static_cast<int>(id));
      return out;
    };
    const std::vector<int> first = ints(request.attachmentIdsA), second = ints(request.attachmentIdsB);
    // Each id passes through uint32_t before widening, so a negative first id cannot spread its
    // sign bits over the high half. Ids 5 and 7 give 7 * 2^32 + 5 = 30064771077, which CreateModel
    // splits back into 5 and 7.
    const uint64_t packed =
        static_cast<uint32_t>(request.itemIdA) | (static_cast<uint64_t>(static_cast<uint32_t>(request.itemIdB)) << 32);
    // With the flag at -1, a character with weapons takes the assembled route even when a skin set
    // id is given; that id still reaches CreateCharacterModel. Empty attachment lists go in as
    // null, and built.activate receives the inactive skin set parts.
    built.model = CreateModel(request.modelType, request.bodyId, request.skinValueA, request.skinValueB,
                              request.skinSetId, built.animators, built.activate, row, packed,
                              first.empty() ? nullptr : &first, second.empty() ? nullptr : &second, -1);
    // The first model of a set brings the set's showcase sounds.
    auto sets = request.number == 1 && request.skinSetId > 0 ? config::ConfigTables::GetSkinSetTable() : nullptr;
    // The null table handle for other requests makes this lookup give null, so they get no sound.
    // A set with neither a column 14 name nor any ids adds none either.
    if (const config::SkinSetRow* set = sets ? sets->GetRow(request.skinSetId) : nullptr) {
      std::vector<int> ids(set->GetColumn12().begin(), set->GetColumn12().end());
      if (!set->GetColumn14().empty() || !ids.empty()) built.sound = render::ModelSound{set->GetColumn14(), std::move(ids)};
    }
    return built;
  });
  render::ModelLoader::SetStageBuilder([](int kind, int skinSetId) { return CreateStage(kind, skinSetId); });
  // focus is written even when the build fails, then from the cleared record, so callers have to
  // judge success by the returned model.
  PreviewModelHooks::SetItemBuilder([](int itemId, ItemFocusInfo& focus, const std::vector<int>* attachments) {
    ItemPreviewRecord record;
    Ref<GameObject> model = CreateItemModel(itemId, record, attachments, false);
    focus = FocusInfoOf(record);
    return model;
  });
  PreviewModelHooks::SetConfigBuilder([](int rowId) {
    int mountKind = 0;
    return CreateAttachmentModel(rowId, mountKind);
  });
}

// The numbering crosses over: mount kind 1 supplies the second socket and kind 2 the first. The
// frame offsets become the view angles, and the entry's fields are copied whether or not hasEntry
// is set.
ItemFocusInfo PreviewModelFactory::FocusInfoOf(const ItemPreviewRecord& record) {
  ItemFocusInfo focus;
  focus.secondSocket = record.Frame(1).matrix;
  focus.secondViewEuler = record.Frame(1).offset;
  focus.firstSocket = record.Frame(2).matrix;
  focus.firstViewEuler = record.Frame(2).offset;
  focus.secondOffset = record.entry.secondOffset;
  focus.secondViewEulerAlt = record.entry.secondViewEulerAlt;
  focus.firstPoint = record.entry.firstPoint;
  focus.firstViewEulerAlt = record.entry.firstViewEulerAlt;
  return focus;
}

}  // namespace kestrel::ui
