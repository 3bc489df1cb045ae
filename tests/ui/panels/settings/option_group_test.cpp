// The settings screen's option group over plain scene objects: the order of
// Changed and Selected, an index no item has, repeated indices, items without
// toggle or highlight, clicks, and a group made from a container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "ui/PointerEventListener.h"
#include "ui/UiTestBase.h"
#include "ui/panels/settings/OptionGroup.h"

namespace kestrel::ui::testing {
namespace {

// Callbacks append to one list of strings, so a single comparison checks their order, their number
// and the toggle states seen on the way.
class OptionGroups : public UiTestBase {
 protected:
  /// An option with a toggle and a highlight mark.
  engine::Ref<engine::GameObject> Option(const std::string& name, engine::Ref<engine::GameObject> parent = nullptr) {
    auto go = Child(name, parent);
    go->AddComponent<engine::Toggle>();
    Child(OptionGroupItem::kHighlightName, go)->AddComponent<engine::Image>();
    return go;
  }
  static void Click(const engine::Ref<engine::GameObject>& go) {
    engine::PointerEventData e;
    go->GetComponent<PointerEventListener>()->OnPointerClick(e);
  }
  // The Changed entry adds the toggle states at the moment of the call, which is how the tests
  // prove that Changed runs before the toggles are switched.
  void Record(OptionGroup& group) {
    group.AddChanged(Callback<int>([this](const int& i) { events.push_back("changed " + std::to_string(i) + Ons()); }));
    group.AddSelected(Callback<int>([this](const int& i) { events.push_back("selected " + std::to_string(i)); }));
  }
  // Covers only what a test put into options; with none there it returns an empty string and the
  // entries carry no states.
  std::string Ons() const {
    std::string s;
    for (const auto& o : options) s += o->GetComponent<engine::Toggle>()->isOn() ? " on" : " off";
    return s;
  }
  std::vector<engine::Ref<engine::GameObject>> options;
  std::vector<std::string> events;
};

TEST_F(OptionGroups, ChangedComesWhileTheOldChoiceShowsThenEachMatchIsSelected) {
  OptionGroup group;
  for (int i = 0; i < 3; ++i) {
    options.push_back(Option("o" + std::to_string(i)));
    // Gives the indices 0, 1, 1, so the last two options share one.
    group.AddOption(options.back(), i == 2 ? 1 : i);
  }
  Record(group);
  group.Select(0, false);
  EXPECT_EQ(events, std::vector<std::string>{"selected 0"}) << "no Changed without notification";
  EXPECT_EQ(Ons(), " on off off");
  EXPECT_FALSE(options[1]->transform()->Find(OptionGroupItem::kHighlightName)->gameObject()->GetComponent<engine::Image>()->enabled());

  events.clear();
  Click(options[1]);
  // Changed still sees option 0 on; after it come two Selected calls, one for each item of index
  // 1.
  EXPECT_EQ(events, (std::vector<std::string>{"changed 1 on off off", "selected 1", "selected 1"}))
      << "two items of one index are both selected";
  EXPECT_EQ(Ons(), " off on on");
  events.clear();
  // Choosing the current index again is not filtered out: all three callbacks run, this time with
  // the new states already showing.
  Click(options[1]);
  EXPECT_EQ(events, (std::vector<std::string>{"changed 1 off on on", "selected 1", "selected 1"})) << "again";

  events.clear();
  // No item has index 7. Changed is still sent, no Selected follows, and every toggle goes off, so
  // the group ends up with no choice.
  group.Select(7, true);
  EXPECT_EQ(events, std::vector<std::string>{"changed 7 off on on"});
  EXPECT_EQ(Ons(), " off off off");
}

TEST_F(OptionGroups, APlainItemIsAcceptedAndAContainerGivesIndicesByPosition) {
  auto strip = Child("Strip");
  // The names are out of alphabetical order on purpose: indices must follow the child order, so
  // Alpha is 1 and not 0.
  for (const char* name : {"Zeta", "Alpha", "Mid"}) Child(name, strip);
  OptionGroup group(strip->transform());
  ASSERT_EQ(group.items().size(), 3u);
  EXPECT_EQ(group.items()[0]->index(), 0);
  EXPECT_EQ(group.items()[2]->index(), 2);
  EXPECT_EQ(group.items()[1]->toggle(), nullptr);
  Record(group);
  Click(strip->transform()->GetChild(1)->gameObject());
  EXPECT_EQ(events, (std::vector<std::string>{"changed 1", "selected 1"})) << "nothing to show, still selected";
}

TEST_F(OptionGroups, AGoneGroupHearsNoMoreClicks) {
  auto go = Option("Lone");
  events.clear();
  {
    // The inner scope ends the group while the option object and its click listener live on. The
    // click after it must not reach the destroyed group or its callbacks.
    OptionGroup group;
    group.AddOption(go, 4);
    Record(group);
  }
  Click(go);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace kestrel::ui::testing
