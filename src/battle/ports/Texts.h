#pragma once
// The game's localized texts by key (the text table's id), in the current
// language. The interface's language manager implements the port and is
// installed at start-up; before that every text is empty. Main thread only.

#include <string>

namespace kestrel::battle {

class TextPort {
 public:
  virtual ~TextPort() = default;
  virtual std::string Get(int id) = 0;
};

class Texts {
 public:
  /// Installs the interface's side; null uninstalls it.
  static void Install(TextPort* port);
  static TextPort* Installed();

  static std::string Get(int id);
  /// As Get, but a negative id is a caller's fault: std::invalid_argument.
  static std::string GetChecked(int id);
};

}  // namespace kestrel::battle
