#pragma once
// The immediate-mode interface pass: components that draw this way register
// while enabled, and one pass (run by a step the host or a test calls) asks
// each to draw. Headless, a label is recorded with its rectangle, text,
// colour and font size. Main thread only.

#include <string>
#include <vector>

#include "engine/Color.h"
#include "engine/Geometry.h"

namespace kestrel::engine {

struct GUIStyleState {
  Color textColor = Color::white();
};

struct GUIStyle {
  GUIStyleState normal;
  int fontSize = 0;
};

struct GuiLabel {
  Rect rect;
  std::string text;
  Color colour;
  int fontSize = 0;
};

class IGuiDrawer {
 public:
  virtual ~IGuiDrawer() = default;
  virtual void OnGUI() = 0;
};

class ImmediateGui {
 public:
  /// A drawer joins the pass once; removing an absent one does nothing.
  static void Register(IGuiDrawer* drawer);
  static void Unregister(IGuiDrawer* drawer);
  /// Forgets the last pass's labels, then asks every drawer, in the order they joined.
  static void RunPass();
  static void Label(const Rect& rect, const std::string& text, const GUIStyle& style);
  static const std::vector<GuiLabel>& Labels();
  /// Recorded like a label; true in the pass after Click named its text.
  static bool Button(const Rect& rect, const std::string& text);
  static const std::vector<GuiLabel>& Buttons();
  /// What the host's or a test's pointer does: the next button of that text answers true once.
  static void Click(std::string text);
  static size_t DrawerCount();
};

}  // namespace kestrel::engine
