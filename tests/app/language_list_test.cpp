// The language chooser: one item per language, placed down the list with its
// display name; a click switches the language and calls the scripts' hook.
#include <gtest/gtest.h>

#include "app/LanguageList.h"
#include "app/boot/AppBinding.h"
#include "app/boot/ScriptEvents.h"
#include "engine/EngineFixture.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "script/LuaCallbacks.h"
#include "script/LuaHost.h"
#include "support/LogCapture.h"
#include "ui/LanguageManager.h"

namespace kestrel::app::testing {
namespace {

// Loads two languages before each test and clears the shared manager and the script hook
// afterwards, since both outlive a single test.
class LanguageListTest : public engine::testing::EngineTest {
 protected:
  LanguageListTest() {
    ui::LanguageManager& lm = ui::LanguageManager::GetInstance();
    lm.Reset();
    // The count is set to match the two files parsed next, and the initial language is selected
    // only once both are in.
    lm.SetExpectedFileCount(2);
    // Text 1 is the name a language is switched by, and text 3 is the one displayed: "Deutsch" is
    // the current language after a click, while its item reads "Deutsch (DE)". EXPECT is used
    // because a fatal assertion cannot return from a constructor.
    EXPECT_TRUE(lm.ParseLanguageFile(R"js({"texts": {"1": "English", "3": "English (UK)"}})js"));
    EXPECT_TRUE(lm.ParseLanguageFile(R"js({"texts": {"1": "Deutsch", "3": "Deutsch (DE)"}})js"));
    lm.SelectInitialLanguage(2);
  }
  ~LanguageListTest() override {
    // A test's hook may refer to its local variables, so it is dropped here in case the test did
    // not do so.
    ScriptNotifier::SetInvokeTarget(nullptr);
    ui::LanguageManager::GetInstance().Reset();
  }
};

TEST_F(LanguageListTest, ItemsShowEachLanguageAndAClickSwitchesToItAndTellsTheScripts) {
  engine::Ref<engine::GameObject> prefab = engine::GameObject::Create("Item");
  prefab->AddComponent<engine::Button>();
  // The label object is named exactly after the path that the item searches, so that Find succeeds
  // below the item.
  engine::Ref<engine::GameObject> label = engine::GameObject::Create(LanguageListItem::kLabelPath);
  label->AddComponent<engine::Text>();
  label->transform()->SetParent(prefab->transform(), false);
  // The prefab stays inactive so that it does not act as an item itself.
  prefab->SetActive(false);
  engine::Ref<engine::GameObject> list = engine::GameObject::Create("Languages");
  auto chooser = list->AddComponent<LanguageList>();
  chooser->itemPrefab = prefab;
  chooser->Populate();
  ASSERT_EQ(list->transform()->childCount(), 2);
  engine::Ref<engine::Transform> second = list->transform()->GetChild(1);
  // The index sets the height: the second item, index 1, sits 100 units down at x = 10.
  EXPECT_EQ(second->localPosition(), engine::Vector3(10, -100, 0));
  EXPECT_EQ(second->Find(LanguageListItem::kLabelPath)->gameObject()->GetComponent<engine::Text>()->text(),
            "Deutsch (DE)");

  int notified = 0;
  ScriptNotifier::SetInvokeTarget([&] { ++notified; });
  // An item listens to its button only while it is active, so it is switched on before the click.
  // Switching it off below must leave no listener on the button.
  second->gameObject()->SetActive(true);
  kestrel::testing::LogCapture quiet;
  second->gameObject()->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(ui::LanguageManager::GetInstance().GetCurrentLanguage()->name, "Deutsch");
  EXPECT_EQ(notified, 1);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(second->gameObject()->GetComponent<engine::Button>()->onClick.listenerCount(), 0);
  engine::Object::DestroyImmediate(list.get());
  engine::Object::DestroyImmediate(prefab.get());
}

// The start-up wiring points the click at the scripts' kept function; scripts
// without it, and no scripts at all, make the click change only the language.
TEST_F(LanguageListTest, AClickReachesTheScriptsLanguageFunctionThroughTheStartUpWiring) {
  engine::Ref<engine::GameObject> item = engine::GameObject::Create("Item");
  item->AddComponent<engine::Button>();
  auto entry = item->AddComponent<LanguageListItem>();
  entry->SetLanguage("Deutsch");
  // The component was added to an active object before its language was set. Switching off and on
  // runs the enable step again with everything in place.
  item->SetActive(false);
  item->SetActive(true);
  auto click = [&] { item->GetComponent<engine::Button>()->onClick.Invoke(); };
  kestrel::testing::LogCapture quiet;
  script::LuaHost& host = script::LuaHost::GetInstance();
  host.CreateEnv();
  // The counter also reveals arguments: a call without any adds 1, and each argument would add
  // 100. Two plain clicks give 2, while one argument per click would give 202.
  host.DoString("Changes = 0; ScriptNotify = { OnLanguageChanged = function(...) Changes = Changes + 1 + select('#', ...) * 100 end }",
                "test");
  // The order matters: the script defines its function first, then the callbacks are set up on
  // that environment, and then the senders connect the click to them.
  script::LuaCallbacks::Init();
  AppBinding::InstallEventSenders();
  auto changes = [&] { return host.DoString("return Changes", "test").at(0).AsInteger(); };

  click();
  click();
  EXPECT_EQ(changes(), 2) << "called once per click, without arguments";
  EXPECT_EQ(ui::LanguageManager::GetInstance().GetCurrentLanguage()->name, "Deutsch");

  // The function is removed without a new Init, and the next click no longer calls it, so a
  // function that has gone is simply skipped.
  host.DoString("ScriptNotify.OnLanguageChanged = nil", "test");
  click();
  EXPECT_EQ(changes(), 2);
  // From here on there is no script environment, and the click must still go through. The error
  // count below covers all the clicks, so neither missing case may log an error.
  host.Release();
  click();  // no environment: nothing to call
  EXPECT_EQ(ui::LanguageManager::GetInstance().GetCurrentLanguage()->name, "Deutsch");
  EXPECT_EQ(quiet.Count(engine::LogType::Error), 0u) << quiet.Dump();
  // Takes the start-up wiring out again, so that later tests do not send events towards the
  // released environment.
  ScriptEvents::SetSender(nullptr);
  ScriptNotifier::SetSender(nullptr);
  engine::Object::DestroyImmediate(item.get());
}

}  // namespace
}  // namespace kestrel::app::testing
