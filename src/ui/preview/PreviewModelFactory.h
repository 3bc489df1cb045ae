#pragma once
// The models the interface and the lobby show outside the battle: an item with
// its attachments, a single attachment, a character from its base skeleton and
// two skin parts (optionally with its weapons), a whole skin-set prefab and a
// preview stage. Everything loads through the lobby's asset provider, finest
// detail level only; components a preview must not run are stripped. An item
// also reports where attachments of each mount kind sit, in its root's space.
// InstallBuilders makes these the model loader's character and stage builders.
// Main thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/Animator.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Matrix4x4.h"
#include "engine/Vector.h"
#include "settings/BattleSettings.h"

namespace kestrel::config {
class ItemRow;
class SkinSetRow;
}  // namespace kestrel::config

namespace kestrel::ui {

struct ItemFocusInfo;

/// Where an attachment of one mount kind sits: a local matrix (translation,
/// rotation, unit scale) in the item root's space and the display offset.
struct MountFrame {
  engine::Matrix4x4 matrix = engine::Matrix4x4::zero();
  engine::Vector3 offset;
};

/// What CreateItemModel reports: mount frames of kinds 1 to 5, then a copy of
/// the item's display entry (all zero when the item has none).
struct ItemPreviewRecord {
  ItemPreviewRecord() { Clear(); }
  std::array<MountFrame, 5> frames{};
  settings::WeaponDisplayEntry entry;
  bool hasEntry = false;
  /// Kind 1 to 5.
  MountFrame& Frame(int kind) { return frames[static_cast<size_t>(kind - 1)]; }
  const MountFrame& Frame(int kind) const { return frames[static_cast<size_t>(kind - 1)]; }
  /// Zero frames and entry (no entry).
  void Clear() {
    frames = {};
    entry = settings::WeaponDisplayEntry();
    entry.gripRotation = engine::Quaternion(0, 0, 0, 0);
    entry.modelScale = engine::Vector3();
    hasEntry = false;
  }
};

/// The effect of an attachment preview (a sight's reticle, a light) that takes
/// its look from the battle settings' attachment preview values.
class AttachmentPreviewEffect final : public engine::Behaviour {
 public:
  int32_t mode = 0;
  std::array<int32_t, 4> values{};
  float intensity = 0;
  engine::Vector3 colorA, colorB;
  /// Where the effect's animation stands; a new preview starts at 0.
  float phase = 0;
  /// Registers the component type and its fields for scene files (idempotent).
  static void Register();
};

class PreviewModelFactory {
 public:
  // Fixed folders and names. The item folder also holds the animator controllers.
  static constexpr const char* kItemFolder = "models/";
  static constexpr const char* kAttachmentFolder = "models/";
  static constexpr const char* kMaterialFolder = "materials/";
  static constexpr const char* kRootSuffix = "_Preview";
  static constexpr const char* kGripBone = "Grip";
  static constexpr const char* kCloneMarker = "(Clone)";
  static constexpr const char* kControllerSuffix = "_Controller";
  static constexpr const char* kDefaultPart = "DefaultPart";
  static constexpr const char* kHiddenMarker = "_PreviewHidden";
  static constexpr const char* kMarkerName = "MountMarker";
  static constexpr float kMarkerScale = 0.03f;
  /// Attachments of this mount kind category hide the item's default part.
  static constexpr int kDefaultPartCategory = 3;

  static constexpr const char* kBaseSkeleton = "models/characters/BaseSkeleton";
  static constexpr const char* kPartFolder = "models/skins/";
  static constexpr const char* kSkinMaterialFolder = "materials/skins/";
  /// Renderer-name filters of the skin part's three preview material lists, then the second-skin part's.
  static constexpr std::array<const char*, 3> kSkinFilters{"_Body", "_Arms", "_Gear"};
  static constexpr std::array<const char*, 3> kSecondSkinFilters{"_Head", "_Hair", "_Face"};
  static constexpr const char* kCharacterPrefix = "PreviewCharacter_";
  static constexpr const char* kCharacterControllerFolder = "controllers/characters/";
  static constexpr const char* kSkinSetFolder = "models/skinsets/";
  static constexpr const char* kSkinSetPartFolder = "models/skinsets/parts/";
  static constexpr const char* kSkinSetPartSuffix = " (skin-set part)";
  static constexpr const char* kStageFolder = "stages/";
  static constexpr std::array<const char*, 5> kDefaultStages{"LobbyStage", "CharacterStage", "ItemStage",
                                                            "RoomStage", "ResultStage"};
  static constexpr const char* kDecorationHolder = "Decorations";
  /// The event that tells the scene which sound bank a shown skin set wants.
  static constexpr int kSkinSetEventIndex = 26;

  /// Kinds of CreateModel.
  static constexpr int kKindSkinSet = 1;
  static constexpr int kKindWithWeapons = 2;

  // ---- items and attachments

  /// The item with its attachments under a new root at the world origin
  /// (named item + root suffix), placed by its display entry; fills the
  /// record (zeroed first). Null, logged, without an item row or model.
  static engine::Ref<engine::GameObject> CreateItemModel(int itemId, ItemPreviewRecord& record,
                                                         const std::vector<int>* attachmentIds, bool showMarkers);
  /// The item instance, stripped, dressed and with its attachments on their
  /// mount bones. The list is normalised in place: an attachment whose mount
  /// kind the item fixes becomes the item's own.
  static engine::Ref<engine::GameObject> LoadItemModel(const config::ItemRow& row, std::vector<int>* attachmentIds);
  /// The attachment under a new root (attachment + root suffix), turned to face the viewer.
  static engine::Ref<engine::GameObject> CreateAttachmentModel(int attachmentId, int& mountKind);
  /// The attachment instance, stripped and dressed; its mount kind (0 without a row).
  static engine::Ref<engine::GameObject> LoadAttachment(int attachmentId, int& mountKind);
  /// Frame `kind` of the record from the mean of its bones found below the item.
  static void ComputeMountFrame(int kind, const engine::Ref<engine::Transform>& item,
                                const engine::Ref<engine::Transform>& root, ItemPreviewRecord& record,
                                const settings::WeaponDisplayEntry* entry, bool showMarkers);
  /// The bone names of a mount kind 1 to 5 (empty otherwise).
  static const std::vector<std::string>& GetMountBones(int kind);
  /// Item folder + name; null for an empty name or a missing controller.
  static engine::Ref<engine::RuntimeAnimatorController> LoadController(const std::string& name);
  /// A small sphere under the parent at the matrix's place and rotation.
  static void CreateMarker(const std::string& name, const engine::Matrix4x4& matrix,
                           const engine::Ref<engine::Transform>& parent);

  // ---- characters, skin sets and stages

  /// Kind 1 (or kind 2 with a skin set and skinSetFlag 1): the skin-set prefab
  /// when its row names one; otherwise the character, for kind 2 holding the
  /// items of the packed ids (low half primary, high half secondary) with
  /// their attachments. Outputs are cleared first; the parts come back inactive.
  static engine::Ref<engine::GameObject> CreateModel(int kind, int characterId, int skinId, int secondSkinId,
                                                     int skinSetId, std::vector<engine::Ref<engine::Animator>>& animators,
                                                     std::vector<engine::Ref<engine::GameObject>>& parts,
                                                     const config::SkinSetRow*& skinSetRow, uint64_t packedItemIds,
                                                     const std::vector<int>* primaryAttachments,
                                                     const std::vector<int>* secondaryAttachments, int skinSetFlag);
  /// The base skeleton dressed with the two skin parts; null (logged) when a row or prefab is missing.
  static engine::Ref<engine::GameObject> CreateCharacterModel(int characterId, int skinId, int secondSkinId,
                                                              int skinSetId);
  /// Each "bone,part" pair's part, inactive, on its bone, in pair order (empty
  /// when none could be attached); a bad pair is skipped with one error.
  static void AttachSkinSetParts(const engine::Ref<engine::GameObject>& instance, std::span<const std::string> pairs,
                                 std::vector<engine::Ref<engine::GameObject>>& parts);
  /// The stage of a kind 0 to 4 (the skin set may name another) with its decorations.
  static engine::Ref<engine::GameObject> CreateStage(int kind, int skinSetId);
  /// The character controller a held item's row names (under the item folder); null (logged) when missing.
  static engine::Ref<engine::RuntimeAnimatorController> LoadCharacterController(const std::string& name);

  /// What the item preview reads of a record: the second attachment sits at mount
  /// kind 1 (its socket and viewing angle are that frame's matrix and offset), the
  /// first at mount kind 2, and the four preview vectors come from the display entry.
  static ItemFocusInfo FocusInfoOf(const ItemPreviewRecord& record);

  /// Makes CreateModel (kind, character, skins, skin set and the two items of
  /// the request, skin-set flag -1) and CreateStage the model loader's builders,
  /// and CreateItemModel (no markers) and CreateAttachmentModel the previews' item
  /// and config-model builders.
  static void InstallBuilders();
};

}  // namespace kestrel::ui
