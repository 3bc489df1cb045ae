#pragma once
// The own side's members on the selection and loading screens: one row per
// member (local member first) with name, chosen character, role texts, a
// backdrop by the side's status and a waiting / loading / ready state, padded
// with empty rows to five. The loading view sets it up with the selection data
// and icon source and drives it; a confirmed choice redraws the member's row.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace kestrel::ui {

class AtlasImage;
class CharacterIconSource;
class IMatchSelectionData;

/// A row's widgets, found by name below its root.
class TeamSelectionRow {
 public:
  static constexpr const char* kLocalMarkPath = "LocalMark";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kCharacterNamePath = "CharacterName";
  static constexpr const char* kExtraPath = "Extra";
  static constexpr const char* kRole1Path = "Role1";
  static constexpr const char* kRole2Path = "Role2";
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kProgressPath = "Progress";
  static constexpr const char* kReadyPath = "Ready";
  static constexpr const char* kPlaceholderAPath = "PlaceholderA";
  static constexpr const char* kPlaceholderBPath = "PlaceholderB";
  static constexpr const char* kFrameAPath = "FrameA";
  static constexpr const char* kFrameBPath = "FrameB";
  static constexpr const char* kPendingPath = "Pending";
  static constexpr const char* kStatus1Path = "Status1";
  static constexpr const char* kStatusOtherPath = "StatusOther";
  static constexpr const char* kSelectedPath = "Selected";
  static constexpr const char* kInitialProgress = "0%";

  /// A missing child raises the view binding error.
  void Bind(const engine::Ref<engine::Transform>& root);
  /// A copy of the root, bound.
  TeamSelectionRow Clone() const;
  void HideAll();
  void SetHighlight(bool on);
  void SetSelectedMarker(bool on);
  /// Forgets the graphics HideAll hides.
  void Clear() { graphics.clear(); }
  /// Enabled at scale one, or disabled at scale zero; only on a change.
  static void ShowByScale(const engine::Ref<engine::Graphic>& graphic, bool shown);

  engine::Ref<engine::Transform> root;
  engine::Ref<engine::Image> localMark;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> characterNameText;
  engine::Ref<engine::Text> extraText;
  engine::Ref<engine::Text> roleText1;
  engine::Ref<engine::Text> roleText2;
  engine::Ref<engine::Image> characterIcon;
  engine::Ref<AtlasImage> characterAtlas;
  engine::Ref<engine::Image> portrait;
  engine::Ref<AtlasImage> portraitAtlas;
  engine::Ref<engine::Text> progressText;
  engine::Ref<engine::Image> readyMark;
  engine::Ref<engine::Image> placeholderA;
  engine::Ref<engine::Image> placeholderB;
  engine::Ref<engine::Image> frameA;
  engine::Ref<engine::Image> frameB;
  engine::Ref<engine::Image> pendingMark;
  engine::Ref<engine::Image> statusIcon1;
  engine::Ref<engine::Image> statusIconOther;
  engine::Ref<engine::GameObject> highlight;
  engine::Ref<engine::GameObject> selectedMarker;
  std::vector<engine::Ref<engine::Graphic>> graphics;
};

/// One member's (or placeholder's) row state.
class TeamSelectionEntry {
 public:
  enum State { kWaiting = 0, kLoading = 1, kReady = 2 };
  enum Kind { kPlaceholder = 0, kPending = 1, kChosen = 2 };
  static constexpr uint8_t kNoProgress = 255;
  static constexpr const char* kProgressSuffix = "%";
  static constexpr const char* kPortraitFolder = "ui/portraits/";
  static constexpr int kNoExtraText = 51711;

  TeamSelectionEntry(TeamSelectionRow row, int32_t memberId, std::string name, bool isLocal, int kind, int status);

  void SetState(int state);
  void SetKind(int kind);
  void SetProgress(uint8_t value);
  void SetRoleTexts(const std::string& first, const std::string& second);
  /// The character's texts, icon and portrait, and the role texts.
  void SetCharacter(int32_t characterId, const IMatchSelectionData& data, const CharacterIconSource& icons,
                    const std::string& role1, const std::string& role2);
  void SetHighlight(bool on) { row.SetHighlight(on); }

  bool isLocal;
  uint8_t progress = kNoProgress;
  int state = kWaiting;
  std::string name;
  int kind;
  int status;
  TeamSelectionRow row;
  int32_t memberId;

 private:
  void Apply();
  void ApplyKind();
  void ApplyState();
};

class TeamSelectionList final : public engine::Behaviour {
 public:
  static constexpr const char* kButtonPath = "Button";
  static constexpr const char* kTemplatePath = "Rows/Template";
  static constexpr const char* kRowsPath = "Rows";
  static constexpr const char* kStatusPath = "Status";
  static constexpr size_t kMinRows = 5;

  TeamSelectionList() = default;
  TeamSelectionList(const TeamSelectionList& other) : engine::Behaviour(other) {}
  ~TeamSelectionList() override;
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new TeamSelectionList(*this));
  }

  /// Binds the children (a missing one raises the view binding error) and makes the rows.
  void Init(std::shared_ptr<IMatchSelectionData> data, std::shared_ptr<CharacterIconSource> icons);
  /// Shown: follows the members' choices (once) and redraws every member row.
  void Show(bool shown);
  void SetButtonShown(bool shown);
  void ShowLoading();
  void MarkReady(int32_t memberId);
  /// A fraction of 0.57 shows 57 and the suffix.
  void SetProgress(int32_t memberId, float fraction);
  void UpdateRoleTexts(int32_t memberId);
  void RefreshAll();
  /// Redraws the member's row with its confirmed character.
  void RefreshMember(int32_t memberId);
  void MarkSelected(int32_t memberId);
  void Clear();

  const std::vector<std::unique_ptr<TeamSelectionEntry>>& entries() const { return entries_; }
  const engine::Ref<engine::Text>& statusText() const { return statusText_; }

 protected:
  void OnDestroy() override;

 private:
  void Follow(bool on);
  void OnSelectionChanged(const int32_t& memberId, const int32_t& characterId);
  TeamSelectionEntry* Find(int32_t memberId);
  void AddEntry(int32_t memberId, std::string name, bool isLocal, int kind, int status);
  void ApplyEntry(TeamSelectionEntry& entry, int32_t characterId, const std::string& role1, const std::string& role2);

  engine::Ref<engine::Button> button_;
  std::shared_ptr<CharacterIconSource> icons_;
  std::shared_ptr<IMatchSelectionData> data_;
  std::vector<std::unique_ptr<TeamSelectionEntry>> entries_;
  engine::Ref<engine::Transform> rowParent_;
  TeamSelectionRow template_;
  engine::Ref<engine::Text> statusText_;
};

}  // namespace kestrel::ui
