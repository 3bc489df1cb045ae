#pragma once
// A small developer panel: one input and two buttons. One sends the text as
// lobby request 106; the other sends request 1002 with the selected region
// and, when typed, a number. Nothing in the game opens it.

#include <utility>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"

namespace kestrel::engine {
class Button;
class InputField;
}  // namespace kestrel::engine

namespace kestrel::render {

class LobbyRequestTestPanel : public engine::Behaviour {
 public:
  static constexpr const char* kTextButtonName = "SendText";
  static constexpr const char* kInputName = "Input";
  static constexpr const char* kNumberButtonName = "SendNumber";

  /// Sends the input's text as request 106's field 0; an empty input sends nothing (logged).
  bool SendText();
  /// Sends request 1002: field 1 the selected region, field 0 the typed number
  /// when it is not 0. A text that is no integer sends nothing and stays.
  bool SendNumber();

  engine::Ref<engine::Button> textButton;
  engine::Ref<engine::Button> numberButton;
  engine::Ref<engine::InputField> input;

 protected:
  /// Finds the two buttons and the input under their child names and binds the buttons.
  void Start() override;
  void OnDestroy() override;

 private:
  std::vector<std::pair<engine::Ref<engine::Button>, int>> clicks_;
};

}  // namespace kestrel::render
