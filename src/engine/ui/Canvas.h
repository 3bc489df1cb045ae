#pragma once
// The root of an interface tree and the group that fades or locks a subtree.

#include "engine/Behaviour.h"
#include "engine/Vector.h"

namespace kestrel::engine {

class Canvas final : public Behaviour {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  float scaleFactor = 1.0f;
  bool overrideSorting = false;
  bool pixelPerfect = false;
  /// The display the canvas draws on (0 the first).
  int targetDisplay = 0;

  /// Bumped whenever a canvas is made (added or cloned): a cache of where the canvases are is stale.
  static uint64_t MadeCount();

  /// The nearest canvas at or above a component's object, or null.
  static Ref<Canvas> Of(const Component* c);
  /// Runs the canvas update now: pending layouts and registered rebuilds.
  static void ForceUpdateCanvases();
  /// A root overlay canvas covers the screen: its rect is the screen's size with its lower-left
  /// corner at the world origin, so a screen pixel is a world unit. Other canvases are left alone;
  /// true when the rect changed.
  bool FitToScreen();

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new Canvas(*this)); }

 private:
  // Counts every construction, copies included, so the class keeps its implicit copy.
  struct MadeMark {
    MadeMark();
    MadeMark(const MadeMark&);
    MadeMark& operator=(const MadeMark&) = default;
  };
  MadeMark made_;
};

/// How a canvas scales its interface with the screen. Headless there is one
/// fixed screen and nothing rescales: the settings are kept for the code and
/// the scripts that read and write them.
class CanvasScaler final : public Behaviour {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.0f;
  Vector2 referenceResolution{800, 600};
  /// 0 matches the width, 1 the height (ScaleWithScreenSize).
  float matchWidthOrHeight = 0;

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new CanvasScaler(*this)); }
};

/// Lets pointer hits reach the graphics of its canvas; state only here.
class GraphicRaycaster final : public Behaviour {
 public:
  bool ignoreReversedGraphics = true;
  /// 0 none; the engine's blocking-object kinds otherwise.
  int blockingObjects = 0;

  std::unique_ptr<Component> Clone() const override {
    return std::unique_ptr<Component>(new GraphicRaycaster(*this));
  }
};

/// Alpha, interactability and raycast blocking for a subtree. Groups multiply
/// down the hierarchy until a group that ignores its parents.
class CanvasGroup final : public Behaviour {
 public:
  float alpha() const { return alpha_; }
  /// Clamped to [0, 1].
  void SetAlpha(float a);
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// Product of the alphas of the enabled groups at and above a component's object.
  static float EffectiveAlpha(const Component* c);
  /// False when an enabled group at or above the object is not interactable.
  static bool AllowsInteraction(const Component* c);
  /// False when an enabled group at or above the object does not block raycasts.
  static bool AllowsRaycasts(const Component* c);

  std::unique_ptr<Component> Clone() const override { return std::unique_ptr<Component>(new CanvasGroup(*this)); }

 private:
  float alpha_ = 1.0f;
};

}  // namespace kestrel::engine
