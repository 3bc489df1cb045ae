#include "ui/framework/SmallUtilities.h"

#include <cstdlib>
#include <stdexcept>

#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "platform/sdk/core/NativeEntries.h"

namespace kestrel::ui {

namespace {
std::string*& CachedField() {
  static std::string* field = nullptr;
  return field;
}
std::unique_ptr<ClipboardBackend>& Backend() {
  static auto* backend = new std::unique_ptr<ClipboardBackend>();
  return *backend;
}
}  // namespace

std::map<std::string, std::string>& StaticTexts::Public() {
  static auto* texts = new std::map<std::string, std::string>();
  return *texts;
}

std::map<std::string, std::string>& StaticTexts::Internal() {
  static auto* texts = new std::map<std::string, std::string>{{StaticTextField::kName, ""}};
  return *texts;
}

std::string& StaticTextField::GetField() {
  std::string*& field = CachedField();
  if (!field) {
    for (auto* registry : {&StaticTexts::Public(), &StaticTexts::Internal()}) {
      auto it = registry->find(kName);
      if (it != registry->end()) {
        field = &it->second;
        break;
      }
    }
  }
  if (!field) throw std::runtime_error(std::string("no static text is named ") + kName);
  return *field;
}

void StaticTextField::ResetCache() { CachedField() = nullptr; }

void NativeClipboard::PutText(const std::string& text) {
  // The editor has no native plug-in to take the text.
  if (engine::Application::platformCode() == 0) return;
  sdk_clipboard_set(text.c_str());
}

std::string NativeClipboard::GetText() {
  // The plug-in hands over a malloc'd copy, or null when the pasteboard holds no text.
  char* copy = sdk_clipboard_get();
  if (!copy) return std::string();
  std::string text(copy);
  std::free(copy);
  return text;
}

ClipboardBackend& ClipboardService::GetBackend() {
  if (!Backend()) Backend() = std::make_unique<NativeClipboard>();
  return *Backend();
}

void ClipboardService::SetBackend(std::unique_ptr<ClipboardBackend> backend) { Backend() = std::move(backend); }

void ScaleBlinker::Update() {
  const float now = engine::Time::realtimeSinceStartup();
  if (now < nextToggle_) return;
  nextToggle_ = now + interval;
  gameObject()->transform()->SetLocalScale(shown_ ? engine::Vector3(0, 0, 0) : engine::Vector3(1, 1, 1));
  shown_ = !shown_;
}

}  // namespace kestrel::ui
