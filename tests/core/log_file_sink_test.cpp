#include "core/LogFileSink.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace kestrel {
namespace {

using testing::TempDir;

size_t CountOf(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

class LogFileSinkTest : public ::testing::Test {
 protected:
  void SetUp() override { LogFileSink::SetPersistentDataPath(dir.path()); }
  void TearDown() override { LogFileSink::Close(); }
  TempDir dir;
};

// Kept in one test: the sink's "never opened" state exists once per process.
TEST_F(LogFileSinkTest, LifecycleOfTheDayFile) {
  LogFileSink::WriteLine("before open");
  LogFileSink::WriteJoined("before", {"open"});
  EXPECT_FALSE(LogFileSink::IsOpen());
  EXPECT_TRUE(LogFileSink::FilePath().empty());

  LogFileSink::Open();
  LogFileSink::Open();  // already open: no second header
  ASSERT_TRUE(LogFileSink::IsOpen());
  EXPECT_EQ(LogFileSink::Directory(), dir.path() / "logs");
  EXPECT_EQ(LogFileSink::FilePath().parent_path(), LogFileSink::Directory());
  LogFileSink::WriteLine("first line");
  LogFileSink::WriteJoined("a", {"b", "c"});
  // Flushed per line: readable before close.
  std::string text = TempDir::Read(LogFileSink::FilePath());
  EXPECT_NE(text.find("first line\nabc\n"), std::string::npos);
  LogFileSink::Close();
  LogFileSink::Close();
  LogFileSink::WriteJoined("after", {"close"});

  // Same day: the second open appends to the same file with a new header.
  LogFileSink::Open();
  LogFileSink::WriteLine("second session");
  LogFileSink::Close();
  text = TempDir::Read(LogFileSink::FilePath());
  EXPECT_EQ(text.rfind("---- trace opened", 0), 0u) << text;
  EXPECT_EQ(CountOf(text, "trace opened"), 2u);
  EXPECT_EQ(CountOf(text, "trace closed"), 2u);
  EXPECT_EQ(CountOf(text, "first line"), 1u);
  EXPECT_EQ(CountOf(text, "second session"), 1u);
  EXPECT_EQ(CountOf(text, "before"), 0u);
  EXPECT_EQ(CountOf(text, "after"), 0u);
}

TEST_F(LogFileSinkTest, ExistingFileIsNotTruncatedAndFailureLeavesItClosed) {
  LogFileSink::Open();
  std::filesystem::path path = LogFileSink::FilePath();
  LogFileSink::Close();
  dir.Write(std::filesystem::relative(path, dir.path()).string(), "older content\n");
  LogFileSink::Open();
  LogFileSink::Close();
  EXPECT_EQ(TempDir::Read(path).rfind("older content\n", 0), 0u);

  // The data folder is a file: the folder cannot be made.
  LogFileSink::SetPersistentDataPath(dir.Write("blocked", "x"));
  EXPECT_ANY_THROW(LogFileSink::Open());
  EXPECT_FALSE(LogFileSink::IsOpen());
}

}  // namespace
}  // namespace kestrel
