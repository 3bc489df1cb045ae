#pragma once
// An explicitly opened trace file, one per calendar day, under the persistent
// data folder. Log never writes here; callers write lines themselves. Each line
// is flushed before the call returns. Main thread only.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class LogFileSink {
 public:
  /// Where the day files go: <root>/logs. Must be set before Open (the host and
  /// tests set it from the persistent data path).
  static void SetPersistentDataPath(std::filesystem::path root);

  /// Opens (creating if needed) today's file for appending and writes a header
  /// line. No effect when already open. Failures raise and leave the sink closed.
  static void Open();
  /// Writes `message` as one line and flushes. Ignored while closed.
  static void WriteLine(std::string_view message);
  /// Writes `first` and every element of `rest` joined without separators as one
  /// line. Ignored before the first Open; after Close the line is built and dropped.
  static void WriteJoined(std::string_view first, const std::vector<std::string>& rest);
  /// Writes a footer line and closes. No effect when closed.
  static void Close();

  static bool IsOpen();
  /// The day file's folder and path of the last Open (empty before it).
  static const std::filesystem::path& Directory();
  static const std::filesystem::path& FilePath();
};

}  // namespace kestrel
