#pragma once
// The game's localized texts by key (the text table's id), in the current
// language. The interface's language manager implements the port and is
// installed at start-up; before that every text is empty. Main thread only.

#include <string>
#include <vector>

namespace kestrel::battle {

class TextPort {
 public:
  virtual ~TextPort() = default;
  virtual std::string Get(int id) = 0;
  /// The text with its "{0}"-style places filled from `args`.
  virtual std::string GetFormatted(int id, const std::vector<std::string>& args) = 0;
};

class Texts {
 public:
  /// Installs the interface's side; null uninstalls it.
  static void Install(TextPort* port);

  static std::string Get(int id);
  /// As Get, but a negative id is a caller's fault: std::invalid_argument.
  static std::string GetChecked(int id);
  static std::string GetFormatted(int id, const std::vector<std::string>& args);
};

}  // namespace kestrel::battle
