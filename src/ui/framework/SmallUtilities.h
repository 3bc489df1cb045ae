#pragma once
// Three small utilities: a text held in a registry of named static texts and
// reached by its name, the device clipboard behind a backend made on first
// use, and a component that blinks its object by scale in real time.
// Main thread only.

#include <map>
#include <memory>
#include <string>

#include "engine/Behaviour.h"

namespace kestrel::ui {

/// Named static texts; public ones are looked up before internal ones.
struct StaticTexts {
  static std::map<std::string, std::string>& Public();
  static std::map<std::string, std::string>& Internal();
};

/// The static text named kName, looked up once and cached.
class StaticTextField {
 public:
  static constexpr const char* kName = "ServerNotice";
  /// The text's slot; raises std::runtime_error when no registry holds the name.
  static std::string& GetField();
  static void Set(const std::string& value) { GetField() = value; }
  static std::string Get() { return GetField(); }
  /// Forgets the cached slot (tests).
  static void ResetCache();
};

class ClipboardBackend {
 public:
  virtual ~ClipboardBackend() = default;
  virtual void PutText(const std::string& text) = 0;
  virtual std::string GetText() = 0;
};

/// The platform's clipboard (an empty text when it holds none).
class NativeClipboard final : public ClipboardBackend {
 public:
  void PutText(const std::string& text) override;
  std::string GetText() override;
};

class ClipboardService {
 public:
  /// Made on first use (a NativeClipboard).
  static ClipboardBackend& GetBackend();
  static void SetText(const std::string& text) { GetBackend().PutText(text); }
  static std::string GetText() { return GetBackend().GetText(); }
  /// Replaces the backend; null makes a new one on next use (tests).
  static void SetBackend(std::unique_ptr<ClipboardBackend> backend);
};

/// Switches its object's scale between one and zero every `interval` seconds
/// of real time (the game's time scale does not matter); the first frame shows it.
class ScaleBlinker final : public engine::Behaviour {
 public:
  float interval = 0.5f;
  void Update() override;

 private:
  float nextToggle_ = 0;
  bool shown_ = false;
};

}  // namespace kestrel::ui
