#include "update/FileWriteQueue.h"

#include <cstdio>
#include <exception>
#include <filesystem>

#include "core/Log.h"

namespace kestrel::app {

namespace fs = std::filesystem;

namespace {

bool WriteAll(std::FILE* f, const std::vector<uint8_t>& data) {
  return data.empty() || std::fwrite(data.data(), 1, data.size(), f) == data.size();
}

bool WriteWhole(const fs::path& path, const std::vector<uint8_t>& data) {
  fs::path temp = path;
  temp += ".writing";
  std::FILE* f = std::fopen(temp.c_str(), "wb");
  if (!f) return false;
  bool ok = WriteAll(f, data);
  ok = (std::fclose(f) == 0) && ok;
  std::error_code ec;
  if (ok) fs::rename(temp, path, ec);
  if (!ok || ec) {
    fs::remove(temp, ec);
    return false;
  }
  return true;
}

bool WriteAt(const fs::path& path, int64_t offset, const std::vector<uint8_t>& data) {
  if (offset < 0) return false;
  std::FILE* f = std::fopen(path.c_str(), "r+b");
  if (!f) f = std::fopen(path.c_str(), "w+b");
  if (!f) return false;
  bool ok = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0 && WriteAll(f, data);
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace

void FileWriteQueue::Start(FileWriteRequest& request) {
  bool ok = false;
  try {
    fs::path path(request.Path);
    if (!request.Path.empty()) {
      fs::path folder = path.parent_path();
      if (!folder.empty() && !fs::exists(folder)) fs::create_directories(folder);
      ok = request.WholeFile ? WriteWhole(path, request.Data) : WriteAt(path, request.Offset, request.Data);
    }
  } catch (const std::exception& e) {
    Log::Exception(e);
    ok = false;
  }
  if (!ok) Log::Error("FileWriteQueue: a file could not be written");
  if (request.OnDone) {
    try {
      request.OnDone(ok);
    } catch (const std::exception& e) {
      Log::Exception(e);
    }
  }
}

}  // namespace kestrel::app
