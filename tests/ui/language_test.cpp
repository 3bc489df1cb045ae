/*
 * Drives the language manager, the localized label component and the refresh queue through one
 * fixture, with language files passed as strings or written to a temporary folder. Parsed files
 * fill the manager, an initial choice or SetLanguage picks the current language, and labels take
 * up a switch when TextRefreshQueue runs. The manager and queue are shared by the whole process,
 * so the fixture resets them before and after a test. Lookups give an empty string until the
 * manager is ready, so tests of real texts first go through LoadBoth, the loader or their own
 * parse and initial choice.
 */
#include <chrono>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/EventIds.h"
#include "core/EventMessenger.h"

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

// The j delimiter is needed because "English (UK)" contains a parenthesis followed by a quote,
// which would end a plain raw string. Id 1 is the language's name and id 3 its display name. The
// doubled backslash in 16 is a JSON escape, so the parsed text holds a backslash and an n, not a
// newline.
const char* kEnglish = R"j({"texts": {"1": "English", "3": "English (UK)", "10": "Hello", "11": "Score {0} of {1}",
  "12": "red", "13": "blue", "14": "only {0}", "15": "two {0} {1}", "16": "line\\nbreak"}})j";
// Ids 3, 14 and 16 are left out and 13 is empty on purpose: the fallback tests need both kinds of
// gap.
const char* kGerman = R"({"texts": {"1": "Deutsch", "10": "Hallo", "11": "Punkte {0} von {1}", "12": "rot",
  "13": "", "15": "zwei {0} {1}"}})";

class LanguageTest : public UiTestBase {
 protected:
  // Members are built before this body runs, so dir already has a path to hand to the application
  // settings.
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
    // Mirrors a load of two files: SelectInitialLanguage gets the number of files handled so far,
    // and the manager is ready once that reaches the expected 2. A failed ASSERT in here leaves
    // this helper but not the calling test.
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
  /// Frames (with a little real time for the web requests' worker) until the condition holds.
  bool RunUntil(const std::function<bool()>& done, int frames = 400) {
    // The condition is tested before each frame, so a true one costs no frame, and once more on
    // return for a change in the last frame. The default of 400 rounds allows at least 2 seconds
    // of real time and 20 seconds of frame time.
    for (int i = 0; i < frames && !done(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      Frame(0.05);
    }
    return done();
  }
  void StartCoroutineOn(engine::EnumeratorPtr routine) {
    // The runner is made on first use and then kept, so a test can start several coroutines on the
    // same object.
    if (!runner) runner = Child("Runner")->AddComponent<engine::Behaviour>();
    runner->StartCoroutine(std::move(routine));
  }
  engine::Ref<engine::Behaviour> runner;

  TempDir dir;
  LogCapture log;
};

// Walks the lookup chain: current language, then default, then "#" and the id.
TEST_F(LanguageTest, LookupsFallBackToTheDefaultLanguageThenToTheMissingForm) {
  EXPECT_EQ(lm().GetText(10), "") << "nothing before the languages are ready";
  LoadBoth();
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "English");
  EXPECT_EQ(lm().GetDisplayName("English"), "English (UK)");
  EXPECT_EQ(lm().GetLanguageNames(), (std::vector<std::string>{"English", "Deutsch"}));
  lm().SetLanguage("Deutsch");
  // With German current, 10 is its own text, 13 is empty there and 14 is absent, so both come from
  // English, and 99 is in neither file and gives "#99". GetText leaves the {0} of 14 unformatted.
  struct Case {
    int id;
    const char* text;
  } cases[] = {{10, "Hallo"}, {13, "blue"} /* empty here */, {14, "only {0}"} /* missing here */, {99, "#99"}};
  for (const auto& c : cases) EXPECT_EQ(lm().GetText(c.id), c.text) << c.id;
  EXPECT_EQ(Lang::Get(10), "Hallo");
  // The Ext form rejects a negative id by throwing, while the manager's own GetText(-1) returns
  // "#-1".
  EXPECT_THROW(LanguageManagerExt::GetText(-1), std::invalid_argument);
  EXPECT_EQ(engine::PlayerPrefs::GetString(LanguageManager::kPrefsKey), "Deutsch") << "the choice is saved";

  lm().SetLanguage("Klingon");
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "English") << "an unknown language falls back to the default";

  // Three ways for a file to fail: invalid JSON, no text under id 1 to name the language, and a
  // name that is already loaded.
  EXPECT_FALSE(lm().ParseLanguageFile("{not json"));
  EXPECT_FALSE(lm().ParseLanguageFile(R"({"texts": {"10": "no name"}})"));
  EXPECT_FALSE(lm().ParseLanguageFile(kGerman)) << "a language loads once";
  EXPECT_EQ(lm().GetLanguageNames().size(), 2u);
  // The log has been collecting since the fixture was built, so three errors for three bad files
  // also means that the lookup of 99 and the switch to an unknown language logged none.
  EXPECT_EQ(log.Errors(), 3u) << log.Dump();
}

TEST_F(LanguageTest, TheLoaderFetchesEveryListedFileAndEachCountsTowardsReadiness) {
  engine::PlayerPrefs::SetString(LanguageManager::kPrefsKey, "Deutsch");
  dir.Write("lang/languages.json",
            R"({"files": ["en.json", "../escape.json", "de.json", "gone.json", "broken.json", "en2.json"]})");
  dir.Write("lang/en.json", kEnglish);
  dir.Write("lang/de.json", kGerman);
  dir.Write("lang/broken.json", "{not json");
  dir.Write("lang/en2.json", kEnglish);  // names a loaded language
  // This file exists one level above the language folder, so "../escape.json" does not fail for
  // want of a file. Had it been read after en.json, its repeated name would have added a second
  // "loaded twice" error.
  dir.Write("escape.json", kEnglish);
  lm().SetLanguageFolder((dir / "lang").string());
  // Must be registered before the loader is created, or the loader's reset would have nothing to
  // clear.
  lm().AddReadyCallback([] { FAIL() << "the loader resets the manager's callbacks"; });

  auto loader = Child("Localization")->AddComponent<LocalizationLoader>();
  int ready = 0;
  // Attached after the component exists but before a frame runs, so a load that finishes in a
  // later frame still reaches it.
  loader->languagesReady.AddListener([&] { ++ready; });
  ASSERT_TRUE(RunUntil([&] { return lm().IsReady(); })) << log.Dump();
  EXPECT_EQ(ready, 1) << "every file counted, loaded or not";
  // Two files load and four fail, and all six count. If failures were skipped, the count would
  // stop at 2 and the manager would never become ready.
  EXPECT_EQ(lm().GetLoadedFileCount(), 6);
  EXPECT_EQ(lm().GetCurrentLanguage()->name, "Deutsch") << "the saved choice";
  EXPECT_EQ(lm().GetLanguageNames(), (std::vector<std::string>{"English", "Deutsch"}));
  for (const char* logged : {"../escape.json", "gone.json", "unreadable language file", "loaded twice"}) {
    EXPECT_EQ(log.Count(engine::LogType::Error, logged), 1u) << logged << log.Dump();
  }
  // One more frame shows that the event is not raised again.
  Frame();
  EXPECT_EQ(ready, 1);
}

TEST_F(LanguageTest, TheDownloadedFolderWinsWhenItHasAnIndexAndEmptyOrBadIndexesAreReadyAtOnce) {
  dir.Write("package/lang/languages.json", R"({"files": ["en.json"]})");
  dir.Write("package/lang/en.json", kEnglish);
  // German under the name en.json lets the loaded language's name tell which folder was read.
  dir.Write("downloaded/lang/en.json", kGerman);  // no index here yet
  // The first source gives the downloaded root and the second the package root; the lang folder is
  // looked for below each.
  LanguageManager::SetFolderSources([&] { return (dir / "downloaded").string(); },
                                    [&] { return (dir / "package").string(); });
  lm().SetLanguageFolder("");
  EXPECT_EQ(lm().GetLanguageFolder(), (dir / "package" / "lang").string());
  EXPECT_EQ(lm().GetIndexUrl().rfind("file://", 0), 0u) << lm().GetIndexUrl();
  dir.Write("downloaded/lang/languages.json", R"({"files": ["en.json"]})");
  EXPECT_EQ(lm().GetLanguageFolder(), (dir / "package" / "lang").string()) << "chosen once and kept";
  // The new index alone changed nothing; after this call the folder is chosen again, and the
  // downloaded one now qualifies.
  lm().SetLanguageFolder("");
  EXPECT_EQ(lm().GetLanguageFolder(), (dir / "downloaded" / "lang").string());
  auto loader = Child("Localization")->AddComponent<LocalizationLoader>();
  ASSERT_TRUE(RunUntil([&] { return lm().IsReady(); }));
  EXPECT_EQ(lm().GetLanguageNames(), std::vector<std::string>{"Deutsch"}) << "the downloaded folder's file";
  EXPECT_FALSE(lm().GetCurrentLanguage()) << "neither the system language nor the default is loaded";
  // German does hold id 10, but lookups go through the current and the default language, and
  // neither is there. A ready manager then gives the missing form, not the empty string used
  // before readiness.
  EXPECT_EQ(lm().GetText(10), "#10");

  // The why text doubles as the folder name, which keeps the cases apart on disk. A null index
  // writes nothing, so that folder does not exist.
  struct Case {
    const char* index;
    const char* why;
  } cases[] = {{R"({"files": []})", "no files"}, {"{oops", "unreadable"}, {nullptr, "missing"}};
  for (const Case& c : cases) {
    // The manager is still ready from the previous load; without a reset the wait below could end
    // before this case had loaded anything.
    ResetLanguages();
    const std::string folder = (dir / c.why).string();
    if (c.index) dir.Write(std::string(c.why) + "/languages.json", c.index);
    lm().SetLanguageFolder(folder);
    int ready = 0;
    // Added before LoadLanguages and still called: the coroutine itself keeps callbacks, and it is
    // the loader component that clears them.
    lm().AddReadyCallback([&] { ++ready; });
    StartCoroutineOn(lm().LoadLanguages());
    ASSERT_TRUE(RunUntil([&] { return lm().IsReady(); })) << c.why;
    EXPECT_EQ(ready, 1) << c.why;
    EXPECT_EQ(lm().GetText(10), "#10") << c.why;
  }
  // The sources capture this fixture to reach dir, so they have to go before it is destroyed.
  LanguageManager::SetFolderSources(nullptr, nullptr);
}

TEST_F(LanguageTest, SwitchesBroadcastOnlyRealChangesAndSmallRules) {
  int broadcasts = 0;
  // Held in a variable because the same callback is passed to RemoveListener later.
  const Callback<> onChanged([&] { ++broadcasts; });
  EventMessenger::AddListener(EventIds::At(LanguageManager::kChangedEventIndex), onChanged);
  EXPECT_EQ(EventIds::At(LanguageManager::kChangedEventIndex), 130000);
  LoadBoth();
  EXPECT_EQ(broadcasts, 1) << "the initial choice";
  lm().SetLanguage("English");
  EXPECT_EQ(broadcasts, 1) << "the current name broadcasts nothing";
  lm().SetLanguage("Deutsch");
  EXPECT_EQ(broadcasts, 2);
  // The callback refers to a local counter, so it must leave the messenger before the test
  // returns.
  EventMessenger::RemoveListener(EventIds::At(LanguageManager::kChangedEventIndex), onChanged);

  EXPECT_EQ(lm().GetText(1), "Deutsch") << "id 1 is the language's own name";
  // The German file has no id 3, which is where a display name comes from.
  EXPECT_EQ(lm().GetDisplayName("Deutsch"), LanguageManager::kDisplayFallback);
  EXPECT_EQ(lm().GetText(-1), "#-1");
  EXPECT_EQ(lm().GetTextFormatted(11, {engine::FormatArg(1), engine::FormatArg(2)}), "Punkte 1 von 2");
  // Text 11 needs {0} and {1}. With one argument the manager returns "#11" and not a partly filled
  // text.
  EXPECT_EQ(lm().GetTextFormatted(11, {engine::FormatArg(1)}), "#11") << "a format error gives the missing form";

  ResetLanguages();
  lm().SetExpectedFileCount(1);
  // The table may also be called "t". Text 20 is present but empty in the default language, and
  // that gives the empty text itself, not "#20".
  ASSERT_TRUE(lm().ParseLanguageFile(R"({"t": {"1": "English", "3": "English", "20": ""}})"));
  lm().SelectInitialLanguage(1);
  EXPECT_EQ(lm().GetText(20), "") << "the default language's own empty text";

  using M = LanguageManager;
  // Names and codes pair up differently: 6 shares its name with 40 but its code with 41. Index 42
  // is the last accepted one, and 43 throws.
  EXPECT_EQ(M::SystemLanguageToName(6), M::SystemLanguageToName(40));
  EXPECT_NE(M::SystemLanguageToName(41), M::SystemLanguageToName(40));
  EXPECT_EQ(M::SystemLanguageToName(10), M::kDefaultLanguage);
  EXPECT_EQ(M::SystemLanguageToName(42), M::kDefaultLanguage);
  EXPECT_EQ(M::SystemLanguageToCode(6), M::SystemLanguageToCode(41));
  EXPECT_EQ(M::SystemLanguageToCode(42), "English");
  EXPECT_THROW(M::SystemLanguageToCode(43), std::out_of_range);
  std::set<std::string> names;
  // Indexes 0 to 41 are 42 values, and one shared pair leaves 41 names. Index 42 is left out
  // because it maps to the default name, as 10 does.
  for (int i = 0; i <= 41; ++i) names.insert(M::SystemLanguageToName(i));
  EXPECT_EQ(names.size(), 41u) << "only Chinese and Chinese simplified share a name";
}

TEST_F(LanguageTest, SpecificCulturesTakeTheUsualRegionAndBadTagsGiveTheInvariantOne) {
  struct Case {
    const char* name;
    const char* specific;
    bool logged;
  };
  // Bare languages gain a region, and letter case is normalised, as in "en-gb" to "en-GB". An
  // empty tag is a valid request for the invariant culture and logs nothing, while a malformed or
  // unknown tag gives the same culture plus one error.
  const Case cases[] = {
      {"en", "en-US", false},    {"DE", "de-DE", false},     {"pt", "pt-BR", false},
      {"zh", "zh-CN", false},    {"no", "nb-NO", false},     {"en-gb", "en-GB", false},
      {"es-419", "es-419", false},
      {"", "", false},           {"xx", "", true},           {"e", "", true},
      {"english", "", true},     {"en-", "", true},          {"en-US-x", "", true},
      {"en_US", "", true},       {"../fr", "", true},        {"en-4a", "", true},
  };
  for (const Case& c : cases) {
    // Cleared for each tag so that the error count below belongs to that tag alone.
    log.Clear();
    const Culture culture = LanguageManager::GetSpecificCulture(c.name);
    EXPECT_EQ(culture.name, c.specific) << c.name;
    EXPECT_EQ(culture.IsInvariant(), *c.specific == 0) << c.name;
    EXPECT_EQ(log.Errors(), c.logged ? 1u : 0u) << c.name;
  }
}

TEST_F(LanguageTest, HandlesStartAtOneAndTheHighlightFollowsTheCurrentLanguage) {
  ResetLanguages();
  auto first = Label("First");
  EXPECT_GE(lm().RegisteredCount(), 1);
  auto go = Child("Entry");
  auto image = go->AddComponent<engine::Image>();
  auto marker = Child("Marker", go)->AddComponent<engine::Text>();
  auto highlight = go->AddComponent<LanguageHighlight>();
  // firstColor and an enabled behaviour mark the entry whose language is current; secondColor and
  // a disabled one mark the others.
  highlight->languageName = "Deutsch";
  highlight->firstColor = engine::Color::red();
  highlight->secondColor = engine::Color::white();
  highlight->behaviour = marker;
  LoadBoth();
  // Called by hand after each change, so the checks do not depend on when the component refreshes
  // by itself.
  highlight->Refresh();
  EXPECT_EQ(image->color(), engine::Color::white());
  EXPECT_FALSE(marker->enabled());
  lm().SetLanguage("Deutsch");
  highlight->Refresh();
  EXPECT_EQ(image->color(), engine::Color::red());
  EXPECT_TRUE(marker->enabled());
}

TEST_F(LanguageTest, TextsFollowALanguageSwitchThroughTheRefreshQueue) {
  LoadBoth();
  auto plain = Label("Plain");
  plain->SetTextId(10);
  EXPECT_EQ(Shown(plain), "Hello");
  auto withIds = Label("WithIds");
  // Stores the ids 12 and 13 and looks them up again at each refresh.
  withIds->SetTextIdWithArgIds(11, {12, 13});
  EXPECT_EQ(Shown(withIds), "Score red of blue");
  auto resolvedOnce = Label("ResolvedOnce");
  resolvedOnce->SetTextId(15);
  // Unlike the call above, this looks the ids up now and keeps the words, so "red" and "blue" stay
  // English after a switch.
  resolvedOnce->SetArgIds({12, 13});
  EXPECT_EQ(Shown(resolvedOnce), "two red blue");
  auto hidden = Label("Hidden");
  hidden->SetTextId(10);
  hidden->gameObject()->SetActive(false);
  // Works off the refreshes queued when the labels were enabled, so that the next run deals with
  // the language switch.
  TextRefreshQueue::GetInstance().Run();

  lm().SetLanguage("Deutsch");
  plain->SetTextId(10);
  EXPECT_EQ(Shown(plain), "Hello") << "the same id is not read again; the queue refreshes it";
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(Shown(plain), "Hallo");
  // Id 12 becomes "rot", but 13 is empty in German and falls back to the English "blue".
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
  // Text 15 also needs {1}. The label logs one error naming its object and keeps what it showed,
  // unlike the manager, which returns "#11" in such a case.
  t->SetTextIdWithArgs(15, {engine::FormatArg("x")});
  EXPECT_EQ(Shown(t), "only a") << "a placeholder beyond the arguments keeps the old text";
  EXPECT_EQ(log.Count(engine::LogType::Error, "Args"), 1u) << log.Dump();
  EXPECT_THROW(t->SetArgIds({12, -1}), std::invalid_argument);

  // Makes the label turn the two characters backslash and n into a real newline. It is set before
  // the text id because the text is built in that call.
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
  // Components added to an inactive object do not awake, so SetTextId can only store the id for
  // later.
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
  // Two runs are needed to empty the queue: one takes kBudget entries and the next the remaining
  // 20.
  TextRefreshQueue::GetInstance().Run();
  TextRefreshQueue::GetInstance().Run();
  lm().SetLanguage("Deutsch");
  int queued = TextRefreshQueue::GetInstance().Count();
  // The kBudget + 20 labels of the loop plus the earlier one; one run then leaves 21.
  EXPECT_EQ(queued, TextRefreshQueue::kBudget + 21);
  TextRefreshQueue::GetInstance().Run();
  EXPECT_EQ(TextRefreshQueue::GetInstance().Count(), 21);
  engine::Object::Destroy(many.back()->gameObject());
  // Destroy takes effect with the frame, so the destroyed label is still queued when its object
  // goes.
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
  // 3.4 gives 3 by rounding to nearest as well as by cutting off, so this excludes rounding up but
  // does not settle which of the two is used.
  view->Refresh(3.4f);
  EXPECT_EQ(Shown(view->text), "only 3");
  view->Refresh(0.0f);
  EXPECT_EQ(Shown(view->text), "Hello");
  EXPECT_TRUE(view->IsShowingZero());
  view->Refresh(-1.0f);
  EXPECT_TRUE(view->IsShowingZero());
  // Going above zero must bring back textId and its argument together, not just clear the zero
  // flag.
  view->Refresh(2.0f);
  EXPECT_FALSE(view->IsShowingZero());
  EXPECT_EQ(Shown(view->text), "only 2") << "back to the value in the same refresh";
}

}  // namespace
}  // namespace kestrel::ui::testing
