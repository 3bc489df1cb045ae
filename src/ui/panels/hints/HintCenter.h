#pragma once
// Hints: config-driven texts put on screen for a while. Each show call looks
// the hint's row up, builds a request record of the proper kind, completes
// it from the row (group, extra, priority, delay, duration, colour) and
// hands it to a handler: the one registered for the row's handler type, or
// the default handler for the scroll items. Handlers decide whether and
// where a hint shows; entities present and time it; entities and their view
// objects are pooled. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/tables/SetupRules.h"
#include "ui/panels/hints/HintRequests.h"

namespace kestrel::config {
class HintRow;
}

namespace kestrel::ui {

class HintPresenterPool;

/// A handler registered per handler type.
class HintHandler {
 public:
  virtual ~HintHandler() = default;
  virtual void SetEnabled(bool /*enabled*/) {}
  /// The pool its entities come from; with `preload`, it fills the pool's view objects.
  virtual void Init(std::shared_ptr<HintPresenterPool> /*pool*/, bool /*preload*/) {}
  virtual void Show(const HintRequest& request, bool forceNew) = 0;
  virtual void HideGroup(int /*group*/) {}
  virtual void Hide(int /*hintId*/) {}
  virtual void Clear() {}
  /// Gives up what it shows and its pool; it leaves the hint center too.
  virtual void Release() {}
};

/// The handler of the scroll items.
class DefaultHintHandler {
 public:
  virtual ~DefaultHintHandler() = default;
  virtual void SetEnabled(bool /*enabled*/) {}
  virtual void Init(std::shared_ptr<HintPresenterPool> /*pool*/, bool /*preload*/) {}
  virtual void Show(const HintRequest& request) = 0;
  virtual void Clear() {}
  virtual void Release() {}
};

class HintCenter {
 public:
  /// The duration argument that selects the row's duration (the lowest float).
  static constexpr float kNoDuration = config::kNoHintDuration;
  /// The hint whose showing also writes a line to the error log.
  static constexpr int kLoggedHint = 1000076;

  /// Registers for the type (an earlier handler is replaced, not released)
  /// and gives it a new pool.
  static void RegisterHandler(std::shared_ptr<HintHandler> handler, int type, bool preload = true);
  static void SetDefaultHandler(std::shared_ptr<DefaultHintHandler> handler, bool preload = false);
  static HintHandler* GetHandler(int type);
  static HintHandler* GetRowHandler(const config::HintRow& row);
  static DefaultHintHandler* GetDefaultHandler();
  /// Releases the type's handler and unregisters it.
  static void ReleaseHandler(int type);
  /// Releases the default handler and unsets it.
  static void RemoveDefaultHandler();
  /// Takes a handler out wherever it is registered (its own release does this).
  static void Forget(const void* handler);
  /// Every handler and the default one unregistered, none released (tests, a new session).
  static void ClearHandlers();

  /// A text hint through the handler of the row's type; false when nothing
  /// was handed over. Arguments fill "{0}"-style places of the row's text.
  static bool Show(int hintId, OptionalColour colour = std::nullopt, float duration = kNoDuration,
                   bool forceNew = false, const std::vector<std::string>& args = {});
  /// The row's text with the arguments; `onShown` gets the entity once it is set.
  static bool ShowWithArgs(int hintId, const std::vector<std::string>& args, float duration = kNoDuration,
                           std::function<void(HintEntity&)> onShown = nullptr);
  /// A number counted down beside the row's text.
  static bool ShowDynamic(int hintId, OptionalColour colour, float value, float duration = kNoDuration,
                          bool forceNew = false);
  static bool ShowDynamicText(int hintId, const std::string& text, OptionalColour colour, float value,
                              float duration = kNoDuration, bool forceNew = false);
  /// Two texts of the caller's; `onShown` gets the entity once they are set.
  static bool ShowTT(int hintId, const std::string& text1, const std::string& text2,
                     OptionalColour colour = std::nullopt, float duration = kNoDuration, bool forceNew = false,
                     std::function<void(HintEntity&)> onShown = nullptr);

  // Scroll items through the default handler. `colours` must hold exactly
  // two (first and second text), else std::invalid_argument; without a
  // default handler nothing is checked or shown.
  static bool ShowScrollTT(int hintId, const std::string& text1, const std::string& text2,
                           const std::vector<HintColour>& colours, float duration = kNoDuration);
  /// The row's text first.
  static bool ShowScrollTT(int hintId, const std::string& text2, const std::vector<HintColour>& colours,
                           float duration = kNoDuration);
  /// The row's text second.
  static bool ShowScrollTTRowSecond(int hintId, const std::string& text1, const std::vector<HintColour>& colours,
                                    float duration = kNoDuration);
  static bool ShowScrollTIT(int hintId, const std::string& iconName, const std::string& text1,
                            const std::string& text2, const std::vector<HintColour>& colours,
                            float duration = kNoDuration);
  static bool ShowScrollTIT(int hintId, const std::string& iconName, const std::string& text2,
                            const std::vector<HintColour>& colours, float duration = kNoDuration);
  static bool ShowScrollTITRowSecond(int hintId, const std::string& iconName, const std::string& text1,
                                     const std::vector<HintColour>& colours, float duration = kNoDuration);

  /// A request built by the caller, completed from its row: a duration of 0
  /// takes the row's, the colour is always the row's. Scroll items go to the
  /// default handler, the others to the handler of type 0.
  static bool ShowRequest(const HintRequest& request, bool forceNew = false);

  static void Hide(int hintId);
  static void HideGroup(int type, int group);
  static void ClearHints(int type);
  static void SetHandlerEnabled(int type, bool enabled);
  static void ClearDefaultHints();
  static void SetDefaultEnabled(bool enabled);
  /// The row's colour: its first four entries, none with fewer.
  static OptionalColour GetHintColor(int hintId);
  static std::string GetHintText(const config::HintRow& row);
  /// The row's text with the arguments filled in; a text that does not take
  /// them is shown as it is, with one error line.
  static std::string FormatText(const config::HintRow& row, const std::vector<std::string>& args);
};

}  // namespace kestrel::ui
