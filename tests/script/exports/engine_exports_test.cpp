// The scene objects and the core helpers as the scripts call them, through the real VM.

#include <gtest/gtest.h>

#include "engine/Behaviour.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Player.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "script/LuaEnv.h"
#include "script/LuaError.h"
#include "script/binding/Binding.h"
#include "script/binding/EngineHandles.h"
#include "script/exports/Exports.h"

namespace kestrel::script::exports {
namespace {

using engine::GameObject;
using engine::Ref;
using engine::Transform;

// An empty component whose only use is to be found: scripts ask for it by its registered name, and
// the C++ checks by its type.
class Marker final : public engine::Behaviour {};

class EngineExportsTest : public ::testing::Test {
 protected:
  EngineExportsTest() {
    // Scripts name component types by string, so the type needs a registered name before any
    // script asks for it.
    engine::ComponentRegistry::Register<Marker>("ScriptMarker");
    OpenAll(env.State());
    OpenEngineExports(env.State());  // a second open adds nothing
    // root
    //   Body
    //     Panel
    //       Target        (depth 3)
    //   Target            (depth 1)
    root = Make("root", nullptr);
    panel = Make("Panel", Make("Body", root));
    deepTarget = Make("Target", panel);
    // Created after Body, so it comes later among root's children. A depth-first search would meet
    // the deeper Target first, which lets the test tell the two search orders apart.
    nearTarget = Make("Target", root);
    // The lambdas read the fixture's fields at each call, so a script that asks again after a
    // destroy gets the current state of the handle.
    binding::Function(env.State(), "Scene.Root", [this] { return root; });
    binding::Function(env.State(), "Scene.Panel", [this] { return panel; });
  }
  // A null parent leaves the new object at the top level, which is how the root is made.
  Ref<Transform> Make(const char* name, const Ref<Transform>& parent) {
    Ref<GameObject> go = GameObject::Create(name);
    if (parent) go->transform()->SetParent(parent, false);
    return go->transform();
  }
  LuaArgs Run(const std::string& code) { return env.DoString(code, "=test"); }

  engine::Player player;
  LuaEnv env;
  Ref<Transform> root, panel, deepTarget, nearTarget;
};

TEST_F(EngineExportsTest, ScriptUtilAnswersAsTheScriptsExpect) {
  // The loop formats values on both sides of each unit's limit. pcall turns the refused date into
  // a false status, so the remaining results can still be returned.
  LuaArgs r = Run(R"(
    local units = {}
    for _, s in ipairs({59, 60, 3599, 3600, 86400}) do
      units[#units + 1] = ScriptUtil.FormatLargestUnit(s, "{0}d", "{0}h", "{0}m")
    end
    local ok = pcall(ScriptUtil.ParseToUnixSeconds, "2020-01-02")
    return table.concat(units, ","), ScriptUtil.ClampWidth("abcdef", 4),
           ScriptUtil.ReadInt("\x12\x34", 0, 2), ScriptUtil.ReadInt({0, 0x12, 0x34}, 1, 2),
           ok, ScriptUtil.ParseToUnixSeconds("1970-01-02 00:00:01"),
           ScriptUtil.SerialDayToUnixSeconds(25569),
           ScriptUtil.ToUnixSeconds(ScriptUtil.FromUnixSeconds(90061)),
           ScriptUtil.FormatUnixSeconds(0, "yyyy-MM-dd HH:mm"),
           ScriptUtil.FormatDaysHours(90061, "{0}/{1}"), ScriptUtil.FormatDaysHours(90061),
           ScriptUtil.HasBit(math.mininteger, 63), ScriptUtil.ApproxEqual(0, 0, 1),
           ScriptUtil.DeviceScaleValue(), ScriptUtil.FromUnixSeconds(86400 * 31).Month
  )");
  // 59 seconds is less than a minute and gives an empty string, hence the leading comma. 3599
  // stays at 59 whole minutes, and 3600 is the first value in hours.
  EXPECT_EQ(r[0].AsString(), ",1m,59m,1h,1d");
  EXPECT_EQ(r[1].AsString(), "abc");
  // The first byte is the most significant: 0x12 then 0x34 gives 0x1234. The table form below
  // starts at offset 1, and offsets count from zero, so it skips the leading 0 and reads the same
  // two bytes.
  EXPECT_EQ(r[2].AsInteger(), 0x1234);
  EXPECT_EQ(r[3].AsInteger(), 0x1234);
  EXPECT_FALSE(r[4].AsBoolean()) << "a date without its time is refused";
  // One day of 86400 seconds plus the one second in the text.
  EXPECT_EQ(r[5].AsInteger(), 86401);
  // 25569 is the spreadsheet day number of 1970-01-01, so it maps to second 0.
  EXPECT_EQ(r[6].AsInteger(), 0);
  EXPECT_EQ(r[7].AsInteger(), 90061);
  EXPECT_EQ(r[8].AsString(), "1970-01-01 00:00");
  // 90061 seconds is one day, one hour, one minute and one second, so days and hours are both 1.
  // Without a format the result is empty.
  EXPECT_EQ(r[9].AsString(), "1/1");
  EXPECT_EQ(r[10].AsString(), "");
  // The smallest Lua integer has bit 63 set and no other, so this covers the sign bit.
  EXPECT_TRUE(r[11].AsBoolean());
  EXPECT_TRUE(r[12].AsBoolean());
  EXPECT_DOUBLE_EQ(r[13].AsNumber(), 243.0);
  // Thirty-one days after 1 January 1970 is 1 February, and months count from 1.
  EXPECT_EQ(r[14].AsInteger(), 2);
  // Bad input is a script error with the function's name, never a crash.
  try {
    // 300 does not fit in a byte, so the table form has to refuse it.
    Run("ScriptUtil.ReadInt({300}, 0, 1)");
    FAIL() << "no error";
  } catch (const LuaError& e) {
    EXPECT_NE(std::string(e.what()).find("ScriptUtil.ReadInt"), std::string::npos) << e.what();
  }
}

TEST_F(EngineExportsTest, ScriptsPositionAScrollViewAtTheEndOfTheFrame) {
  // A 100-high view over a 400-high content whose top is at the view's top; item 100 down.
  Ref<GameObject> view = GameObject::Create("List");
  auto scroll = view->AddComponent<engine::ScrollRect>();
  engine::RectTransform::Of(view)->SetSizeDelta({100, 100});
  Ref<Transform> content = Make("Content", view->transform());
  auto c = engine::RectTransform::Of(content->gameObject());
  c->SetPivot({0.5f, 1.0f});
  c->SetSizeDelta({100, 400});
  // Half the view's height, which lifts the content's top edge, where its pivot sits, from the
  // view's middle to its top.
  c->SetAnchoredPosition({0, 50});
  scroll->content = c;
  Ref<Transform> item = Make("Item", content);
  engine::RectTransform::Of(item->gameObject())->SetSizeDelta({100, 100});
  // With centred anchor and pivot, the item's middle lies 200 - 50 = 150 below the content's top;
  // half its height of 100 puts its top at 100.
  engine::RectTransform::Of(item->gameObject())->SetAnchoredPosition({0, 50});  // its top 100 below the content's
  binding::Function(env.State(), "Scene.List", [view] { return view; });
  binding::Function(env.State(), "Scene.Item", [item] { return item; });

  Run("ScriptUtil.ScrollToPosition(Scene.List(), 0.25)");
  // The script call only requests the scroll. The position is applied when the frame ends, so it
  // is read after a tick.
  player.Tick();
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 0.25f);
  Run("ScriptUtil.ScrollToItem(Scene.List(), Scene.Item(), 10)");
  player.Tick();
  // The item's distance of 100 less the offset of 10 passed by the script.
  EXPECT_FLOAT_EQ(c->anchoredPosition().y, 90);
}

TEST_F(EngineExportsTest, SearchesIndexAndComponentsOverTheSceneGraph) {
  // Body/Panel holds one Target and root holds another, so each search has a wrong answer it could
  // give. The second index leaves out Body, and the component is requested twice through two
  // different helpers to show that the second call finds the existing one. The copy is made last,
  // directly under root.
  LuaArgs r = Run(R"(
    local root = Scene.Root()
    local near = TransformUtil.FindDeep(root, "Target")
    local containing = TransformUtil.FindContaining(root, "ane")
    local index = TransformUtil.BuildNameIndex(root, nil)
    local pruned = TransformUtil.BuildNameIndex(root, { root:Find("Body") })
    local marker = GameObjectUtil.GetOrAddComponent(near.gameObject, "ScriptMarker")
    local again = TransformUtil.GetOrAddComponent(near, "ScriptMarker")
    GameObjectUtil.SetLayerRecursively(root.gameObject, 5)
    local required = ComponentUtil.GetRequiredChild(root, "Body/Panel")
    local failed, message = pcall(ComponentUtil.GetRequiredChild, root, "Body/Missing")
    local copy = GameObjectUtil.InstantiateUnder(Scene.Panel().gameObject, root,
        Vector3(1, 2, 3), Vector3(2, 2, 2), Quaternion.Identity())
    return near:GetSiblingIndex(), containing.name, index.Panel == Scene.Panel(), index.Body ~= nil,
           pruned.Panel == nil, pruned.root ~= nil, marker == again,
           GameObjectUtil.HasLayer(Scene.Panel().gameObject, 5), GameObjectUtil.IsInLayerMask(root.gameObject, 0x20),
           required.gameObject == Scene.Panel().gameObject, required.sizeDelta.x,
           failed, message, copy.transform.parent == root, copy.transform.localPosition.y,
           ComponentUtil.FindChildObject(root, "Body/Nope") == nil
  )");
  // The near Target follows Body among root's children, while the deep one is the first child of
  // Panel, so the sibling index tells them apart.
  EXPECT_EQ(r[0].AsInteger(), nearTarget->GetSiblingIndex()) << "the depth-1 match wins";
  EXPECT_EQ(r[1].AsString(), "Panel");
  EXPECT_TRUE(r[2].AsBoolean());
  EXPECT_TRUE(r[3].AsBoolean());
  EXPECT_TRUE(r[4].AsBoolean()) << "a left-out transform takes its subtree with it";
  EXPECT_TRUE(r[5].AsBoolean());
  EXPECT_TRUE(r[6].AsBoolean());
  EXPECT_TRUE(r[7].AsBoolean());
  // The mask 0x20 is 1 shifted left by 5, the layer just set on the whole tree.
  EXPECT_TRUE(r[8].AsBoolean());
  EXPECT_TRUE(r[9].AsBoolean()) << "the part's rect transform";
  EXPECT_DOUBLE_EQ(r[10].AsNumber(), engine::RectTransform::Of(panel->gameObject())->sizeDelta().x);
  EXPECT_FALSE(r[11].AsBoolean());
  // The error names the path that was not found, so a script author can see which child is
  // missing.
  EXPECT_NE(r[12].AsString().find("Body/Missing"), std::string::npos) << r[12].AsString();
  EXPECT_TRUE(r[13].AsBoolean());
  // The y part of the position passed to InstantiateUnder, read back as a local value under root.
  EXPECT_DOUBLE_EQ(r[14].AsNumber(), 2.0);
  EXPECT_TRUE(r[15].AsBoolean());
  // Confirms from C++ that the marker went to the near Target alone and that the deep one was not
  // touched.
  EXPECT_TRUE(deepTarget->gameObject()->GetComponent<Marker>() == nullptr);
  EXPECT_TRUE(nearTarget->gameObject()->GetComponent<Marker>() != nullptr);
}

TEST_F(EngineExportsTest, ADestroyedObjectIsNilAndActivityChangesOnlyWhenItDiffers) {
  // Keeps a handle from before the destroy, to set against a fresh call afterwards: the old one
  // must pass IsNull and the new one must be nil.
  Run("held = Scene.Panel()");
  engine::Object::DestroyImmediate(panel->gameObject());
  // The second call asks for the state already set, which must be accepted and leave the object
  // inactive.
  LuaArgs r = Run(R"(
    local root = Scene.Root()
    GameObjectUtil.SetActiveIfChanged(root.gameObject, false)
    GameObjectUtil.SetActiveIfChanged(root.gameObject, false)
    return IsNull(held), Scene.Panel() == nil, root.gameObject.activeSelf
  )");
  EXPECT_TRUE(r[0].AsBoolean());
  EXPECT_TRUE(r[1].AsBoolean());
  EXPECT_FALSE(r[2].AsBoolean());
}

}  // namespace
}  // namespace kestrel::script::exports
