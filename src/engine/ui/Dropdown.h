#pragma once
// A pick-one list: options, the chosen index and a change event. The list
// itself is state (shown or hidden); a click on the control toggles it and a
// pick through Select chooses an option and closes it, as a user would.
// While the list is shown a blocker object stands under the root canvas (the
// click-away catcher); subclasses may override its making and destroying.

#include <string>
#include <vector>

#include "engine/ui/Selectable.h"

namespace kestrel::engine {

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
    Ref<Sprite> image;
  };

  std::vector<OptionData> options;
  /// Shows the chosen option's text and image (either may be null).
  Ref<Text> captionText;
  Ref<Image> captionImage;
  UiEvent<int> onValueChanged;

  int value() const { return value_; }
  /// Clamped to the options (kept without options); notifies onValueChanged only when the index changes.
  void SetValue(int index) { Set(index, true); }
  void SetValueWithoutNotify(int index) { Set(index, false); }

  void AddOptions(const std::vector<std::string>& texts);
  void AddOptions(const std::vector<OptionData>& more);
  /// Empties the options; the value stays an index the next options may use.
  void ClearOptions();
  /// Writes the chosen option to the caption (empty when there is none).
  void RefreshShownValue();

  bool IsExpanded() const { return expanded_; }
  void Show();
  void Hide();
  /// The blocker while the list is shown; null otherwise.
  Ref<GameObject> blocker() const { return blocker_; }
  /// A user's pick from the shown list: sets the value and closes the list.
  /// False when the list is not shown, the control takes no input or the index is not an option.
  bool Select(int index);

  void OnPointerClick(PointerEventData& e) override;
  void RemapReferences(const CloneMap& map) override;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Dropdown(*this)); }

 protected:
  /// Makes the blocker under the root canvas (the topmost ancestor, or none).
  virtual Ref<GameObject> CreateBlocker(Ref<Transform> rootCanvas);
  virtual void DestroyBlocker(Ref<GameObject> blocker);

 private:
  void CloseList();
  Ref<GameObject> blocker_;
  void Set(int index, bool notify);
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace kestrel::engine
