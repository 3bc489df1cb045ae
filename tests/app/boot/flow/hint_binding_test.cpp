// The hint system as the scripts see it, through the real VM, on the sample
// hint rows and real handlers.

#include <gtest/gtest.h>

#include "app/boot/InterfaceBinding.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "ui/panels/hints/HintHandlers.h"
#include "../../../ui/panels/hints/HintFixture.h"

namespace kestrel::app {
namespace {

// Calls the hint system from Lua and checks what reaches the C++ handlers. The constructor
// registers the bindings, starts the VM and puts a recording handler on type 1, where shown,
// forced and hidden hints can be read back. Other tests build small canvases, pass them to Lua as
// globals and let the script create real group and scroll handlers. The destructor releases the VM
// before the recorder and the base fixture go, as a derived destructor's body runs first.
class HintBindingTest : public ui::testing::HintTest {
 protected:
  HintBindingTest() {
    InterfaceBinding::Register();
    script::LuaHost::GetInstance().Init()->MoveNext();
    // The fixture keeps its own share of the recorder, so its counts can still be read after a
    // script has released handler 1.
    recorder = std::make_shared<ui::testing::RecordingHints>();
    ui::HintCenter::RegisterHandler(recorder, 1, false);
  }
  ~HintBindingTest() override { script::LuaHost::GetInstance().Release(); }
  script::LuaArgs Run(const std::string& code) { return script::LuaHost::GetInstance().DoString(code, "=test"); }
  void SetGlobal(const char* name, const engine::Ref<engine::Transform>& t) {
    // lua_setglobal pops the value just pushed, so the Lua stack ends at the height it started
    // from.
    script::LuaHost::GetInstance().GetEnv()->Protected([&](lua_State* L) {
      script::binding::Stack<engine::Ref<engine::Transform>>::Push(L, t);
      lua_setglobal(L, name);
    });
  }
  std::shared_ptr<ui::testing::RecordingHints> recorder;
};

TEST_F(HintBindingTest, ScriptsShowHintsWithTheDefaultsOfEachForm) {
  Run("HintCenter.Show(401)");
  ASSERT_EQ(recorder->shown.size(), 1u);
  EXPECT_FLOAT_EQ(recorder->Last<ui::NormalTextEntityData>().Duration, 3) << "the row's duration by default";
  EXPECT_FALSE(recorder->forced.back());
  Run("HintCenter.Show(401, Color.New(0, 0, 1, 1), 5, true, 'Rook')");
  const auto& r = recorder->Last<ui::NormalTextEntityData>();
  EXPECT_EQ(r.Text, "Wait for Rook");
  EXPECT_EQ(r.ContentColor, (ui::HintColour{0, 0, 1, 1}));
  EXPECT_FLOAT_EQ(r.Duration, 5);
  EXPECT_TRUE(recorder->forced.back());
  // The nil colour arrives as no colour at all, not as some default one, and the number 7 is put
  // into the row's text just as the string 'Rook' was.
  Run("HintCenter.Show(401, nil, HintCenter.NoDuration, false, 7)");
  EXPECT_EQ(recorder->Last<ui::NormalTextEntityData>().Text, "Wait for 7");
  EXPECT_TRUE(recorder->Last<ui::NormalTextEntityData>().ContentColor == std::nullopt);

  Run("HintCenter.ShowTT(405, 'a', 'b')");
  EXPECT_EQ(recorder->Last<ui::TTTextEntityData>().Text2, "b");
  // The request is kept in the global r because a later chunk sends it again. Three Show calls and
  // one ShowTT make the four hints recorded so far; the request would be a fifth if it went to
  // type 1.
  Run("r = NormalTextEntityData.New(); r.Id = 401; r.Text = 'built'; HintCenter.ShowRequest(r)");
  EXPECT_EQ(recorder->shown.size(), 4u) << "a request goes to type 0, which has none here";
  auto zero = std::make_shared<ui::testing::RecordingHints>();
  ui::HintCenter::RegisterHandler(zero, 0, false);
  Run("HintCenter.ShowRequest(r, true)");
  ASSERT_EQ(zero->shown.size(), 1u);
  EXPECT_EQ(zero->Last<ui::NormalTextEntityData>().Text, "built");
  // The script never set a duration on the request. The 3 is the same row default that the first
  // plain Show of 401 received.
  EXPECT_FLOAT_EQ(zero->Last<ui::NormalTextEntityData>().Duration, 3);

  // Both calls concern the type 1 recorder: hint 405 was shown there, and releasing the handler
  // must notify it once as well as empty its place in the centre.
  Run("HintCenter.Hide(405); HintCenter.ReleaseHandler(1)");
  EXPECT_EQ(recorder->hidden, std::vector<int>{405});
  EXPECT_EQ(recorder->releases, 1);
  EXPECT_EQ(ui::HintCenter::GetHandler(1), nullptr);
}

TEST_F(HintBindingTest, ScriptViewsMakeAndDriveTheirHandlers) {
  auto canvas = Child("Canvas");
  // The slot's name is the group number: hint 501 lands in "5", and HideGroup(0, 5) empties that
  // group again at the end of the script.
  Child("5", Child(ui::GroupHintHandler::kSlots, canvas));
  Child(ui::GroupHintHandler::kPreload, canvas);
  auto feed = Child("Feed");
  ScrollSlot(Child("Column", feed), "12");
  SetGlobal("canvas", canvas->transform());
  SetGlobal("feed", feed->transform());
  script::LuaArgs out = Run(R"(
    local group = GroupHintHandler.New(canvas)
    HintCenter.RegisterHandler(group, 0, false)
    group:SetEnabled(true)
    HintCenter.Show(501)
    group:Update()
    local scroll = ScrollHintHandler.New(feed)
    HintCenter.SetDefaultHandler(scroll)
    HintCenter.SetDefaultEnabled(true)
    local two = {Color.New(1, 0, 0, 1), Color.New(0, 1, 0, 1)}
    HintCenter.ShowScrollTT(510, "killer", "victim", two)
    HintCenter.ShowScrollTIT(511, "rifle", "second", two, 2)
    local ok, err = pcall(HintCenter.ShowScrollTT, 510, "one colour", {Color.New(1, 1, 1, 1)})
    scroll:Update()
    local item = ScrollTITTextItemEntityData.New()
    item.Id = 511
    item.IconName = "pistol"
    item.MirrorIcon = true
    item:SetTextColors(Color.New(1, 1, 1, 1), Color.New(1, 1, 1, 1))
    HintCenter.ShowRequest(item)
    HintCenter.HideGroup(0, 5)
    return ok, tostring(err)
  )");
  // The script catches the error itself and returns it as text, so a list with one colour fails
  // that call alone and the rest of the chunk still runs.
  EXPECT_FALSE(out[0].AsBoolean());
  EXPECT_NE(out[1].AsString().find("two colours"), std::string::npos) << out[1].AsString();
  auto* group = dynamic_cast<ui::GroupHintHandler*>(ui::HintCenter::GetHandler(0));
  ASSERT_NE(group, nullptr);
  EXPECT_TRUE(group->entities().empty()) << "hidden by group";
  auto* scroll = dynamic_cast<ui::ScrollHintHandler*>(ui::HintCenter::GetDefaultHandler());
  ASSERT_NE(scroll, nullptr);
  ASSERT_EQ(scroll->stacks().size(), 1u);
  // The three are hint 510, hint 511 and the item built by hand, all in the single column "12".
  // The refused one-colour call left nothing behind.
  EXPECT_EQ(scroll->stacks()[0]->items().size(), 3u);
  Run("HintCenter.ClearDefaultHints(); HintCenter.RemoveDefaultHandler()");
  EXPECT_EQ(ui::HintCenter::GetDefaultHandler(), nullptr);
}

// The lobby's own cards: a script builds a request of a type-3 row; it reaches
// the type-0 handler the script keeps for them, not the row's, and its entity
// shows both texts.
TEST_F(HintBindingTest, AScriptsBuiltRequestOfAnotherTypesRowShowsThroughItsTypeZeroHandler) {
  // A recorder on the row's own type makes wrong routing visible: a request sent by its row's type
  // would turn up here and not in the script's handler.
  auto three = std::make_shared<ui::testing::RecordingHints>();
  ui::HintCenter::RegisterHandler(three, 3, false);
  auto canvas = Child("Canvas");
  Child("4", Child(ui::GroupHintHandler::kSlots, canvas));
  Child(ui::GroupHintHandler::kPreload, canvas);
  SetGlobal("canvas", canvas->transform());
  script::LuaArgs out = Run(R"(
    local cards = GroupHintHandler.New(canvas)
    HintCenter.RegisterHandler(cards, 0, false)
    cards:SetEnabled(true)
    local card = TITTextEntityData.New()
    card.Id = 430
    card.Text1 = "Merlin"
    card.Text2 = "joined"
    card.IconName = "icon_entry"
    local shown = HintCenter.ShowRequest(card)
    cards:Update()
    return shown
  )");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out[0].AsBoolean());
  EXPECT_TRUE(three->shown.empty()) << "not the row's own handler";
  auto* cards = dynamic_cast<ui::GroupHintHandler*>(ui::HintCenter::GetHandler(0));
  ASSERT_NE(cards, nullptr);
  ASSERT_EQ(cards->entities().size(), 1u);
  engine::Ref<engine::GameObject> view = cards->entities()[0]->View();
  ASSERT_TRUE(view);
  EXPECT_EQ(view->transform()->parent()->gameObject()->name(), "4") << "in the row's slot";
  EXPECT_EQ(view->transform()->Find("Text1")->gameObject()->GetComponent<engine::Text>()->text(), "Merlin");
  EXPECT_EQ(view->transform()->Find("Text2")->gameObject()->GetComponent<engine::Text>()->text(), "joined");
  // The script made this handler, so it is released while the VM is still running; the fixture's
  // destructor ends the VM only afterwards.
  Run("HintCenter.ReleaseHandler(0)");
}

// A shown callback that fails is the script's error, logged: the hint itself
// is made whole, shown and timed out like any other, its view back in the pool.
TEST_F(HintBindingTest, AFailingShownCallbackIsLoggedAndTheHintStillTimesOut) {
  auto canvas = Child("Canvas");
  Child("5", Child(ui::GroupHintHandler::kSlots, canvas));
  Child(ui::GroupHintHandler::kPreload, canvas);
  SetGlobal("canvas", canvas->transform());
  kestrel::testing::LogCapture log;
  // The handler is a global here, not a local, because the loop below calls group:Update() from
  // separate chunks. The 1 after the nil colour is the hint's duration in seconds.
  script::LuaArgs out = Run(R"(
    group = GroupHintHandler.New(canvas)
    HintCenter.RegisterHandler(group, 0, false)
    group:SetEnabled(true)
    return HintCenter.ShowTT(501, "a", "b", nil, 1, false, function(entity) error("no such field") end)
  )");
  ASSERT_FALSE(out.empty());
  EXPECT_TRUE(out[0].AsBoolean()) << "shown";
  // The callback's error goes to the log and not back through ShowTT, which is why the call can
  // still return true.
  EXPECT_EQ(log.Count(engine::LogType::Error, "HintCenter.ShowTT: the shown callback of hint 501 failed: "), 1u) << log.Dump();
  auto* group = dynamic_cast<ui::GroupHintHandler*>(ui::HintCenter::GetHandler(0));
  ASSERT_NE(group, nullptr);
  ASSERT_EQ(group->entities().size(), 1u) << "the handler keeps and times the hint";
  // Forty frames of 0.1 make 4 seconds, well past the hint's single second. Each pass advances the
  // clock first and then lets the script update the handler.
  for (int i = 0; i < 40; ++i) {
    Frame(0.1);
    Run("group:Update()");
  }
  EXPECT_TRUE(group->entities().empty()) << "gone after its second";
}

}  // namespace
}  // namespace kestrel::app
