#pragma once
// Input weights of animation mixers kept summed to a total. P is any mixer
// handle with GetInputCount, GetInputWeight and SetInputWeight.

namespace kestrel {

struct PlayableWeightUtil {
  /// Scales every input weight so that they sum to `total`; nothing without inputs or with a zero sum.
  template <class P>
  static void Normalize(P& mixer, float total) {
    int n = mixer.GetInputCount();
    if (n <= 0) return;
    float sum = 0.0f;
    for (int i = 0; i < n; ++i) sum += mixer.GetInputWeight(i);
    if (sum == 0.0f) return;
    float scale = total / sum;
    for (int i = 0; i < n; ++i) mixer.SetInputWeight(i, mixer.GetInputWeight(i) * scale);
  }

  /// Gives input `index` the weight w and scales the others so that all sum to
  /// 1. With keepOthersFromGrowing, w is raised to 1 - (sum of the others) when
  /// that is larger, so the others never grow. False when nothing changed.
  template <class P>
  static bool SetWeightExclusive(P& mixer, int index, bool keepOthersFromGrowing, float w) {
    if (!keepOthersFromGrowing && mixer.GetInputWeight(index) == w) return false;
    int n = mixer.GetInputCount();
    float s = 0.0f;
    for (int i = 0; i < n; ++i)
      if (i != index) s += mixer.GetInputWeight(i);
    if (keepOthersFromGrowing) {
      w = 1.0f - s > w ? 1.0f - s : w;
      if (mixer.GetInputWeight(index) == w) return false;
    }
    mixer.SetInputWeight(index, w);
    if (s != 0.0f) {
      float c = (1.0f - w) / s;
      if (n > 0 && c != 1.0f)
        for (int i = 0; i < n; ++i)
          if (i != index) mixer.SetInputWeight(i, mixer.GetInputWeight(i) * c);
    }
    return true;
  }
};

}  // namespace kestrel
