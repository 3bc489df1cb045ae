// The lettered choice panel over a recording option source: where the
// buttons go, their letters, captions and colours by state, the single
// button mode, the closed choice and a list that grew after the build.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "ui/UiTestBase.h"
#include "ui/battle/OptionLetterPanel.h"

namespace kestrel::ui::testing {
namespace {

// Feeds an OptionLetterPanel from a source whose answers are plain fields, and checks its layout,
// captions, colours and clicks. Init builds one button per option from the template and places
// them in the row, so the options have to be in the source first. Each Tick then reads the source
// again, and a later change shows only after one. Clicks enter through a button's listener and end
// up in the source's list of selected options.
struct Option final : IOptionLetter {
  Option(int64_t n, bool a) : number(n), available(a) {}
  int64_t GetNumber() const override { return number; }
  bool IsAvailable() const override { return available; }
  int64_t number;
  bool available;
};

// Select only records the option and leaves the chosen one alone, so a test that wants a chosen
// state sets it itself. The fixture and the panel share this object, which lets edits reach the
// panel.
struct Source final : IOptionLetterSource {
  std::vector<OptionLetterRef> GetOptions() override { return options; }
  OptionLetterRef GetChosen() override { return chosen; }
  OptionLetterRef GetFixed() override { return fixed; }
  bool IsOpen() override { return open; }
  bool IsSingleMode() override { return single; }
  void Select(const OptionLetterRef& o) override { selected.push_back(o); }
  bool IsBlocked() override { return blocked; }
  std::string GetCaption(int64_t number) override { return "area" + std::to_string(number); }
  std::vector<OptionLetterRef> options, selected;
  OptionLetterRef chosen, fixed;
  bool open = true, single = false, blocked = false;
};

class OptionLetters : public UiTestBase {
 protected:
  /// A panel root with its row, single container and a button template (image and label).
  engine::Ref<engine::GameObject> Panel() {
    // The label sits under the template by name, so each button built from it can be searched for
    // its own label.
    auto root = Child("Panel");
    Child(OptionLetterPanel::kRowPath, root);
    Child(OptionLetterPanel::kSinglePath, root);
    auto tpl = Child(OptionLetterPanel::kTemplateName, root);
    tpl->AddComponent<engine::Image>();
    Child(OptionLetterPanel::kLabelName, tpl)->AddComponent<engine::Text>();
    return root;
  }
  // Buttons follow the order of the options. Call this after Init and with an index below the
  // number of built buttons.
  static engine::Ref<engine::GameObject> Button(OptionLetterPanel& panel, int i) {
    return panel.row().buttons[i]->Listener()->gameObject();
  }
  static std::string Label(OptionLetterPanel& panel, int i) {
    return Button(panel, i)->transform()->Find(OptionLetterPanel::kLabelName)->gameObject()->GetComponent<engine::Text>()->text();
  }
  static engine::Color Colour(OptionLetterPanel& panel, int i) {
    return Button(panel, i)->GetComponent<engine::Image>()->color();
  }
  std::shared_ptr<Source> source = std::make_shared<Source>();
};

TEST_F(OptionLetters, ButtonsSitCentredWithTheirLettersAndCaptions) {
  for (auto o : {std::make_shared<Option>(1, true), std::make_shared<Option>(2, false), std::make_shared<Option>(3, true)}) {
    source->options.push_back(o);
  }
  // The chosen option is the same object as the first entry, not an equal copy.
  source->chosen = source->options[0];
  OptionLetterPanel panel(source);
  auto root = Panel();
  panel.Init(root->transform());
  ASSERT_EQ(panel.row().buttons.size(), 3u);
  std::vector<float> xs;
  for (int i = 0; i < 3; ++i) xs.push_back(Button(panel, i)->transform()->localPosition().x);
  // Neighbours are 250 apart and the row is centred on zero: the first of three sits at (0 - 1) *
  // 250 = -250.
  EXPECT_EQ(xs, (std::vector<float>{-250, 0, 250}));
  EXPECT_FALSE(root->transform()->Find(OptionLetterPanel::kTemplateName)->gameObject()->activeSelf());

  panel.Tick();
  EXPECT_TRUE(panel.row().IsShown());
  EXPECT_FALSE(panel.single().IsShown());
  EXPECT_EQ(Label(panel, 0), "A area1");
  EXPECT_EQ(Colour(panel, 0), (engine::Color{1, 0.9215686f, 0.01568627f, 1})) << "the chosen one";
  EXPECT_EQ(Label(panel, 1), "B") << "unavailable: the letter alone";
  EXPECT_EQ(Colour(panel, 1), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_EQ(Label(panel, 2), "C area3");
  EXPECT_EQ(Colour(panel, 2), (engine::Color{1, 1, 1, 1}));

  engine::PointerEventData e;
  // The click must hand over the option object that belongs to the third button, which the
  // comparison below checks by pointer.
  Button(panel, 2)->GetComponent<PointerEventListener>()->OnPointerClick(e);
  ASSERT_EQ(source->selected.size(), 1u);
  EXPECT_EQ(source->selected[0], source->options[2]);

  // A list grown past the buttons: only the built ones follow, logged once.
  kestrel::testing::LogCapture log;
  // There are now four options but still three buttons, as only Init builds them. The second Tick
  // meets the same mismatch and must not log it again.
  source->options.push_back(std::make_shared<Option>(4, true));
  panel.Tick();
  panel.Tick();
  EXPECT_EQ(log.Errors(), 1u);

  // A closed choice hides the panel once.
  source->open = false;
  panel.Tick();
  EXPECT_FALSE(root->activeSelf());
  EXPECT_FALSE(panel.IsShown());
  // A Tick on the hidden panel must leave it hidden while the choice stays closed.
  panel.Tick();
  EXPECT_FALSE(root->activeSelf());
}

// With an even count no button sits in the middle: two buttons 250 apart end up at -125 and 125.
TEST_F(OptionLetters, TwoOptionsAndTheSingleButtonMode) {
  source->options = {std::make_shared<Option>(1, true), std::make_shared<Option>(2, true)};
  // The fixed option is the one the single button stands for; its state and its clicks both depend
  // on it.
  source->fixed = source->options[1];
  source->single = true;
  OptionLetterPanel panel(source);
  panel.Init(Panel()->transform());
  EXPECT_EQ(Button(panel, 0)->transform()->localPosition().x, -125.0f);
  EXPECT_EQ(Button(panel, 1)->transform()->localPosition().x, 125.0f);
  panel.Tick();
  EXPECT_FALSE(panel.row().IsShown());
  EXPECT_TRUE(panel.single().IsShown());
  EXPECT_EQ(panel.single().button->State(), UiStateGroup::Normal);
  source->chosen = source->fixed;
  panel.Tick();
  EXPECT_EQ(panel.single().button->State(), UiStateGroup::Selected);
  // The chosen option still equals the fixed one, so this shows that blocked takes precedence over
  // selected.
  source->blocked = true;
  panel.Tick();
  EXPECT_EQ(panel.single().button->State(), UiStateGroup::Unavailable);

  engine::PointerEventData e;
  panel.single().button->Listener()->OnPointerClick(e);
  // The first click was recorded with a fixed option present. The second finds null and must be
  // ignored, which leaves exactly one entry.
  source->fixed = nullptr;
  panel.single().button->Listener()->OnPointerClick(e);
  ASSERT_EQ(source->selected.size(), 1u) << "no fixed option: nothing selected";
  EXPECT_EQ(source->selected[0], source->options[1]);
}

}  // namespace
}  // namespace kestrel::ui::testing
