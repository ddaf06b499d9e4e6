/*
 * Replaces the attribution endpoint only on an exact match, so a custom address is left unchanged.
 */
#include "kit/halvix/core/ApplicationMetadataConfigNode.h"

namespace Halvix::Metadata {

bool ApplicationMetadataConfigNode::UpgradeVersion() {
  if (advertisingAttributionReportEndpoint != EarlierAttributionEndpoint) return false;
  advertisingAttributionReportEndpoint = DefaultAttributionEndpoint;
  return true;
}

}  // namespace Halvix::Metadata
