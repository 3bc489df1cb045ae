#include "core/LogFileSink.h"

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/Text.h"

namespace kestrel {

namespace {
constexpr std::string_view kSubfolder = "logs";
// Placeholders: folder, year, month, day (in that order).
constexpr std::string_view kFilePattern = "{0}/trace_{1:D4}-{2:D2}-{3:D2}.log";
constexpr std::string_view kHeader = "---- trace opened ";
constexpr std::string_view kFooter = "---- trace closed ";

struct SinkState {
  std::filesystem::path root;
  std::unique_ptr<std::ofstream> writer;
  std::optional<std::string> lineBuilder;  // exists from the first Open on
  std::tm openedAt{};
  std::filesystem::path directory;
  std::filesystem::path filePath;
};

SinkState& State() {
  static SinkState state;
  return state;
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return tm;
}

std::string Stamp(const std::tm& tm) {
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}
}  // namespace

void LogFileSink::SetPersistentDataPath(std::filesystem::path root) { State().root = std::move(root); }

void LogFileSink::Open() {
  SinkState& s = State();
  if (s.writer) return;
  if (!s.lineBuilder) s.lineBuilder.emplace();
  if (s.root.empty()) throw std::runtime_error("trace file: persistent data path is not set");
  s.directory = s.root / kSubfolder;
  std::filesystem::create_directories(s.directory);
  s.openedAt = LocalNow();
  s.filePath = engine::FormatText(kFilePattern, s.directory.string(), s.openedAt.tm_year + 1900, s.openedAt.tm_mon + 1,
                                  s.openedAt.tm_mday);
  // Appending never truncates what an earlier open of the same day wrote.
  auto writer = std::make_unique<std::ofstream>(s.filePath, std::ios::out | std::ios::app | std::ios::binary);
  if (!*writer) throw std::runtime_error("trace file: cannot open " + s.filePath.string());
  s.writer = std::move(writer);
  WriteLine(std::string(kHeader) + Stamp(s.openedAt));
}

void LogFileSink::WriteLine(std::string_view message) {
  SinkState& s = State();
  if (!s.writer) return;
  s.writer->write(message.data(), static_cast<std::streamsize>(message.size()));
  s.writer->put('\n');
  s.writer->flush();
  if (!*s.writer) throw std::runtime_error("trace file: write failed on " + s.filePath.string());
}

void LogFileSink::WriteJoined(std::string_view first, const std::vector<std::string>& rest) {
  SinkState& s = State();
  if (!s.lineBuilder) return;
  std::string& line = *s.lineBuilder;
  line.clear();
  line.append(first);
  for (const std::string& part : rest) line.append(part);
  WriteLine(line);
}

void LogFileSink::Close() {
  SinkState& s = State();
  if (!s.writer) return;
  // The writer is released even when the footer cannot be written.
  try {
    WriteLine(std::string(kFooter) + Stamp(LocalNow()));
  } catch (...) {
    s.writer.reset();
    throw;
  }
  s.writer->close();
  s.writer.reset();
}

bool LogFileSink::IsOpen() { return State().writer != nullptr; }
const std::filesystem::path& LogFileSink::Directory() { return State().directory; }
const std::filesystem::path& LogFileSink::FilePath() { return State().filePath; }

}  // namespace kestrel
