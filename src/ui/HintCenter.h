#pragma once
// Hints: short texts put on screen for a while. A show call builds a request
// from the hint's row (text with its format arguments, delay, duration, slot,
// priority, view prefab, colour) and hands it to the handler registered under
// the row's handler type; with no handler, or no row, nothing is shown.
// Presenting (the delay in real time, slots and priorities) is the handler's.
// Main thread only.

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::ui {

using HintColour = std::array<float, 4>;

struct HintRequest {
  int HintId = 0;
  std::string Text;
  float Delay = 0;
  float Duration = 0;  ///< negative: until hidden
  int Slot = 0;
  std::string RequestText;
  int Priority = 0;
  std::string PrefabName;
  std::optional<HintColour> Colour;
  int HandlerType = 0;
};

class IHintHandler {
 public:
  virtual ~IHintHandler() = default;
  virtual void Show(const HintRequest& request) = 0;
  virtual void Hide(int hintId) = 0;
  /// Takes every hint of this handler off the screen.
  virtual void Clear() {}
  /// Gives up what the handler holds (its owner closes).
  virtual void Release() {}
};

class HintCenter {
 public:
  /// The duration argument that selects the row's duration.
  static constexpr float kNoDuration = -3.4028235e38f;
  /// The hint whose showing also writes a line to the error log.
  static constexpr int kLoggedHint = 1000076;

  static void RegisterHandler(int type, std::shared_ptr<IHintHandler> handler);
  static void UnregisterHandler(int type);
  /// Unregisters every handler and the default one.
  static void ClearHandlers();
  /// The handler of scrolling hints; an earlier one is replaced, not released.
  static void SetDefaultHandler(std::shared_ptr<IHintHandler> handler);
  static IHintHandler* GetDefaultHandler();
  /// Clears the hints of the handler of the type, if any.
  static void ClearHints(int type);
  /// Releases the default handler, if any, and unsets it.
  static void RemoveDefaultHandler();

  /// The request a show call makes from the row; nothing without a row. The
  /// text is formatted with the arguments when there are any; a colour given
  /// here wins over the row's.
  static std::optional<HintRequest> BuildRequest(int hintId, const std::vector<std::string>& args = {},
                                                 float duration = kNoDuration,
                                                 std::optional<HintColour> colour = std::nullopt);
  /// Shows a hint through the handler of its type; false when nothing was shown.
  static bool Show(int hintId, const std::vector<std::string>& args = {}, float duration = kNoDuration,
                   std::optional<HintColour> colour = std::nullopt);
  /// The request-object form: a duration of 0 takes the row's, the colour is
  /// always the row's; it goes to the handler of type 0.
  static bool ShowRequest(HintRequest request);
  /// Asks the handler of the hint's type to hide it; false without a row or handler.
  static bool Hide(int hintId);
  static std::optional<HintColour> GetHintColor(int hintId);

 private:
  static std::map<int, std::shared_ptr<IHintHandler>>& Handlers();
  static std::shared_ptr<IHintHandler>& DefaultHandler();
  static IHintHandler* HandlerOf(int type);
};

}  // namespace kestrel::ui
