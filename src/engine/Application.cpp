/*
 * Holds the process-wide application settings, the frame rate and background options, and the
 * record of requested URLs, all in statics created on first use. Settings arrive through
 * Configure, or are filled with defaults by the first settings() call when nothing was configured
 * before; the path getters all go through that call. The URL opener and its history live in a
 * separate state of their own.
 */
#include "engine/Application.h"

#include <mutex>

#include "engine/Player.h"
#include "engine/PlayerPrefs.h"

namespace kestrel::engine {

namespace {
struct State {
  std::mutex mutex;
  ApplicationSettings settings;
  bool configured = false;
  uint64_t configurations = 0;
  int targetFrameRate = -1;
  bool runInBackground = false;
};
State& state() {
  static auto* s = new State();
  return *s;
}

// Only empty folders are filled in, so a host may set some and leave the rest.
void FillDefaults(ApplicationSettings& s) {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  // When the working directory can't be read, the defaults become relative paths such as
  // ./persistent.
  if (ec) cwd = ".";
  if (s.persistentDataPath.empty()) s.persistentDataPath = cwd / "persistent";
  if (s.temporaryCachePath.empty()) s.temporaryCachePath = cwd / "cache";
  if (s.dataPath.empty()) s.dataPath = cwd / "data";
  // Must come after dataPath has its value: with dataPath "/d" and this one empty, the result is
  // "/d/StreamingAssets".
  if (s.streamingAssetsPath.empty()) s.streamingAssetsPath = s.dataPath / "StreamingAssets";
}
}  // namespace

void Application::Configure(ApplicationSettings settings) {
  // Done on the local copy before locking, so the working directory lookup stays outside the
  // mutex.
  FillDefaults(settings);
  std::lock_guard<std::mutex> lock(state().mutex);
  state().settings = std::move(settings);
  state().configured = true;
  // Only Configure raises the count; defaults filled in by settings() leave it as it is.
  ++state().configurations;
}

uint64_t Application::ConfigurationCount() {
  std::lock_guard<std::mutex> lock(state().mutex);
  return state().configurations;
}

const ApplicationSettings& Application::settings() {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (!s.configured) {
    FillDefaults(s.settings);
    s.configured = true;
  }
  return s.settings;
}

std::string Application::persistentDataPath() { return settings().persistentDataPath.string(); }
std::string Application::streamingAssetsPath() { return settings().streamingAssetsPath.string(); }
std::string Application::temporaryCachePath() { return settings().temporaryCachePath.string(); }
std::string Application::dataPath() { return settings().dataPath.string(); }

int Application::targetFrameRate() { return state().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { state().targetFrameRate = fps; }
bool Application::runInBackground() { return state().runInBackground; }
void Application::SetRunInBackground(bool run) { state().runInBackground = run; }

namespace {
struct UrlState {
  std::function<void(const std::string&)> opener;
  std::vector<std::string> opened;
};
UrlState& Urls() {
  static auto* urls = new UrlState();
  return *urls;
}
}  // namespace

void Application::OpenURL(const std::string& url) {
  // Recorded before the opener runs, so the opener already finds the address in OpenedUrls.
  Urls().opened.push_back(url);
  if (Urls().opener) Urls().opener(url);
}
void Application::SetUrlOpener(std::function<void(const std::string&)> opener) { Urls().opener = std::move(opener); }
std::vector<std::string> Application::OpenedUrls() { return Urls().opened; }
void Application::ClearOpenedUrls() { Urls().opened.clear(); }

void Application::Quit() {
  Player::Current().Quit();
  // Saved after the player's Quit call returns, so preferences changed during that call are
  // included.
  PlayerPrefs::Save();
}

}  // namespace kestrel::engine
