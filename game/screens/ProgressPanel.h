#pragma once
#include "game/screens/AlphaAnim.h"

namespace gm {
class Image;
class Label;
}  // namespace gm

namespace Gearmend {

// What the two after-sale panels share: a bar that fills towards its goal half a second after the panel
// shows (vibrating while it moves), its percentage, the continue button once the bar has arrived, and the
// `unlocked` mark that pops up and settles.
class ProgressPanel : public AlphaAnim {
 public:
  gm::Ref<gm::SceneObject> unlocked;
  gm::Ref<gm::Image> bar;
  gm::Ref<AlphaAnim> continueButton;

  virtual void UpdateFill(bool immediate) = 0;

 protected:
  // The continue button hidden at once, the fill to start half a second from now.
  void StartProgress();
  // Moves the bar towards f, at once or by a frame's step, and writes the percentage when it changes; once
  // the bar is there, the continue button fades in (once) and Arrived() runs.
  void MoveFill(float f, bool immediate, gm::Label* percentage);
  virtual void Arrived() = 0;
  void PopUnlocked();
  bool ContinueShown() const { return _continueShown; }
  // `unlocked` settles to its size; after the delay the bar moves.
  void OnUpdate() override;

  int _intValue = -1;  // the percentage last written

 private:
  float _animationTime = 0;
  bool _continueShown = false;
};

}  // namespace Gearmend
