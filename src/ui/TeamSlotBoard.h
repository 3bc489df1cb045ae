#pragma once
// A room's two-sided board of member slots: each slot shows a member's icon,
// a ready mark, a label and two state objects. The board maps the model's
// member ids to the slots once, at Init, and follows the model's events
// (icon and state changes, the current member's mark). Icons load through
// the board's own asset holder, given back by Release. An operation on a
// member id without a slot is logged and ignored; a member listed twice
// keeps its first slot. Main thread only.

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiEvent.h"
#include "session/AssetProvider.h"
#include "ui/TeamRosterPanel.h"

namespace kestrel::ui {

/// One member slot, bound by child names on its slot object.
class MemberSlotView {
 public:
  static constexpr const char* kIconPath = "Icon";
  static constexpr const char* kMarkPath = "Mark";
  static constexpr const char* kLabelPath = "Label";
  static constexpr const char* kStateAPath = "StateA";
  static constexpr const char* kStateBPath = "StateB";

  /// Missing children stay null and their operations do nothing.
  explicit MemberSlotView(const engine::Ref<engine::GameObject>& slot);
  void SetIcon(const engine::Ref<engine::Sprite>& sprite);
  void SetIconEnabled(bool on);
  void SetMarkEnabled(bool on);
  void SetLabelEnabled(bool on);
  void SetLabel(const std::string& text);
  /// Switched only when the object's state in the hierarchy differs.
  void SetStateA(bool active) { SetState(stateA_, active); }
  void SetStateB(bool active) { SetState(stateB_, active); }

  const engine::Ref<engine::GameObject>& slot() const { return slot_; }
  const engine::Ref<engine::Image>& icon() const { return icon_; }
  const engine::Ref<engine::Image>& mark() const { return mark_; }
  const engine::Ref<engine::Text>& label() const { return label_; }
  const engine::Ref<engine::GameObject>& stateA() const { return stateA_; }
  const engine::Ref<engine::GameObject>& stateB() const { return stateB_; }

 private:
  static void SetState(const engine::Ref<engine::GameObject>& object, bool active);
  engine::Ref<engine::GameObject> slot_;
  engine::Ref<engine::Image> icon_, mark_;
  engine::Ref<engine::Text> label_;
  engine::Ref<engine::GameObject> stateA_, stateB_;
};

/// The two columns of member slots.
using TwoSideSlotList = TeamRosterPanel<MemberSlotView>;

/// What the room panel hands the board: its members by side and their state.
class ITeamBoardModel {
 public:
  struct Header {
    int side = 0;
    int colourSide = 0;
    int count = 0;
  };
  virtual ~ITeamBoardModel() = default;
  /// Member ids of side 1 or 2 in slot order.
  virtual std::vector<int> Members(int side) const = 0;
  virtual Header SideHeader(int side) const = 0;
  /// The list's slot count of column 1 or 2.
  virtual int ListSetting(int column) const = 0;
  virtual bool ListOption() const = 0;
  virtual bool IsReady(int member) const = 0;
  /// 0 or less: none.
  virtual int IconId(int member) const = 0;
  virtual bool IsPresent(int member) const = 0;
  virtual int CurrentMember() const = 0;

  engine::UiEvent<int, int> iconChanged;            ///< member, icon id
  engine::UiEvent<int, bool, bool> stateChanged;    ///< member, kind flag, value
  engine::UiEvent<> currentMarked, currentUnmarked;
};

class IIconPathSource {
 public:
  virtual ~IIconPathSource() = default;
  virtual std::string IconPath(int iconId) const = 0;
};

class TeamSlotBoard {
 public:
  static constexpr const char* kBoardPath = "Board";
  static constexpr const char* kReadyIconPath = "ReadyIcon";
  static constexpr const char* kDefaultIconPath = "DefaultIcon";
  static constexpr const char* kLabelTemplatePath = "LabelTemplate";
  static constexpr const char* kPlaceholderIconPath = "PlaceholderIcon";
  static constexpr const char* kAbsentText = "Away";
  static constexpr const char* kProgressFormat = "{0}%";
  static constexpr const char* kTimeFormat = "{0:D2}:{1:D2}";
  static constexpr const char* kCountMismatch = "team slot board: side {0} has {1} slots for {2} members";

  TeamSlotBoard() = default;
  ~TeamSlotBoard();
  TeamSlotBoard(const TeamSlotBoard&) = delete;
  TeamSlotBoard& operator=(const TeamSlotBoard&) = delete;

  /// Once; a missing board child is logged and leaves the board empty.
  void Init(const engine::Ref<engine::Transform>& root, std::shared_ptr<ITeamBoardModel> model,
            std::shared_ptr<IIconPathSource> icons);
  void SetTimeText(std::chrono::milliseconds span);
  void ShowTimeText(bool shown);
  void RefreshStateB();
  void MarkAbsent();
  /// Null for an unmapped member.
  std::shared_ptr<MemberSlotView> SetPlaceholder(int member);
  void SetProgress(int member, float fraction);
  void Highlight(int member);
  /// Gives back every loaded icon and leaves the model's events.
  void Release();
  engine::Ref<engine::Sprite> LoadIcon(const std::string& path);

  const TwoSideSlotList& list() const { return list_; }
  /// Null for an unmapped member.
  std::shared_ptr<MemberSlotView> SlotOf(int member) const;
  int LoadedCount() const { return holder_.Count(); }

 private:
  std::shared_ptr<MemberSlotView> Mapped(int member, const char* operation) const;
  /// The members this side newly mapped, with their slots.
  std::vector<std::pair<int, std::shared_ptr<MemberSlotView>>> MapSide(
      int side, const std::vector<std::shared_ptr<MemberSlotView>>& slots);
  void Unsubscribe();
  engine::Ref<engine::Sprite> SpriteOf(const engine::Ref<engine::Image>& image) const;

  TwoSideSlotList list_;
  std::map<int, std::shared_ptr<MemberSlotView>> slots_;
  std::shared_ptr<ITeamBoardModel> model_;
  std::shared_ptr<IIconPathSource> icons_;
  engine::Ref<engine::Image> readyIcon_, defaultIcon_, placeholderIcon_;
  engine::Ref<engine::Text> labelTemplate_;
  session::AssetHolder holder_;
  int tokens_[4] = {0, 0, 0, 0};
};

}  // namespace kestrel::ui
