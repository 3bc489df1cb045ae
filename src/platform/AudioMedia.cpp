/*
 * Imitates voice recording and playback with plain files and no sound hardware. The media object
 * hands out recorders and players but keeps only weak pointers to the latest of each, so the
 * caller owns them and their release ends the link. A test drives them from the other side:
 * Capture feeds bytes to the latest recorder, and FinishPlayback ends the latest player. The media
 * object and each recorder and player have their own mutex, and the media object's is released
 * before a recorder or player is called.
 */
#include "platform/AudioMedia.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace kestrel::platform {

class AudioMediaStandIn::Recorder final : public IAudioRecorder {
 public:
  explicit Recorder(std::filesystem::path file) : file_(std::move(file)) {}
  void SetMetering(bool on) override { metering_ = on; }
  bool Prepare() override {
    // Creates the file or empties an old one, since Capture only appends. False when the file
    // cannot be opened, for instance in a directory that does not exist.
    std::ofstream out(file_, std::ios::binary | std::ios::trunc);
    return bool(out);
  }
  bool Record(double maxSeconds, uint64_t maxBytes) override {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = true;
    maxSeconds_ = maxSeconds;
    maxBytes_ = maxBytes;
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = false;
  }
  bool IsRecording() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return recording_;
  }
  void UpdateMeters() override {}
  // Fixed levels in place of a measurement: a steady -20 dB with metering on, and near silence at
  // -160 dB with it off.
  float PeakPower(int) const override { return metering_ ? -20.0f : -160.0f; }

  // Accepts bytes up to whichever limit comes first. With maxSeconds 10 and 8 seconds already
  // taken, 400 bytes lasting 4 seconds give take = 0.5, so 200 bytes are written and the recording
  // ends. The call still returns true when it cuts the sound; false means that nothing was
  // recording.
  bool Capture(const std::string& bytes, double seconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!recording_) return false;
    // The limits cut the sound where they are reached; the recording ends there.
    double take = 1.0;
    // The check for seconds above 0 also keeps the division valid; bytes with no duration are
    // limited by size alone.
    if (seconds > 0 && seconds_ + seconds > maxSeconds_) take = std::max(0.0, (maxSeconds_ - seconds_) / seconds);
    size_t n = size_t(double(bytes.size()) * take);
    // With 900 of 1000 bytes written, a piece of 200 is cut to 100. The inner min keeps the
    // unsigned subtraction from wrapping.
    if (written_ + n > maxBytes_) n = size_t(maxBytes_ - std::min<uint64_t>(written_, maxBytes_));
    std::ofstream out(file_, std::ios::binary | std::ios::app);
    out.write(bytes.data(), std::streamsize(n));
    written_ += n;
    seconds_ += seconds * take;
    // A cut piece ends the recording, and so does one that fits but lands exactly on a limit.
    if (take < 1.0 || n < bytes.size() || seconds_ >= maxSeconds_ || written_ >= maxBytes_) recording_ = false;
    return true;
  }

 private:
  std::filesystem::path file_;
  mutable std::mutex mutex_;
  bool metering_ = false, recording_ = false;
  double maxSeconds_ = 0, seconds_ = 0;
  uint64_t maxBytes_ = 0, written_ = 0;
};

class AudioMediaStandIn::Player final : public IAudioPlayer {
 public:
  void SetFinishHandler(std::function<void(bool)> finished) override {
    std::lock_guard<std::mutex> lock(mutex_);
    finished_ = std::move(finished);
  }
  bool Prepare() override { return true; }
  bool Play() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = true;
    return true;
  }
  void Stop() override {
    std::lock_guard<std::mutex> lock(mutex_);
    playing_ = false;
  }
  bool IsPlaying() const override {
    std::lock_guard<std::mutex> lock(mutex_);
    return playing_;
  }
  // Plays the part of the sound running out. Stop, by contrast, only clears the flag and never
  // calls the handler.
  bool Finish() {
    std::function<void(bool)> finished;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (!playing_) return false;
      playing_ = false;
      // Copied rather than moved, so the handler is still set if Play is called again.
      finished = finished_;
    }
    // Called without the lock, so the handler can use this player, for example to start it again.
    if (finished) finished(true);
    return true;
  }

 private:
  mutable std::mutex mutex_;
  bool playing_ = false;
  std::function<void(bool)> finished_;
};

std::shared_ptr<IAudioRecorder> AudioMediaStandIn::CreateRecorder(const std::filesystem::path& file,
                                                                  const RecorderSettings& settings,
                                                                  std::string* error) {
  // The format must match all four characters, so "aac" without its trailing space is refused. A
  // refusal leaves the previous recorder and settings in place.
  if (file.empty() || (settings.format != "lpcm" && settings.format != "aac ")) {
    if (error) *error = "The operation couldn't be completed. (unsupported recording format)";
    return nullptr;
  }
  auto r = std::make_shared<Recorder>(file);
  std::lock_guard<std::mutex> lock(mutex_);
  recorder_ = r;
  settings_ = settings;
  return r;
}

std::shared_ptr<IAudioPlayer> AudioMediaStandIn::CreatePlayer(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (file.empty() || !in) {
    if (error) *error = "The operation couldn't be completed. (no audio file at " + file.string() + ")";
    return nullptr;
  }
  std::ostringstream bytes;
  bytes << in.rdbuf();
  auto p = std::make_shared<Player>();
  std::lock_guard<std::mutex> lock(mutex_);
  player_ = p;
  // The whole file is read at creation, so later changes to it do not alter what lastPlayedBytes
  // returns.
  played_ = bytes.str();
  playedFile_ = file;
  return p;
}

bool AudioMediaStandIn::Capture(const std::string& bytes, double seconds) {
  std::shared_ptr<Recorder> r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Locking the weak pointer keeps the recorder alive through the call below, or gives null once
    // its owner has let it go.
    r = recorder_.lock();
  }
  return r && r->Capture(bytes, seconds);
}

bool AudioMediaStandIn::IsRecording() const {
  std::shared_ptr<Recorder> r;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    r = recorder_.lock();
  }
  return r && r->IsRecording();
}

bool AudioMediaStandIn::FinishPlayback() {
  std::shared_ptr<Player> p;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    p = player_.lock();
  }
  return p && p->Finish();
}

RecorderSettings AudioMediaStandIn::lastSettings() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return settings_;
}

std::string AudioMediaStandIn::lastPlayedBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return played_;
}

std::filesystem::path AudioMediaStandIn::lastPlayedFile() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return playedFile_;
}

}  // namespace kestrel::platform
