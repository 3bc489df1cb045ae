#include <stdexcept>

#include "UiTestBase.h"
#include "engine/Application.h"
#include "engine/PlayerPrefs.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "ui/LanguageManager.h"
#include "ui/LocalizedText.h"

namespace kestrel::ui::testing {
namespace {

using kestrel::testing::LogCapture;
using kestrel::testing::TempDir;

const char* kEnglish = R"j({"texts": {"1": "English", "3": "English (UK)", "10": "Hello", "11": "Score {0} of {1}",
  "12": "red", "13": "blue", "14": "only {0}", "15": "two {0} {1}", "16": "line\\nbreak"}})j";
const char* kGerman = R"({"texts": {"1": "Deutsch", "10": "Hallo", "11": "Punkte {0} von {1}", "12": "rot",
  "13": "", "15": "zwei {0} {1}"}})";

class LanguageTest : public UiTestBase {
 protected:
  LanguageTest() {
    engine::ApplicationSettings s;
    s.persistentDataPath = dir / "persistent";
    engine::Application::Configure(s);
    ResetLanguages();
  }
  ~LanguageTest() override { ResetLanguages(); }
  // The manager and the refresh queue live for the process.
  static void ResetLanguages() {
    LanguageManager::GetInstance().Reset();
    LanguageManager::GetInstance().Unload();
    TextRefreshQueue::GetInstance().Clear();
    TextRefreshQueue::GetInstance().Start();
  }
  LanguageManager& lm() { return LanguageManager::GetInstance(); }
  /// English and German loaded, English current.
  void LoadBoth() {
    lm().SetExpectedFileCount(2);
    ASSERT_TRUE(lm().ParseLanguageFile(kEnglish));
    lm().SelectInitialLanguage(1);
    ASSERT_TRUE(lm().ParseLanguageFile(kGerman));
    lm().SelectInitialLanguage(2);
    ASSERT_TRUE(lm().IsReady());
  }
  /// A label with a LocalizedText, awake and enabled.
  engine::Ref<LocalizedText> Label(const std::string& name) {
    auto go = Child(name);
    go->AddComponent<engine::Text>();
    return go->AddComponent<LocalizedText>();
  }
  std::string Shown(const engine::Ref<LocalizedText>& t) { return t->GetLabel()->text(); }

  TempDir dir;
  LogCapture log;
};

TEST_F(LanguageTest, LookupsFallBackToTheDefaultLanguageThenToTheMissingForm) {
  EXPECT_EQ(lm().GetText(10), "") << "nothing before the languages are ready";
  LoadBoth();
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "English");
  EXPECT_EQ(lm().GetDisplayName("English"), "English (UK)");
  EXPECT_EQ(lm().GetLanguageNames(), (std::vector<std::string>{"English", "Deutsch"}));
  lm().SetLanguage("Deutsch");
  struct Case {
    int id;
    const char* text;
  } cases[] = {{10, "Hallo"}, {13, "blue"} /* empty here */, {14, "only {0}"} /* missing here */, {99, "#99"}};
  for (const auto& c : cases) EXPECT_EQ(lm().GetText(c.id), c.text) << c.id;
  EXPECT_EQ(Lang::Get(10), "Hallo");
  EXPECT_THROW(LanguageManagerExt::GetText(-1), std::invalid_argument);
  EXPECT_EQ(engine::PlayerPrefs::GetString(LanguageManager::kPrefsKey), "Deutsch") << "the choice is saved";

  lm().SetLanguage("Klingon");
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "English") << "an unknown language falls back to the default";

  EXPECT_FALSE(lm().ParseLanguageFile("{not json"));
  EXPECT_FALSE(lm().ParseLanguageFile(R"({"texts": {"10": "no name"}})"));
  EXPECT_FALSE(lm().ParseLanguageFile(kGerman)) << "a language loads once";
  EXPECT_EQ(lm().GetLanguageNames().size(), 2u);
  EXPECT_EQ(log.Errors(), 3u) << log.Dump();
}

TEST_F(LanguageTest, HostLoadsTheFolderRestoresTheSavedChoiceAndSignalsOnce) {
  engine::PlayerPrefs::SetString(LanguageManager::kPrefsKey, "Deutsch");
  dir.Write("lang/languages.json", R"({"files": ["en.json", "../escape.json", "de.json", "gone.json"]})");
  dir.Write("lang/en.json", kEnglish);
  dir.Write("lang/de.json", kGerman);
  dir.Write("escape.json", kEnglish);
  lm().SetLanguageFolder((dir / "lang").string());
  lm().AddReadyCallback([] { FAIL() << "the host resets the manager's callbacks"; });

  auto go = Child("Localization");
  auto host = go->AddComponent<LocalizationHost>();
  int ready = 0;
  host->languagesReady.AddListener([&] { ++ready; });
  for (int i = 0; i < 8; ++i) Frame();
  EXPECT_FALSE(lm().IsReady()) << "two of four files loaded";
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(log.Count(engine::LogType::Error, "../escape.json"), 1u) << log.Dump();
  EXPECT_EQ(log.Count(engine::LogType::Error, "gone.json"), 1u) << log.Dump();

  // A folder whose every file loads makes the manager ready once, in the saved language.
  dir.Write("lang2/languages.json", R"({"files": ["en.json", "de.json"]})");
  dir.Write("lang2/en.json", kEnglish);
  dir.Write("lang2/de.json", kGerman);
  lm().SetLanguageFolder((dir / "lang2").string());
  auto second = Child("Localization2")->AddComponent<LocalizationHost>();
  second->languagesReady.AddListener([&] { ++ready; });
  for (int i = 0; i < 6; ++i) Frame();
  ASSERT_TRUE(lm().IsReady());
  EXPECT_EQ(ready, 1);
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "Deutsch");
}

TEST_F(LanguageTest, TextsFollowALanguageSwitchThroughTheRefreshQueue) {
  LoadBoth();
  auto plain = Label("Plain");
  plain->SetTextId(10);
  EXPECT_EQ(Shown(plain), "Hello");
  auto withIds = Label("WithIds");
  withIds->SetTextIdWithArgIds(11, {12, 13});
  EXPECT_EQ(Shown(withIds), "Score red of blue");
  auto resolvedOnce = Label("ResolvedOnce");
  resolvedOnce->SetTextId(15);
  resolvedOnce->SetArgIds({12, 13});
  EXPECT_EQ(Shown(resolvedOnce), "two red blue");
  auto hidden = Label("Hidden");
  hidden->SetTextId(10);
  hidden->gameObject()->SetActive(false);
  TextRefreshQueue::GetInstance().Run();

  lm().SetLanguage("Deutsch");
  plain->SetTextId(10);
  EXPECT_EQ(Shown(plain), "Hello") << "the same id is not read again; the queue refreshes it";
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(Shown(plain), "Hallo");
  EXPECT_EQ(Shown(withIds), "Punkte rot von blue") << "argument ids follow the switch";
  EXPECT_EQ(Shown(resolvedOnce), "zwei red blue") << "resolved arguments stay";
  EXPECT_EQ(Shown(hidden), "Hello") << "disabled texts wait";

  hidden->gameObject()->SetActive(true);
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(Shown(hidden), "Hallo") << "and catch up when enabled";
  EXPECT_EQ(plain->GetShownLanguage(), lm().GetCurrentLanguage());
}

TEST_F(LanguageTest, ArgumentsAndFormatErrors) {
  LoadBoth();
  auto t = Label("Args");
  t->SetTextIdWithArgIds(11, {12, 13});
  t->SetArgs({engine::FormatArg(3), engine::FormatArg(5)});
  EXPECT_EQ(Shown(t), "Score 3 of 5") << "literal arguments win over argument ids";
  t->SetTextIdWithArgs(14, {engine::FormatArg("a"), engine::FormatArg("b")});
  EXPECT_EQ(Shown(t), "only a") << "spare arguments are ignored";
  t->SetTextIdWithArgs(15, {engine::FormatArg("x")});
  EXPECT_EQ(Shown(t), "only a") << "a placeholder beyond the arguments keeps the old text";
  EXPECT_EQ(log.Count(engine::LogType::Error, "Args"), 1u) << log.Dump();
  EXPECT_THROW(t->SetArgIds({12, -1}), std::invalid_argument);

  t->replaceMarker = true;
  t->SetTextIdWithArgs(16, {});
  EXPECT_EQ(Shown(t), "line\nbreak");

  t->SetColor(engine::Color::red());
  t->RestoreColor();
  EXPECT_EQ(t->GetLabel()->color(), engine::Color::white());
}

TEST_F(LanguageTest, NothingIsShownBeforeAwakeAndTheQueueKeepsItsBudget) {
  LoadBoth();
  auto go = Child("Late");
  go->SetActive(false);
  go->AddComponent<engine::Text>()->SetText("placeholder");
  auto late = go->AddComponent<LocalizedText>();
  late->SetTextId(10);
  EXPECT_EQ(go->GetComponent<engine::Text>()->text(), "placeholder");
  go->SetActive(true);
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(Shown(late), "Hello") << "the stored id is shown once it is awake";

  std::vector<engine::Ref<LocalizedText>> many;
  for (int i = 0; i < TextRefreshQueue::kBudget + 20; ++i) {
    many.push_back(Label("T" + std::to_string(i)));
    many.back()->SetTextId(10);
  }
  EXPECT_EQ(TextRefreshQueue::GetInstance().Count(), TextRefreshQueue::kBudget + 20) << "each enable queues its text";
  TextRefreshQueue::GetInstance().Run();
  TextRefreshQueue::GetInstance().Run();
  lm().SetLanguage("Deutsch");
  int queued = TextRefreshQueue::GetInstance().Count();
  EXPECT_EQ(queued, TextRefreshQueue::kBudget + 21);
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(TextRefreshQueue::GetInstance().Count(), 21);
  engine::Object::Destroy(many.back()->gameObject());
  Frame();
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(TextRefreshQueue::GetInstance().Count(), 0) << "destroyed texts are skipped";
  EXPECT_EQ(Shown(many[TextRefreshQueue::kBudget + 5]), "Hallo");
  EXPECT_EQ(lm().RegisteredCount(), TextRefreshQueue::kBudget + 20) << "the destroyed one unregistered";
}

TEST_F(LanguageTest, CountdownShowsTheZeroTextAtZeroAndBelow) {
  LoadBoth();
  auto go = Child("Countdown");
  go->AddComponent<engine::Text>();
  auto view = go->AddComponent<CountdownTextView>();
  view->text = go->AddComponent<LocalizedText>();
  view->zeroTextId = 10;
  view->textId = 14;
  view->Refresh(3.4f);
  EXPECT_EQ(Shown(view->text), "only 3");
  view->Refresh(0.0f);
  EXPECT_EQ(Shown(view->text), "Hello");
  EXPECT_TRUE(view->IsShowingZero());
  view->Refresh(-1.0f);
  EXPECT_TRUE(view->IsShowingZero());
  view->Refresh(2.0f);
  EXPECT_FALSE(view->IsShowingZero());
  EXPECT_EQ(Shown(view->text), "only 2") << "back to the value in the same refresh";
}

}  // namespace
}  // namespace kestrel::ui::testing
