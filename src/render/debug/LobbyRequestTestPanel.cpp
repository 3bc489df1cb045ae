/*
 * Wires two buttons to request senders and takes the listeners off again on destruction. Both
 * senders read the same input, build a request, pass it to NetSend and then clear the input; a
 * refused text makes them return false before anything is sent.
 */
#include "render/debug/LobbyRequestTestPanel.h"

#include <optional>
#include <variant>
#include <memory>
#include <string>

#include "core/Log.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/ui/Selectable.h"
#include "net/lobby/NetSend.h"
#include "net/lobby/lobby.gen.h"
#include "render/debug/MessageCatalog.h"
#include "session/ServerDataManagers.h"

namespace kestrel::render {

namespace {

// Gives null when the root, the child or the component is missing, so callers test one result.
template <class T>
engine::Ref<T> Part(const engine::Ref<engine::Transform>& root, const char* name) {
  auto t = root ? root->Find(name) : nullptr;
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

}  // namespace

void LobbyRequestTestPanel::Start() {
  textButton = Part<engine::Button>(transform(), kTextButtonName);
  input = Part<engine::InputField>(transform(), kInputName);
  numberButton = Part<engine::Button>(transform(), kNumberButtonName);
  // A missing part is logged but does not stop the set-up: a button that was found is still bound.
  if (!textButton || !input || !numberButton) Log::Error("lobby request test: a button or the input is missing");
  if (textButton) clicks_.emplace_back(textButton, textButton->onClick.AddListener([this] { SendText(); }));
  if (numberButton) clicks_.emplace_back(numberButton, numberButton->onClick.AddListener([this] { SendNumber(); }));
}

void LobbyRequestTestPanel::OnDestroy() {
  // The button may be gone already, so its reference is tested before the listener is removed.
  for (auto& [button, token] : clicks_) {
    if (button) button->onClick.RemoveListener(token);
  }
  clicks_.clear();
}

bool LobbyRequestTestPanel::SendText() {
  const std::string text = input ? input->text() : std::string();
  if (text.empty()) {
    Log::Error("lobby request test: type a text to send");
    return false;
  }
  auto request = std::make_shared<net::Lobby106Request>();
  request->SetField0(text);
  net::NetSend::Send(106, request, true);
  input->SetText("");
  return true;
}

bool LobbyRequestTestPanel::SendNumber() {
  const std::string text = input ? input->text() : std::string();
  int32_t number = 0;
  if (!text.empty()) {
    std::optional<TextValue> value;
    // The whole text has to fit an int32: "12" and " +12 " pass, "12a" and "3000000000" are
    // refused.
    if (!RequestEntry::ParseValue("int32", text, value) || !value) {
      Log::ErrorFormat("lobby request test: \"{0}\" is not a number", text);
      return false;
    }
    number = std::get<int32_t>(*value);
  }
  auto request = std::make_shared<net::Lobby1002Request>();
  request->SetField1(session::ServerDataManagerB::GetInstance().GetStoredInt());
  // Typing 0 therefore sends the same request as leaving the input empty.
  if (number != 0) request->SetField0(number);
  net::NetSend::Send(1002, request, true);
  if (input) input->SetText("");
  return true;
}

}  // namespace kestrel::render
