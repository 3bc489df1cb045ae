#pragma once
// The character choice of the selection screen: a row of slots (the default
// character first, then every selectable one), the chosen character's icon,
// texts and rating bars, its portrait, the match context's weapon and a text
// that words the side. A slot click shows why its character is locked or asks
// the server for it; the answer comes back through the match data and the
// view's refresh. Everything is read from the selection data and icon source.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "core/Callback.h"
#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"

namespace kestrel::util {
class SegmentBar;
}

namespace kestrel::ui {

class AtlasImage;
class CharacterIconSource;
class IMatchSelectionData;

/// One character slot. Clicks and state changes count only after Init.
class CharacterSlot final : public engine::Behaviour {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kTakenPath = "Taken";
  static constexpr const char* kLockPath = "Lock";
  static constexpr const char* kLockTextPath = "Lock/Text";
  static constexpr const char* kChosenPath = "Chosen";
  static constexpr engine::Color kTakenColor{0.5f, 0.5f, 0.5f, 1.0f};

  CharacterSlot() = default;
  CharacterSlot(const CharacterSlot& other) : engine::Behaviour(other) {}
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CharacterSlot(*this));
  }

  void Init(int32_t characterId, bool isDefault);
  void SetIcon(const std::string& spriteName);
  /// Characters 1 and 101 never show as taken; a locked slot shows its lock text instead of its icon.
  void SetState(bool taken, bool chosenByMe, bool locked, const std::string& lockText);

  int32_t characterId() const { return characterId_; }
  bool isDefault() const { return isDefault_; }
  bool bound() const { return bound_; }
  const engine::Ref<AtlasImage>& icon() const { return icon_; }
  const engine::Ref<engine::Image>& takenMark() const { return taken_; }
  const engine::Ref<engine::Image>& lockBadge() const { return lock_; }
  const engine::Ref<engine::Text>& lockText() const { return lockText_; }
  const engine::Ref<engine::Image>& chosenMark() const { return chosen_; }

  Callback<int32_t> Clicked;

 private:
  void Bind();

  engine::Ref<AtlasImage> icon_;
  engine::Ref<engine::Image> taken_;
  engine::Ref<engine::Image> lock_;
  engine::Ref<engine::Text> lockText_;
  engine::Ref<engine::Image> chosen_;
  bool bound_ = false;
  int32_t characterId_ = 0;
  bool isDefault_ = false;
};

/// The chosen character: icon, three texts, three rating bars.
class CharacterInfoBlock {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kNamePath = "Name";
  static constexpr const char* kExtraPath = "Extra";
  static constexpr const char* kDescriptionPath = "Description";
  static constexpr const char* kRatingPaths[3] = {"Rating1", "Rating2", "Rating3"};

  void Init(const engine::Ref<engine::Transform>& root, IMatchSelectionData* data, const CharacterIconSource* icons);
  /// A character without its row is logged and leaves the bars as they were.
  void Refresh(int32_t characterId);

  engine::Ref<AtlasImage> icon;
  engine::Ref<engine::Text> nameText;
  engine::Ref<engine::Text> extraText;
  engine::Ref<engine::Text> descriptionText;
  engine::Ref<util::SegmentBar> ratings[3];
  engine::Ref<engine::GameObject> root;

 private:
  IMatchSelectionData* data_ = nullptr;
  const CharacterIconSource* icons_ = nullptr;
};

/// The chosen character's portrait over the side's backdrop.
class CharacterPortraitBlock {
 public:
  static constexpr const char* kSideAPath = "SideA";
  static constexpr const char* kSideBPath = "SideB";
  static constexpr const char* kPortraitPath = "Picture";

  void Init(const engine::Ref<engine::Transform>& root, IMatchSelectionData* data, const CharacterIconSource* icons);
  void Refresh(int32_t characterId);
  void PlayOpen();
  void PlayClose();

  engine::Ref<engine::Image> sideImage1;
  engine::Ref<engine::Image> sideImageOther;
  engine::Ref<AtlasImage> portrait;

 private:
  IMatchSelectionData* data_ = nullptr;
  const CharacterIconSource* icons_ = nullptr;
};

/// The match context's weapon: name and icon.
class ContextInfoBlock {
 public:
  static constexpr const char* kNamePath = "ContextName";
  static constexpr const char* kIconPath = "ContextIcon";

  void Init(const engine::Ref<engine::Transform>& root, IMatchSelectionData* data, const CharacterIconSource* icons);
  void Refresh(int32_t value);

  engine::Ref<engine::Text> nameText;
  engine::Ref<AtlasImage> icon;

 private:
  IMatchSelectionData* data_ = nullptr;
  const CharacterIconSource* icons_ = nullptr;
};

class CharacterPickPanel final : public engine::Behaviour {
 public:
  static constexpr const char* kSlotsPath = "Slots";
  static constexpr const char* kDefaultSlotPath = "Slots/Default";
  static constexpr const char* kTemplatePath = "Slots/Template";
  static constexpr const char* kSideTextPath = "SideText";
  static constexpr const char* kInfoPath = "Info";
  static constexpr const char* kPortraitPath = "Portrait";
  static constexpr const char* kOpenState = "Open";
  static constexpr const char* kCloseState = "Close";
  static constexpr int kFirstSideText = 51504;
  static constexpr int kOtherSideText = 51503;

  CharacterPickPanel() = default;
  CharacterPickPanel(const CharacterPickPanel& other) : engine::Behaviour(other) {}
  std::unique_ptr<engine::Component> Clone() const override {
    return std::unique_ptr<engine::Component>(new CharacterPickPanel(*this));
  }

  /// Finds the slots and the side text; a missing one raises the view binding error.
  void Bind();
  /// Without a selectable list only the default slot is set up.
  void Init(std::shared_ptr<IMatchSelectionData> data, std::shared_ptr<CharacterIconSource> icons);
  /// Shown: refreshed for the local member.
  void Show(bool shown);
  /// The slots' marks; the blocks too when the member is the local one.
  void Refresh(int32_t memberId, int32_t characterId);
  void PlayOpen() { portraitBlock.PlayOpen(); }
  void PlayClose() { portraitBlock.PlayClose(); }

  const std::vector<engine::Ref<CharacterSlot>>& slots() const { return slots_; }
  const engine::Ref<CharacterSlot>& slotTemplate() const { return template_; }
  const engine::Ref<engine::Text>& sideText() const { return sideText_; }

  CharacterInfoBlock infoBlock;
  ContextInfoBlock contextBlock;
  CharacterPortraitBlock portraitBlock;

 private:
  void RefreshSlots();
  void OnSlotClicked(const int32_t& characterId);

  std::shared_ptr<IMatchSelectionData> data_;
  std::shared_ptr<CharacterIconSource> icons_;
  engine::Ref<engine::Transform> slotParent_;
  engine::Ref<CharacterSlot> default_;
  engine::Ref<CharacterSlot> template_;
  std::vector<engine::Ref<CharacterSlot>> slots_;
  engine::Ref<engine::Text> sideText_;
};

}  // namespace kestrel::ui
