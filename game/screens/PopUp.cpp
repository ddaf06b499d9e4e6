/*
 * Fills in whichever of the three labels are set, then fades the panel in through AlphaAnim;
 * hiding fades it out again.
 */
#include "game/screens/PopUp.h"

#include "platform/ui/Label.h"

namespace Gearmend {

void PopUp::Show(const std::string& titleText, const std::string& messageText,
                 const std::string& buttonText) {
  if (title) title->SetText(titleText);
  if (message) message->SetText(messageText);
  if (button) button->SetText(buttonText);
  SetActive(true, false, {});
}

void PopUp::Hide() {
  SetActive(false, false, {});
}

}  // namespace Gearmend
