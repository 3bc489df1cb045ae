#pragma once
// The unit control view's lettered choice: while the battle has a choice
// open, a row of option buttons (A, B, C ... with the option's location
// caption; unavailable grey with the letter alone, the chosen one yellow) or,
// in the single-button mode, one button for the battle's fixed option. The
// panel asks its source every frame what to show; clicks select through it.
// The buttons are built once from the options of that moment. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ui/UiStateGroup.h"

namespace kestrel::ui {

/// One option of the battle's choice.
class IOptionLetter {
 public:
  virtual ~IOptionLetter() = default;
  /// 1-based; option 1 is A.
  virtual int64_t GetNumber() const = 0;
  virtual bool IsAvailable() const = 0;
};

using OptionLetterRef = std::shared_ptr<IOptionLetter>;

/// What the panel asks of the battle.
class IOptionLetterSource {
 public:
  virtual ~IOptionLetterSource() = default;
  virtual std::vector<OptionLetterRef> GetOptions() = 0;
  virtual OptionLetterRef GetChosen() = 0;
  /// The single button's target; null when none.
  virtual OptionLetterRef GetFixed() = 0;
  virtual bool IsOpen() = 0;
  virtual bool IsSingleMode() = 0;
  virtual void Select(const OptionLetterRef& option) = 0;
  virtual bool IsBlocked() = 0;
  /// The location caption of an option number (empty when there is none).
  virtual std::string GetCaption(int64_t number) = 0;
};

class OptionLetterRow {
 public:
  std::vector<std::unique_ptr<UiStateGroup>> buttons;
  engine::Ref<engine::Transform> container;

  bool IsShown() const { return shown_; }
  void SetShown(bool shown);
  /// State by index; options past the built buttons are skipped (logged once).
  void UpdateStates(const std::vector<OptionLetterRef>& options, const OptionLetterRef& chosen);

 private:
  bool shown_ = false;
  bool complainedAboutGrowth_ = false;
};

class OptionSingleButton {
 public:
  std::unique_ptr<UiStateGroup> button;
  engine::Ref<engine::Transform> container;

  bool IsShown() const { return shown_; }
  void SetShown(bool shown);
  void UpdateState(IOptionLetterSource& source);

 private:
  bool shown_ = false;
};

class OptionLetterPanel {
 public:
  static constexpr const char* kTemplateName = "OptionTemplate";
  static constexpr const char* kRowPath = "Row";
  static constexpr const char* kSinglePath = "Single";
  static constexpr const char* kLabelName = "Label";
  static constexpr float kSpacing = 250;
  static constexpr const char* kSingleText = "Go";
  static constexpr const char* kSingleBlockedText = "Blocked";

  explicit OptionLetterPanel(std::shared_ptr<IOptionLetterSource> source) : source_(std::move(source)) {}

  /// Builds the row from the source's options and the single button; both start hidden.
  void Init(const engine::Ref<engine::Transform>& root);
  void Tick();
  void Show();
  void Hide();

  bool IsShown() const { return shown_; }
  OptionLetterRow& row() { return row_; }
  OptionSingleButton& single() { return single_; }
  /// The letter of an option number ('A' for 1).
  static char LetterOf(int64_t number) { return static_cast<char>('A' + number - 1); }

 private:
  engine::Ref<engine::GameObject> Copy(const engine::Ref<engine::Transform>& under, float x) const;

  OptionLetterRow row_;
  OptionSingleButton single_;
  std::shared_ptr<IOptionLetterSource> source_;
  engine::Ref<engine::Transform> root_;
  engine::Ref<engine::GameObject> template_;
  bool shown_ = false;
};

}  // namespace kestrel::ui
