/*
 * Checks the console's store of log entries, its filters and the game object that shows it.
 * Messages enter through OnLogMessage, called directly or by the engine's debug output while
 * attached; they are stored in order, and the filters decide which store indexes VisibleIndexes
 * returns. Show builds the console from a loaded prefab, and SetMode switches its parts on and
 * off. LogConsole's state is static, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <thread>

#include "core/CollectionErrors.h"
#include "core/LogConsole.h"
#include "engine/Debug.h"
#include "engine/Player.h"

namespace kestrel {
namespace {

using engine::Color;

// Supplies a player with a manual clock and a stand-alone prefab with the three parts the console
// looks up by name. The destructor's body runs before the members are destroyed, so the reset
// happens while the player and the prefab still exist.
class LogConsoleTest : public ::testing::Test {
 protected:
  LogConsoleTest() : player(std::make_shared<engine::ManualClock>()) {
    LogConsole::ResetForTests();
    prefab = engine::GameObject::Create("ConsolePrefab");
    for (const char* name : {LogConsole::kCommonPart, LogConsole::kCompactPart, LogConsole::kExpandedPart}) {
      engine::GameObject::Create(name)->transform()->SetParent(prefab->transform(), false);
    }
    LogConsole::SetPrefabLoader([this](std::string_view path) {
      // Counted before the path is compared, so a request for a wrong path, which yields a null
      // reference, counts as a load too.
      ++loads;
      return path == LogConsole::kPrefabPath ? engine::Ref<engine::Object>(prefab) : engine::Ref<engine::Object>();
    });
  }
  ~LogConsoleTest() override { LogConsole::ResetForTests(); }

  // Needs a live root that has the named part. It reads the part's own flag, whatever the state of
  // its parents.
  bool PartActive(const char* name) { return LogConsole::Root()->transform()->Find(name)->gameObject()->activeSelf(); }

  engine::Player player;
  engine::Ref<engine::GameObject> prefab;
  int loads = 0;
};

TEST_F(LogConsoleTest, CountersAndBadgeFollowTheWorstKind) {
  // Type codes as the counters below show them: 0 error, 1 assert, 2 warning, 3 info. The badge
  // climbs from yellow through magenta to red, and the info that arrives last does not lower it.
  LogConsole::OnLogMessage("w", "", 2);
  EXPECT_EQ(LogConsole::BadgeColor(), Color::yellow());
  LogConsole::OnLogMessage("a", "", 1);
  EXPECT_EQ(LogConsole::BadgeColor(), Color::magenta());
  LogConsole::OnLogMessage("e", "trace", 0);
  LogConsole::OnLogMessage("e2", "", 0);
  LogConsole::OnLogMessage("i", "", 3);
  EXPECT_EQ(LogConsole::Errors(), 2);
  EXPECT_EQ(LogConsole::Warnings(), 1);
  EXPECT_EQ(LogConsole::Asserts(), 1);
  EXPECT_EQ(LogConsole::Infos(), 1);
  EXPECT_EQ(LogConsole::BadgeColor(), Color::red());
  EXPECT_TRUE(LogConsole::EntriesAdded());

  auto entries = LogConsole::Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[2].typeLabel, LogConsole::kErrorLabel);
  EXPECT_EQ(entries[2].condition, "e");
  EXPECT_EQ(entries[2].stackTrace, "trace");
  EXPECT_TRUE(std::regex_match(entries[0].time, std::regex(R"(\d\d:\d\d:\d\d)"))) << entries[0].time;

  // Reset before Clear, so the last check can tell that Clear does not raise the flag either.
  LogConsole::ResetEntriesAdded();
  LogConsole::Clear();
  EXPECT_EQ(LogConsole::BadgeColor(), Color::white());
  EXPECT_EQ(LogConsole::Errors() + LogConsole::Warnings() + LogConsole::Asserts() + LogConsole::Infos(), 0);
  EXPECT_EQ(LogConsole::EntryCount(), 0u);
  EXPECT_TRUE(LogConsole::VisibleIndexes().empty());
  EXPECT_TRUE(LogConsole::ViewDirty());
  EXPECT_FALSE(LogConsole::EntriesAdded());  // Clear leaves the flag alone
}

TEST_F(LogConsoleTest, ExceptionsCountAsErrorsAndUnknownTypesAreNeverVisible) {
  LogConsole::OnLogMessage("boom", "", 4);
  // An unknown type is still stored, with an empty label, but it gets no visible index and does
  // not add to the errors.
  LogConsole::OnLogMessage("odd", "", 9);
  EXPECT_EQ(LogConsole::Errors(), 1);
  auto entries = LogConsole::Entries();
  EXPECT_EQ(entries[0].typeLabel, LogConsole::kErrorLabel);
  EXPECT_EQ(entries[1].typeLabel, "");
  EXPECT_EQ(LogConsole::VisibleIndexes(), std::vector<int>{0});
  LogConsole::SetFilter(LogConsole::kErrorFilter, false);  // exceptions follow the error filter
  EXPECT_TRUE(LogConsole::VisibleIndexes().empty());
  // The badge follows the counters, not the filters: it stays red although the error is hidden.
  EXPECT_EQ(LogConsole::BadgeColor(), Color::red());
}

TEST_F(LogConsoleTest, WarningFilterRebuildsTheVisibleList) {
  for (int type : {2, 3, 2, 0}) LogConsole::OnLogMessage("m", "", type);
  EXPECT_EQ(LogConsole::VisibleIndexes(), (std::vector<int>{0, 1, 2, 3}));
  LogConsole::SetFilter(LogConsole::kWarningFilter, false);
  // The values are positions in the store. Types 2, 3, 2, 0 sit at 0 to 3, so hiding warnings
  // drops 0 and 2.
  EXPECT_EQ(LogConsole::VisibleIndexes(), (std::vector<int>{1, 3}));
  EXPECT_TRUE(LogConsole::ViewDirty());
  // A message hidden by its filter is still stored and counted. That is why index 4 can appear
  // once the filter is on again and the list is rebuilt from the store.
  LogConsole::OnLogMessage("late warning", "", 2);
  EXPECT_EQ(LogConsole::Warnings(), 3);
  EXPECT_EQ(LogConsole::EntryCount(), 5u);
  EXPECT_EQ(LogConsole::VisibleIndexes(), (std::vector<int>{1, 3}));
  LogConsole::SetFilter(LogConsole::kWarningFilter, true);
  EXPECT_EQ(LogConsole::VisibleIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(LogConsoleTest, BadFilterIndexChangesNothing) {
  LogConsole::OnLogMessage("m", "", 3);
  // Cleared here so that the check below sees nothing but what the two rejected calls did.
  LogConsole::ResetViewDirty();
  EXPECT_THROW(LogConsole::SetFilter(4, false), IndexOutOfRangeError);
  EXPECT_THROW(LogConsole::SetFilter(-1, false), IndexOutOfRangeError);
  EXPECT_FALSE(LogConsole::ViewDirty());
  EXPECT_EQ(LogConsole::VisibleIndexes(), std::vector<int>{0});
  // With one entry stored, 1 is the first index past the end.
  EXPECT_THROW(LogConsole::FilterEntry(1), IndexOutOfRangeError);
}

TEST_F(LogConsoleTest, ShowCreatesOneConsoleAndModesSwitchParts) {
  LogConsole::Show();
  ASSERT_TRUE(LogConsole::Root());
  EXPECT_TRUE(LogConsole::Root()->GetComponent<LogConsoleRoot>());
  EXPECT_TRUE(LogConsole::IsCompact());
  EXPECT_TRUE(PartActive(LogConsole::kCommonPart));
  EXPECT_TRUE(PartActive(LogConsole::kCompactPart));
  EXPECT_FALSE(PartActive(LogConsole::kExpandedPart));

  // Mode 0 is hidden, 1 compact and 2 expanded. The common part is on in both visible modes, and a
  // first Show starts in compact.
  LogConsole::SetMode(2);
  LogConsole::Show();  // already there: no new console, mode kept
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(LogConsole::IsExpanded());
  EXPECT_FALSE(PartActive(LogConsole::kCompactPart));
  EXPECT_TRUE(PartActive(LogConsole::kExpandedPart));

  LogConsole::SetMode(5);  // stored, parts untouched
  EXPECT_EQ(LogConsole::Mode(), 5);
  EXPECT_FALSE(LogConsole::IsHidden() || LogConsole::IsCompact() || LogConsole::IsExpanded());
  EXPECT_TRUE(PartActive(LogConsole::kExpandedPart));

  LogConsole::SetMode(0);
  EXPECT_FALSE(PartActive(LogConsole::kCommonPart));
  EXPECT_FALSE(PartActive(LogConsole::kExpandedPart));

  // A destroyed console is made again; the store is kept.
  LogConsole::OnLogMessage("kept", "", 3);
  // The root is destroyed behind the console's back, so Show has to notice the dead object and
  // load the prefab a second time.
  engine::Object::DestroyImmediate(LogConsole::Root());
  LogConsole::Show();
  EXPECT_EQ(loads, 2);
  EXPECT_TRUE(LogConsole::Root());
  EXPECT_EQ(LogConsole::EntryCount(), 1u);
}

TEST_F(LogConsoleTest, MissingPrefabOrPartIsANullError) {
  LogConsole::SetPrefabLoader([](std::string_view) { return engine::Ref<engine::Object>(); });
  EXPECT_THROW(LogConsole::Show(), NullReferenceError);
  EXPECT_FALSE(LogConsole::Root());

  // The part is removed from the prefab itself, so the console made from it lacks the part as
  // well.
  engine::Object::DestroyImmediate(prefab->transform()->Find(LogConsole::kExpandedPart)->gameObject());
  LogConsole::SetPrefabLoader([this](std::string_view) { return engine::Ref<engine::Object>(prefab); });
  // Compact mode switches the expanded part off too: the missing part fails there.
  EXPECT_THROW(LogConsole::Show(), NullReferenceError);
  // Nothing is rolled back: the root was made and mode 1 stored before the part lookup failed.
  // Mode 7 then passes because an unknown mode looks up no parts.
  EXPECT_TRUE(LogConsole::Root());
  EXPECT_EQ(LogConsole::Mode(), 1);
  EXPECT_NO_THROW(LogConsole::SetMode(7));
}

TEST_F(LogConsoleTest, CapturesEngineConsoleWhileAttachedFromAnyThread) {
  // The engine's log switch is shared by the whole process, so its old value is put back at the
  // end.
  bool was = engine::Debug::LogEnabled();
  engine::Debug::SetLogEnabled(true);
  LogConsole::Attach();
  engine::Debug::LogWarning("from the main thread");
  std::thread t([] {
    for (int i = 0; i < 50; ++i) engine::Debug::Log("from a worker");
  });
  // Reads the visible list while the worker is adding to the store, so both sides use it at once.
  for (int i = 0; i < 50; ++i) LogConsole::VisibleIndexes();
  // The join must come before Detach, or some of the worker's 50 messages could be missed.
  t.join();
  LogConsole::Detach();
  engine::Debug::LogError("not captured");
  engine::Debug::SetLogEnabled(was);
  EXPECT_EQ(LogConsole::Warnings(), 1);
  EXPECT_EQ(LogConsole::Infos(), 50);
  EXPECT_EQ(LogConsole::Errors(), 0);
}

}  // namespace
}  // namespace kestrel
