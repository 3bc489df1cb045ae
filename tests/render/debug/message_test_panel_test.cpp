/*
 * Drives the message test panel as a user would: choose from the drop-downs, type into rows, press
 * buttons, then check what is shown, composed or sent. The base fixture builds the panel from bare
 * objects and wires its fields; StartWith then sets the catalogue and runs the frame that builds
 * the first level, so nothing can be chosen before it. Sends go over loopback to peers started by
 * the tests, which wait for them by polling up to a deadline. The connections, the send queue and
 * the trace switch are shared by the whole process, so tests and destructors put them back.
 */
#include "render/debug/MessageTestPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

#include "core/EventMessenger.h"
#include "core/Log.h"
#include "core/TypeDescription.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/Transform.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiComponents.h"
#include "net/battle/messages/messages_requests.gen.h"
#include "net/lobby/ConnectionHolder.h"
#include "net/lobby/LobbyConnectionManager.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "peers/BattlePeer.h"
#include "peers/LobbyPeer.h"
#include "render/debug/LobbyRequestTestPanel.h"
#include "render/debug/MessageCatalog.h"
#include "session/ServerDataManagers.h"
#include "support/FrameDriver.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace kestrel::render {
namespace {

using engine::GameObject;
using engine::Ref;
using namespace std::chrono_literals;

// Requests three levels deep beside one at the first level.
const MemberDescription kNoParams[] = {{"HasField0", "bool"}};
// The tree is A, then B, then the leaves C and D, with E as a leaf on the first level. The tests
// name these by position: index 1 is D and index 2 is E.
const TypeDescription kDeepTypes[] = {
    {"lobby", "lobby.A+B+C+Request", "Request", TypeShape::Class, {}, kNoParams},
    {"lobby", "lobby.A+B+D+Request", "Request", TypeShape::Class, {}, kNoParams},
    {"lobby", "lobby.E+Request", "Request", TypeShape::Class, {}, kNoParams},
};

Ref<GameObject> Child(const std::string& name, const Ref<GameObject>& parent) {
  auto go = GameObject::Create(name);
  if (parent) go->transform()->SetParent(parent->transform(), false);
  return go;
}

class MessageTestPanelTest : public ::testing::Test {
 protected:
  // The panel's fields are filled in after AddComponent but before any frame, because Start runs
  // in the first frame and already needs the container and the level prefab.
  MessageTestPanelTest() {
    frames.NewPlayer();
    root = GameObject::Create("Panel");
    levelPrefab = GameObject::Create("Level");
    levelPrefab->AddComponent<engine::Dropdown>();
    rowPrefab = GameObject::Create("Row");
    // A row's label, type and input are found by these child names, so any row prefab has to use
    // them; the one written as JSON further down does so with Name, Type and Value.
    Child(ParamRow::kNamePart, rowPrefab)->AddComponent<engine::Text>();
    Child(ParamRow::kTypePart, rowPrefab)->AddComponent<engine::Text>();
    Child(ParamRow::kValuePart, rowPrefab)->AddComponent<engine::InputField>();
    panel = root->AddComponent<MessageTestPanel>();
    panel->levelsContainer = Child("Levels", root)->transform();
    panel->paramsContainer = Child("Params", root)->transform();
    panel->title = Child("Title", root)->AddComponent<engine::Text>();
    panel->levelPrefab = levelPrefab;
    panel->paramRowPrefab = rowPrefab;
    panel->sendButton = Child("Send", root)->AddComponent<engine::Button>();
    panel->repeatButton = Child("Repeat", root)->AddComponent<engine::Button>();
    panel->traceButton = Child("Trace", root)->AddComponent<engine::Button>();
    panel->repeatCountInput = Child("Count", root)->AddComponent<engine::InputField>();
    panel->repeatIntervalInput = Child("Interval", root)->AddComponent<engine::InputField>();
  }
  // The two prefabs are objects of their own and not children of the panel, so destroying the root
  // does not take them along.
  ~MessageTestPanelTest() override {
    GameObject::Destroy(root);
    GameObject::Destroy(levelPrefab);
    GameObject::Destroy(rowPrefab);
    EventMessenger::SetTraceEnabled(false);
    net::NetSend::ClearPending();
  }
  // With a null catalogue the panel uses the program's own one, which is where the later tests
  // find Lobby106 and BattleMessage108.
  void StartWith(MessageCatalog* catalog) {
    panel->SetCatalog(catalog);
    frames.Frame();  // Start: builds the catalogue and level 0
  }
  // Counts children of the container, including inactive ones, so a level the panel has dropped
  // can still be reached by its old position.
  Ref<engine::Dropdown> LevelDropdown(int i) {
    return panel->levelsContainer->GetChild(i)->gameObject()->GetComponent<engine::Dropdown>();
  }
  std::vector<std::string> Options(int i) {
    std::vector<std::string> out;
    for (const auto& o : LevelDropdown(i)->options) out.push_back(o.text);
    return out;
  }
  // Dropped levels remain as inactive children, so childCount alone would not tell how many are
  // open.
  int ActiveLevels() {
    int n = 0;
    for (int i = 0; i < panel->levelsContainer->childCount(); ++i)
      n += panel->levelsContainer->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
    return n;
  }
  // The index includes the placeholder at 0, so the first real name has value 1. A failed
  // assertion here leaves only this function, and the calling test runs on.
  void Choose(int level, const std::string& name) {
    auto options = Options(level);
    auto it = std::find(options.begin(), options.end(), name);
    ASSERT_NE(it, options.end()) << name;
    LevelDropdown(level)->SetValue(static_cast<int>(it - options.begin()));
  }
  // The row is not range-checked, so a test should assert the number of rows before it types.
  void Type(size_t row, const std::string& text) { panel->Rows()[row].ValueInput->SetText(text); }

  testing::FrameDriver frames;
  Ref<GameObject> root, levelPrefab, rowPrefab;
  Ref<MessageTestPanel> panel;
};

TEST_F(MessageTestPanelTest, LevelsWalkTheTreeAndAreReusedWhenAnEarlierLevelChanges) {
  MessageCatalog catalog({std::span<const TypeDescription>(kDeepTypes)});
  StartWith(&catalog);
  EXPECT_EQ(Options(0), (std::vector<std::string>{"-", "A", "E"}));

  LevelDropdown(0)->SetValue(1);  // A
  LevelDropdown(1)->SetValue(1);  // B
  EXPECT_EQ(Options(2), (std::vector<std::string>{"-", "C", "D"}));
  EXPECT_EQ(panel->DeepestLevel(), 2);
  LevelDropdown(2)->SetValue(2);  // D: a leaf
  EXPECT_EQ(panel->SelectedType(), &kDeepTypes[1]);
  EXPECT_EQ(panel->title->text(), "lobby.A+B+D+Request");
  ASSERT_EQ(panel->levelsContainer->childCount(), 3);
  // Kept so that the loop below can show that level 1 comes back on this very object.
  Ref<GameObject> level1 = panel->levelsContainer->GetChild(1)->gameObject();

  // The placeholder changes nothing.
  LevelDropdown(0)->SetValue(0);
  EXPECT_EQ(ActiveLevels(), 3);
  // E is a leaf: levels 1 and 2 go, no level opens.
  LevelDropdown(0)->SetValue(2);
  EXPECT_EQ(ActiveLevels(), 1);
  EXPECT_EQ(panel->Levels().size(), 1u);
  EXPECT_EQ(panel->SelectedType(), &kDeepTypes[2]);
  for (int round = 0; round < 2; ++round) {
    // Back to A: a fresh level 1 on the same object, twice over.
    LevelDropdown(0)->SetValue(0);
    // In the second round the drop-down already stands at A, so passing through the placeholder
    // first makes choosing A a change of value again. A then drops levels 1 and 2 and opens level
    // 1, which leaves two active.
    LevelDropdown(0)->SetValue(1);
    EXPECT_EQ(ActiveLevels(), 2);
    EXPECT_EQ(panel->Levels().size(), 2u);
    EXPECT_EQ(panel->levelsContainer->GetChild(1)->gameObject(), level1);
    EXPECT_EQ(Options(1), (std::vector<std::string>{"-", "B"}));
    // The reused drop-down stood at B before. It has to return to the placeholder, or it would
    // show a choice that nobody made on this level.
    EXPECT_EQ(LevelDropdown(1)->value(), 0);
    LevelDropdown(1)->SetValue(1);
    EXPECT_EQ(ActiveLevels(), 3);
  }
  EXPECT_EQ(panel->levelsContainer->childCount(), 3);  // nothing new instantiated
  // A drop-down of a dropped level no longer reaches the panel.
  LevelDropdown(0)->SetValue(2);
  LevelDropdown(2)->SetValue(1);
  EXPECT_EQ(panel->Levels().size(), 1u);
}

TEST_F(MessageTestPanelTest, RowsComposeTheChosenBattleMessage) {
  StartWith(nullptr);
  Choose(0, MessageCatalog::kBattleGroup);
  Choose(1, "BattleMessage108");
  ASSERT_EQ(panel->Rows().size(), 3u);
  EXPECT_EQ(panel->Rows()[1].TypeLabel->text(), "NetF32");
  EXPECT_EQ(panel->title->text(), "BattleMessage108");
  Type(0, "12");
  Type(1, "0.5");
  Type(2, "-2");
  auto composed = panel->ComposeSelected();
  ASSERT_TRUE(composed);
  // The composed object is taken as an IBattleMessage first and then cast down to the message
  // class.
  auto* message = static_cast<net::BattleMessage108*>(static_cast<net::IBattleMessage*>(composed.get()));
  EXPECT_EQ(message->Data.Field1.value, 12u);
  EXPECT_EQ(message->Data.Field2->value, 0.5f);
  EXPECT_EQ(message->Data.Field3->value, -2.0f);

  testing::LogCapture log;
  Type(0, "twelve");
  // One bad row is enough to fail the whole message, though the other two rows still hold valid
  // numbers.
  EXPECT_FALSE(panel->ComposeSelected());
  EXPECT_TRUE(log.Contains("twelve"));
  // Before the battle login nothing goes out.
  net::ConnectionHolder::GetInstance().SetStage(0);
  // Puts a valid number back, so that the refusal below comes from the stage and not from the
  // text.
  Type(0, "12");
  EXPECT_FALSE(panel->Send(panel->SelectedType()));
  EXPECT_TRUE(log.Contains("battle login has not started"));
}

// Prefabs loaded from the resources stay while the panel draws from them: an
// unload of unused assets (the memory overlay's button) takes neither.
TEST_F(MessageTestPanelTest, ItsLoadedPrefabsOutliveAnUnloadOfUnusedAssets) {
  // The prefab files name their components by strings such as Dropdown, so those types have to be
  // registered before the files are loaded.
  engine::RegisterUiComponents();
  kestrel::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "Debug");
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before it is loaded.
  std::ofstream(dir.path() / "Debug" / "Level.prefab")
      << R"({"kind": "prefab", "name": "Level", "root": {"name": "Level", "components": [{"type": "Dropdown"}]}})";
  std::ofstream(dir.path() / "Debug" / "Row.prefab") << R"({"kind": "prefab", "name": "Row", "root": {"name": "Row",
      "children": [{"name": "Name", "components": [{"type": "Text"}]}, {"name": "Type", "components": [{"type": "Text"}]},
                   {"name": "Value", "components": [{"type": "InputField"}]}]}})";
  // Hides the fixture's root within this test. It holds the resource path to put back at the end,
  // as that path is shared by later tests.
  const std::filesystem::path root = engine::Resources::Root();
  engine::Resources::SetRoot(dir.path());
  panel->levelPrefab = engine::Resources::Load<GameObject>("Debug/Level");
  panel->paramRowPrefab = engine::Resources::Load<GameObject>("Debug/Row");
  ASSERT_TRUE(panel->levelPrefab && panel->paramRowPrefab);
  StartWith(nullptr);
  // Runs after Start but before a row has been drawn, so no row in the scene could keep the row
  // prefab loaded.
  engine::Resources::UnloadUnusedAssets();
  EXPECT_TRUE(panel->levelPrefab && panel->paramRowPrefab);
  Choose(0, "Lobby106");
  ASSERT_EQ(panel->Rows().size(), 1u);
  EXPECT_TRUE(panel->Rows()[0].ValueInput) << "the row is drawn from the kept prefab";
  engine::Resources::SetRoot(root);
}

TEST_F(MessageTestPanelTest, TheTraceButtonFlipsTheEventTrace) {
  StartWith(nullptr);
  testing::LogCapture log;
  panel->traceButton->onClick.Invoke();
  EXPECT_TRUE(EventMessenger::TraceEnabled());
  EventMessenger::Broadcast<int>(90001, 5);
  // The expected result is kVerbose itself, so the check holds with info lines on or off: the line
  // must be there in the first case and missing in the second.
  EXPECT_EQ(log.Contains("90001"), Log::kVerbose) << "the trace is an info line";
  panel->traceButton->onClick.Invoke();
  EXPECT_FALSE(EventMessenger::TraceEnabled());
}

TEST_F(MessageTestPanelTest, ABattleMessageReachesTheBattlePeerDecoded) {
  net::ConnectionHolder& holder = net::ConnectionHolder::GetInstance();
  // Init hands back its work in steps. The condition runs them one by one to the end, so the body
  // stays empty, and a null result skips the loop.
  for (auto init = holder.Init(); init && init->MoveNext();) {
  }
  peers::BattlePeer peer;
  holder.ConnectBattle("127.0.0.1", peer.Start());
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The connection advances only while Update is called, so the wait has to pump it. Stage 1 is
  // what this loop takes as connected; after ten seconds the assertion below fails instead of the
  // test hanging.
  while (holder.GetStage() != 1 && std::chrono::steady_clock::now() < deadline) {
    holder.Update();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_EQ(holder.GetStage(), 1);
  holder.SetStage(2);  // logged in: the channel lets every message through

  StartWith(nullptr);
  Choose(0, MessageCatalog::kBattleGroup);
  Choose(1, "BattleMessage108");
  Type(0, "7");
  Type(1, "1.25");
  Type(2, "2");
  panel->sendButton->onClick.Invoke();
  std::shared_ptr<net::IBattleMessage> received;
  // The holder is not updated in this loop, so the click alone must have put the message on its
  // way. The list is read again each round, as the message arrives while the test is waiting.
  for (auto until = std::chrono::steady_clock::now() + 10s; !received && std::chrono::steady_clock::now() < until;) {
    for (const auto& m : peer.Messages())
      if (m.id == 108) received = m.message;
    std::this_thread::sleep_for(1ms);
  }
  // A cast of null gives null, so a timeout and a message of the wrong class both stop at the
  // assertion below.
  auto* message = dynamic_cast<net::BattleMessage108*>(received.get());
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->Data.Field1.value, 7u);
  EXPECT_EQ(message->Data.Field2->value, 1.25f);
  holder.Release();
  holder.SetStage(0);
  peer.Stop();
}

// Sends against a lobby peer on loopback.
class MessageTestPanelLobbyTest : public MessageTestPanelTest {
 protected:
  // The base constructor has already built the panel, but without a frame, so Start still waits
  // for StartWith.
  MessageTestPanelLobbyTest() {
    Lobby().Init();
    // Answers the sign-in question with yes for every send, since no login takes place here. The
    // destructor removes it again.
    net::NetSend::SetSignedInSource([] { return true; });
    const int port = peer.Start();
    Lobby().Connect("127.0.0.1", port);
    // A timeout is not reported here, because fatal assertions cannot be used in a constructor.
    // That is why each test of this fixture begins by asserting IsConnected.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!Lobby().IsConnected() && std::chrono::steady_clock::now() < deadline) {
      Lobby().Update();
      std::this_thread::sleep_for(1ms);
    }
    peer.SetAnswerKeepAlive(false);
  }
  // Runs before the base destructor, so the queue is emptied and the connection released while the
  // panel still exists.
  ~MessageTestPanelLobbyTest() override {
    net::NetSend::ClearPending();
    net::NetSend::SetSignedInSource(nullptr);
    Lobby().Release();
    peer.Stop();
  }
  static net::LobbyConnectionManager& Lobby() { return net::LobbyConnectionManager::GetInstance(); }
  // The requests the peer got, without keep-alives.
  std::vector<peers::LobbyPeer::Request> Received(size_t count) {
    std::vector<peers::LobbyPeer::Request> out;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      net::NetSend::FlushPendingMessages();
      Lobby().Update();
      // Filled anew each round, since the peer's list is read from its start and would otherwise
      // be added twice.
      out.clear();
      for (auto& r : peer.Requests())
        if (r.tag != net::LobbyConnectionManager::KeepAliveTag) out.push_back(r);
      if (out.size() >= count) break;
      std::this_thread::sleep_for(1ms);
    }
    return out;
  }

  peers::LobbyPeer peer;
};

TEST_F(MessageTestPanelLobbyTest, ARequestGoesOutOnceOrRepeatedly) {
  ASSERT_TRUE(Lobby().IsConnected());
  StartWith(nullptr);
  Choose(0, "Lobby106");
  ASSERT_EQ(panel->Rows().size(), 1u);
  EXPECT_EQ(panel->SelectedTag(), 106);
  Type(0, "hello");
  panel->sendButton->onClick.Invoke();
  auto got = Received(1);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].tag, 106);
  ASSERT_TRUE(got[0].body);
  EXPECT_EQ(static_cast<net::Lobby106Request&>(*got[0].body).GetField0(), "hello");

  // A count of 0 sends nothing and ends with a line.
  testing::LogCapture log;
  panel->repeatCountInput->SetText("0");
  panel->repeatIntervalInput->SetText("0");
  panel->repeatButton->onClick.Invoke();
  EXPECT_FALSE(panel->IsRepeating());
  EXPECT_EQ(log.Contains("repeated send finished"), Log::kVerbose);
  // Three with interval 0: the first at once, then every second frame.
  panel->repeatCountInput->SetText(" 3 ");
  panel->repeatButton->onClick.Invoke();
  std::vector<size_t> pending;
  for (int frame = 0; frame < 6; ++frame) {
    // Taken before each frame. Nothing flushes the queue in this loop, so its length is the number
    // of requests sent so far: 1 from the click, 2 after the second frame, 3 after the fourth.
    pending.push_back(net::NetSend::PendingCount());
    frames.Frame();
  }
  EXPECT_EQ(pending, (std::vector<size_t>{1, 1, 2, 2, 3, 3}));
  EXPECT_FALSE(panel->IsRepeating());
  // Four in all: the single request sent at the start and the three repeated ones.
  EXPECT_EQ(Received(4).size(), 4u);

  // A count that is not a number ends the run without sending.
  net::NetSend::ClearPending();
  panel->repeatCountInput->SetText("three");
  panel->repeatButton->onClick.Invoke();
  EXPECT_FALSE(panel->IsRepeating());
  EXPECT_EQ(net::NetSend::PendingCount(), 0u);
}

TEST_F(MessageTestPanelLobbyTest, TheSmallPanelSendsTextAndTheStoredRegion) {
  ASSERT_TRUE(Lobby().IsConnected());
  // The children are made before the component is added, as the small panel looks for its buttons
  // and input by these names.
  auto small = GameObject::Create("Small");
  auto textButton = Child(LobbyRequestTestPanel::kTextButtonName, small)->AddComponent<engine::Button>();
  auto input = Child(LobbyRequestTestPanel::kInputName, small)->AddComponent<engine::InputField>();
  auto numberButton = Child(LobbyRequestTestPanel::kNumberButtonName, small)->AddComponent<engine::Button>();
  small->AddComponent<LobbyRequestTestPanel>();
  frames.Frame();
  // 31 is the stored region that each number request is expected to carry in Field1, whatever was
  // typed.
  session::ServerDataManagerB::GetInstance().SetRaw(false, 31);

  testing::LogCapture log;
  textButton->onClick.Invoke();  // empty: nothing
  EXPECT_EQ(log.Errors(), 1u);
  input->SetText("hi");
  textButton->onClick.Invoke();
  EXPECT_EQ(input->text(), "");
  // An empty text and 0 both send a request without Field0; only 12 sets it. The input is cleared
  // after each of the three.
  for (const char* typed : {"", "0", "12"}) {
    input->SetText(typed);
    numberButton->onClick.Invoke();
    EXPECT_EQ(input->text(), "");
  }
  input->SetText("x1");
  numberButton->onClick.Invoke();  // not a number: nothing, text kept
  EXPECT_EQ(input->text(), "x1");

  // One text request and three number requests, in the order of the clicks, so index 3 is the one
  // typed as 12. The rejected x1 adds none.
  auto got = Received(4);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].tag, 106);
  EXPECT_EQ(static_cast<net::Lobby106Request&>(*got[0].body).GetField0(), "hi");
  for (size_t i = 1; i < 4; ++i) {
    ASSERT_EQ(got[i].tag, 1002);
    auto& request = static_cast<net::Lobby1002Request&>(*got[i].body);
    EXPECT_EQ(request.GetField1(), 31);
    EXPECT_EQ(request.HasField0(), i == 3) << i;
    if (i == 3) EXPECT_EQ(request.GetField0(), 12);
  }
  GameObject::Destroy(small);
  // The store is shared by the whole process, so the region is set back to 0.
  session::ServerDataManagerB::GetInstance().SetRaw(false, 0);
}

}  // namespace
}  // namespace kestrel::render
