#pragma once
// The game's way to put a hint on screen: hints by id from the hint table,
// with the arguments that fill the places of the row's text. The interface
// implements the port and installs it at start-up; before that, or without
// an interface, nothing shows and Show answers false. Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/GameObject.h"

namespace kestrel::battle {

class HintPort {
 public:
  /// Gets the view object of a hint once its texts are set.
  using Shown = std::function<void(const engine::Ref<engine::GameObject>& view)>;

  virtual ~HintPort() = default;
  /// False when nothing was handed over to a handler.
  virtual bool Show(int hintId, float duration, bool forceNew, const std::vector<std::string>& args, Shown onShown) = 0;
  virtual void Hide(int hintId) = 0;
  /// Clears what the handler of the type shows.
  virtual void Clear(int type) = 0;
  /// Clears the scroll items (kill-feed lines).
  virtual void ClearScrollItems() = 0;
  /// A scroll item: the row's text in the side's colour, then `text`.
  virtual bool ShowScrollForSide(int hintId, const std::string& text, int teamId) = 0;
};

class Hints {
 public:
  /// The duration argument that keeps the row's own duration.
  static constexpr float kRowDuration = -3.4028235e38f;

  /// Installs the interface's side; null uninstalls it.
  static void Install(HintPort* port);
  static HintPort* Installed();

  static bool Show(int hintId, float duration = kRowDuration, bool forceNew = false,
                   const std::vector<std::string>& args = {});
  static bool ShowWithArgs(int hintId, const std::vector<std::string>& args, float duration = kRowDuration,
                           HintPort::Shown onShown = nullptr);
  static void Hide(int hintId);
  static void Clear(int type);
  static void ClearScrollItems();
  static bool ShowScrollForSide(int hintId, const std::string& text, int teamId);
};

}  // namespace kestrel::battle
