#pragma once
#include "game/screens/InterfaceBuilder.h"

namespace Gearmend {

class DailyQuests;
class DailyQuestsWindow;
class FeedbackPopup;

// Hangs the daily quests from the HUD in the kit's look: the quests object with its catalogue, the badge
// and click on the HUD's quests button ("dailyQuestsIcon"), the window ("dailyQuestsWindow") with a card per
// quest ("questDisplay0".."questDisplay2", each with "claimButton"), the window's "claimButton" and
// "closeButton", and the progress toast ("feedbackPopup"). docs/interface.md lists the names.
class DailyQuestsScreens {
 public:
  struct Built {
    DailyQuests* quests = nullptr;
    DailyQuestsWindow* window = nullptr;
    FeedbackPopup* feedback = nullptr;
  };
  // Makes every interface built from now on carry them (the game's registration calls it).
  static void Register();
  // Builds them under the interface's canvas root and panels; null parts are skipped.
  static Built Build(InterfaceBuilder::Parts& parts);
};

}  // namespace Gearmend
