/*
 * Turns each RimAttached event into one unit of progress.
 */
#include "game/daily/RimAttachingTracker.h"

#include "game/core/Manager.h"
#include "game/core/Replacer.h"

namespace Gearmend {

bool RimAttachingTracker::IsAvaible() {
  return Manager::IsToolAvailable(2);
}

void RimAttachingTracker::SubscribeEvents() {
  // Removing first keeps a second subscription from counting a rim twice.
  Replacer::RimAttached.Remove(this, &RimAttachingTracker::Attached);
  Replacer::RimAttached.Add(this, &RimAttachingTracker::Attached);
}

void RimAttachingTracker::UnsubscribeEvents() {
  Replacer::RimAttached.Remove(this, &RimAttachingTracker::Attached);
}

void RimAttachingTracker::Attached() {
  Inform(1);
}

}  // namespace Gearmend
