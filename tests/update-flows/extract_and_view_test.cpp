/*
 * Runs the copy of packaged resources into the persistent folder, and the update screen that
 * listens to update events, in simulated frames. The extraction tests write a package and ask the
 * flow for its version; a listener answers OnExtractionNeeded with the list request that leads to
 * the copying, and OnChecked and OnFinished report into vectors. The view tests raise events on
 * the shared UpdateEventHub and read back what the screen shows or does. Hub, prompt maker and
 * network state are reached through static calls, so the order of set-up and teardown matters.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FlowFixture.h"
#include "app/boot/StartScreen.h"
#include "update/UpdateView.h"
#include "update-flows/PackageExtractFlow.h"
#include "core/YamlUtil.h"
#include "engine/Application.h"
#include "engine/WebRequest.h"
#include "support/LogCapture.h"
#include "ui/panels/PanelComponents.h"
#include "ui/panels/widgets/PromptDialog.h"

namespace kestrel::testing {
namespace {

namespace fs = std::filesystem;
using app::PackageExtractFlow;
using app::UpdatePaths;
using app::UpdateState;

class ExtractTest : public FlowTest {
 protected:
  // The body at an index holds the bytes of the entry at that index. The call inside needs its
  // namespace: an unqualified WritePackage would find this member first and not the free function.
  void WritePackage(const std::vector<app::ResourceEntry>& entries, const std::vector<std::string>& bodies,
                    int minor = 2) {
    testing::WritePackage(dir, entries, bodies, minor);
  }
  // Takes one flow from the version request to its end. The listeners keep the two raw pointers,
  // so both vectors must outlive the flow's events.
  engine::Ref<PackageExtractFlow> Run(std::vector<bool>* finished, std::vector<bool>* checked) {
    auto flow = engine::GameObject::Create("extract")->AddComponent<PackageExtractFlow>();
    // The flow announces that a copy is needed and this listener asks for the list, so the check
    // and the copy stay separate steps.
    flow->OnExtractionNeeded.Add([flow] { flow->RequestPackageList(); });
    flow->OnFinished.Add([finished](bool ok) { finished->push_back(ok); });
    flow->OnChecked.Add([checked](bool needs) { checked->push_back(needs); });
    flow->RequestPackageVersion();
    // A last check of false ends the wait at once, since no copy follows; true waits for
    // OnFinished as well. A run that finished without raising OnChecked would not satisfy this
    // condition.
    EXPECT_TRUE(RunUntil([&] { return !checked->empty() && (!checked->back() || !finished->empty()); }));
    Settle();
    return flow;
  }
};

TEST_F(ExtractTest, FirstStartCopiesEveryFileThenTheSamePackageIsUpToDate) {
  WritePackage({{"a.bundle", "", 0, "bundles"}, {"b.bytes", "", 0, "lang"}, {"skip.me", "", 0, "bundles"}},
               {"alpha", "beta", "skipped"});
  std::vector<bool> finished, checked;
  auto flow = engine::GameObject::Create("extract")->AddComponent<PackageExtractFlow>();
  // Run() starts the flow as soon as it has made it, which leaves no moment to set the names to
  // skip. That is why this test wires the listeners itself.
  flow->SkipNames = {"skip.me"};
  flow->OnExtractionNeeded.Add([flow] { flow->RequestPackageList(); });
  flow->OnFinished.Add([&](bool ok) { finished.push_back(ok); });
  flow->OnChecked.Add([&](bool n) { checked.push_back(n); });
  flow->RequestPackageVersion();
  ASSERT_TRUE(RunUntil([&] { return !finished.empty(); }));
  // Comparing the whole vector checks the count too: a second OnFinished would give {true, true}
  // and fail.
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(checked, std::vector<bool>{true});
  EXPECT_EQ(Installed("bundles/a.bundle"), "alpha");
  EXPECT_EQ(Installed("lang/b.bytes"), "beta");
  EXPECT_EQ(Installed("bundles/skip.me"), "<missing>");
  EXPECT_TRUE(fs::exists(UpdatePaths::InstalledPackageFile()));
  EXPECT_TRUE(fs::exists(UpdatePaths::LocalVersionFile()));
  // The queue is a singleton, so a burst mode left on here would carry over to whatever uses it
  // next.
  EXPECT_FALSE(app::WebRequestQueue::GetInstance().BurstMode());

  std::vector<bool> finished2, checked2;
  bool upToDate = false;
  // The second flow gets no OnExtractionNeeded listener: the package is unchanged, so its version
  // check alone has to settle the matter.
  auto again = engine::GameObject::Create("extract 2")->AddComponent<PackageExtractFlow>();
  again->OnUpToDate.Add([&] { upToDate = true; });
  again->OnChecked.Add([&](bool n) { checked2.push_back(n); });
  again->RequestPackageVersion();
  ASSERT_TRUE(RunUntil([&] { return !checked2.empty(); }));
  EXPECT_TRUE(upToDate);
  EXPECT_EQ(checked2, std::vector<bool>{false});
  // The version is tested before it is dereferenced. Its minor number is the default 2 that
  // WritePackage put into the package.
  ASSERT_TRUE(UpdateState::GetInstance().ResourceVersion);
  EXPECT_EQ(UpdateState::GetInstance().ResourceVersion->Minor, 2);
}

TEST_F(ExtractTest, SameNumbersWithAnotherListHashExtractAgain) {
  WritePackage({{"a.bundle", "", 0, "bundles"}}, {"alpha"});
  // The installed record carries the package's own numbers, 1.2.0, but a list hash of "another".
  // Comparing the numbers alone would call the package up to date.
  YamlUtil::SerializeFile(UpdatePaths::InstalledPackageFile(), app::VersionRecord{1, 2, 0, "another"});
  std::vector<bool> finished, checked;
  Run(&finished, &checked);
  EXPECT_EQ(checked, std::vector<bool>{true});
  EXPECT_EQ(finished, std::vector<bool>{true});
}

TEST_F(ExtractTest, ATargetPresentWithTheRightHashCountsAsDoneWithoutARead) {
  WritePackage({{"a.bundle", "", 0, "bundles"}, {"b.bundle", "", 0, "bundles"}}, {"alpha", "beta"});
  // The target already holds the bytes the list describes, so its hash matches before the flow
  // starts.
  dir.Write("persistent/res/bundles/a.bundle", "alpha");
  // Were it read, the package copy would fail the extraction.
  fs::remove(dir / "package/res/bundles/a.bundle");
  std::vector<bool> finished, checked;
  auto flow = Run(&finished, &checked);
  EXPECT_EQ(finished, std::vector<bool>{true});
  EXPECT_EQ(FatalPrompts(), 0);
  // Done counts the file that was already there as well as the copied one: a.bundle and b.bundle
  // make 2.
  EXPECT_EQ(flow->Done, 2);
  EXPECT_EQ(Installed("bundles/a.bundle"), "alpha");
  EXPECT_EQ(Installed("bundles/b.bundle"), "beta");
}

TEST_F(ExtractTest, AnEmptyListSucceedsAndWritesAnEmptyLocalList) {
  WritePackage({}, {});
  std::vector<bool> finished, checked;
  Run(&finished, &checked);
  EXPECT_EQ(finished, std::vector<bool>{true});
  // An empty list still has to leave a readable local list file, here one with no entries.
  EXPECT_TRUE(YamlUtil::DeserializeFile<app::ResourceList>(UpdatePaths::LocalListFile()).Entries.empty());
}

TEST_F(ExtractTest, APackageFileThatIsNotItsHashIsNeverWritten) {
  WritePackage({{"a.bundle", "", 0, "bundles"}, {"b.bundle", "", 0, "bundles"}}, {"alpha", "beta"});
  // The bytes change after the list was written, so the listed hash still belongs to "beta" and
  // the copy has to be refused.
  dir.Write("package/res/bundles/b.bundle", "tampered");
  std::vector<bool> finished, checked;
  Run(&finished, &checked);
  EXPECT_EQ(finished, std::vector<bool>{false});
  EXPECT_EQ(FatalPrompts(), 1);
  EXPECT_EQ(Installed("bundles/b.bundle"), "<missing>");
  // Without the installed package record, a failed extraction is not mistaken for a complete one.
  EXPECT_FALSE(fs::exists(UpdatePaths::InstalledPackageFile()));
  EXPECT_FALSE(app::WebRequestQueue::GetInstance().BurstMode());
}

TEST_F(ExtractTest, AnUnreadablePackageVersionStops) {
  // This text does not parse as a version record, so the flow must report failure and leave
  // PackageVersion unset.
  dir.Write("package/res/version.yaml", "{{{{");
  std::vector<bool> finished, checked;
  auto flow = engine::GameObject::Create("extract")->AddComponent<PackageExtractFlow>();
  flow->OnFinished.Add([&](bool ok) { finished.push_back(ok); });
  flow->RequestPackageVersion();
  ASSERT_TRUE(RunUntil([&] { return !finished.empty(); }));
  EXPECT_EQ(finished, std::vector<bool>{false});
  EXPECT_FALSE(UpdateState::GetInstance().PackageVersion);
}

class ViewTest : public FlowTest {
 protected:
  // The prompt maker is set before the view is made, because a view created without one logs an
  // error and has no prompt.
  void SetUp() override {
    FlowTest::SetUp();
    app::UpdateView::SetPromptMaker(&ui::MakeUpdatePromptParts);
    view = engine::GameObject::Create("view")->AddComponent<app::UpdateView>();
  }
  // Undoes what a test may have left in static state. The URL opener in particular can capture a
  // test's local vector by reference, so it must not stay set.
  void TearDown() override {
    engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    app::UpdateView::SetPromptMaker(nullptr);
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::ClearOpenedUrls();
    FlowTest::TearDown();
  }
  engine::Ref<ui::PromptDialog> Dialog() const { return view->dialog->GetComponent<ui::PromptDialog>(); }
  static std::string Shown(const engine::Ref<ui::LocalizedText>& text) { return text->GetLabel()->text(); }

  engine::Ref<app::UpdateView> view;
};

TEST_F(ViewTest, OfflineTextWithinHalfASecondAndTheLatestStatusComesBack) {
  auto& hub = app::UpdateEventHub::GetInstance();
  std::string offline = app::UpdateTexts::Get(app::UpdateEventHub::kTextOffline);
  hub.RaiseStatusChanged("downloading");
  Frame(0.6);
  engine::Network::SetInternetReachability(engine::NetworkReachability::NotReachable);
  // Two frames of 0.3 s add up to 0.6 s, which passes the half second even though neither frame
  // does so alone.
  Frame(0.3);
  Frame(0.3);
  EXPECT_EQ(view->status(), offline);
  hub.RaiseStatusChanged("installing");  // arrives while offline
  Frame(0.6);
  EXPECT_EQ(view->status(), offline);
  engine::Network::SetInternetReachability(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
  Frame(0.6);
  // The status raised while offline replaces "downloading" as the text to return to.
  EXPECT_EQ(view->status(), "installing");
}

TEST_F(ViewTest, FatalPromptShowsOneButtonThatQuits) {
  auto& hub = app::UpdateEventHub::GetInstance();
  hub.ShowFatalPrompt();
  EXPECT_TRUE(view->dialog->activeSelf());
  engine::Ref<ui::PromptDialog> dialog = Dialog();
  ASSERT_TRUE(dialog) << "the prompt is the interface's prompt dialog";
  EXPECT_EQ(Shown(dialog->GetTitleText()), app::UpdateTexts::Get(67015));
  EXPECT_EQ(Shown(dialog->GetContentText()), app::UpdateTexts::Get(67013));
  EXPECT_TRUE(dialog->button1->gameObject()->activeSelf());
  EXPECT_FALSE(dialog->button2->gameObject()->activeSelf());
  EXPECT_FALSE(dialog->button3->gameObject()->activeSelf());
  // Invoking the button before this frame would reach no listener.
  Frame(0.1);  // the dialog starts listening to its buttons
  dialog->button1->onClick.Invoke();
  EXPECT_TRUE(player->quitRequested());
}

TEST_F(ViewTest, PromptButtonsRunTheFlowsActionsAndTheStoreButtonOpensItsAddress) {
  auto& hub = app::UpdateEventHub::GetInstance();
  std::vector<std::string> ran;
  hub.DialogFirstActionChanged.Raise([&] { ran.push_back("first"); });
  hub.DialogSecondActionChanged.Raise([&] { ran.push_back("second"); });
  hub.DialogButtonsChanged.Raise(true, true, true);
  hub.DialogMessageChanged.Raise("literal content");
  EXPECT_EQ(Shown(Dialog()->GetContentText()), "literal content");
  // Index 0 runs the first action, 1 and 2 the second, and 3 runs nothing, so four presses leave
  // three entries.
  view->PressDialogButton(0);
  view->PressDialogButton(1);
  view->PressDialogButton(2);  // the third button shares the second action
  view->PressDialogButton(3);
  EXPECT_EQ(ran, (std::vector<std::string>{"first", "second", "second"}));
  hub.DialogFirstActionChanged.Raise([&] { ran.push_back("new first"); });
  view->PressDialogButton(1);
  EXPECT_EQ(ran.back(), "second") << "replacing one action keeps the other";

  std::vector<std::string> opened;
  // The opener records addresses, so a press can be checked without starting a browser.
  engine::Application::SetUrlOpener([&](const std::string& url) { opened.push_back(url); });
  view->PressAppUpdate();
  EXPECT_TRUE(opened.empty()) << "no address yet";
  hub.RaiseAppUpdateAddressChanged("https://store.example/app");
  hub.RaiseAppUpdateShown(true);
  EXPECT_TRUE(view->appUpdateButton->activeSelf());
  Frame(0.1);
  view->appUpdateButton->GetComponent<engine::Button>()->onClick.Invoke();
  EXPECT_EQ(opened, std::vector<std::string>{"https://store.example/app"});
}

// The view from SetUp still has its prompt and hears the same events, so the checks on parts go to
// the bare view.
TEST_F(ViewTest, WithoutAMakerTheViewLogsAndStillShowsAndHidesItsParts) {
  app::UpdateView::SetPromptMaker(nullptr);
  // The capture starts before the view is created, since the error is logged during creation.
  LogCapture log;
  auto bare = engine::GameObject::Create("bare view")->AddComponent<app::UpdateView>();
  EXPECT_GE(log.Errors(), 1u);
  EXPECT_EQ(bare->prompt(), nullptr);
  auto& hub = app::UpdateEventHub::GetInstance();
  hub.ShowFatalPrompt();
  EXPECT_TRUE(bare->dialog->activeSelf());
  bare->PressDialogButton(0);  // no prompt: nothing
  bare->PressAppUpdate();
  EXPECT_FALSE(player->quitRequested());
}

TEST_F(ViewTest, ADestroyedViewIgnoresEventsAndReleaseHidesALiveOne) {
  auto& hub = app::UpdateEventHub::GetInstance();
  hub.RaiseProgressChanged(0.5f);
  EXPECT_FLOAT_EQ(view->progress(), 0.5f);
  // Release hides a view that is still alive. After the view is destroyed, the same calls have to
  // run without touching it.
  hub.Release();
  EXPECT_FALSE(view->gameObject()->activeSelf());
  engine::Object::DestroyImmediate(engine::Ref<engine::Object>(view->gameObject()));
  hub.ShowFatalPrompt();  // nobody listening is fine
  hub.RaiseStatusChanged("x");
  hub.Release();
}

}  // namespace
}  // namespace kestrel::testing
