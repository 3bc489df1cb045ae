// Arbitrary bytes as a script file: deciphered under the script cipher (first
// input byte picks it on or off) and loaded through require, as the game's
// searcher does. Any outcome but a crash or a leak is fine; nothing is run.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "net/crypto/Cipher.h"
#include "script/LuaError.h"
#include "script/LuaFileSearcher.h"
#include "script/LuaHost.h"

namespace {

std::string& Root() {
  static std::string root = [] {
    auto dir = std::filesystem::temp_directory_path() / ("kestrel-fuzz-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "lua");
    static const std::filesystem::path kept = dir;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(kept, ec);
    });
    return dir.string() + "/";
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace kestrel::script;
  static bool ready = [] {
    LuaScriptRoot::SetPersistentRootProvider([] { return Root(); });
    LuaHost::GetInstance().Init()->MoveNext();
    return true;
  }();
  (void)ready;
  if (size == 0) return 0;
  kestrel::net::crypto::CipherFacade::Init((data[0] & 1) ? 0 : 10);
  {
    std::ofstream out(LuaScriptRoot::GetRoot() + "case.lua", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  }
  // Only load: the searcher's result is the loader, which is not called.
  try {
    LuaHost::GetInstance().DoString("package.loaded['case'] = nil; local f = package.searchers[4]('case')",
                                    "=fuzz");
  } catch (const LuaError&) {
  }
  LuaHost::GetInstance().Update();
  return 0;
}
