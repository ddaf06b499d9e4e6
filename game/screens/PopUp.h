#pragma once
#include <string>

#include "game/screens/AlphaAnim.h"

namespace gm {
class Label;
}

namespace Gearmend {

// A small message panel with a title, a message and one button that closes it (used for the video
// service's "SORRY" messages).
class PopUp : public AlphaAnim {
 public:
  gm::Ref<gm::Label> title, message, button;

  void Show(const std::string& titleText, const std::string& messageText, const std::string& buttonText);
  void Hide();
};

}  // namespace Gearmend
