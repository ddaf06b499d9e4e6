// The Quoll queue answer as the source reads it, on arbitrary bodies: the parser takes or refuses the text
// without a crash, every kept element becomes one entry with a content asset in the "default" placement (so
// the queues never refuse it), and masking the identifier leaves none of it behind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/halvix/crosspromo/AdData.h"
#include "kit/halvix/crosspromo/QuollProtocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace Halvix::CrossPromo;
  const std::string body(reinterpret_cast<const char*>(data), size);
  std::string error;
  int skipped = 0;
  auto answer = QuollProtocol::ParseQueueResponse(body, &error, &skipped);
  if (!answer) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (AdUnit unit : {AdUnit::Banner, AdUnit::EmbeddedSquare, AdUnit::Interstitial, AdUnit::Rewarded}) {
    auto it = answer->adUnits.find(std::string(QuollProtocol::UnitKey(unit)));
    if (it == answer->adUnits.end()) continue;
    for (int width : {320, 728}) {
      auto entries = QuollProtocol::ToEntries(unit, it->second, "https://c.example/b.html", width);
      if (entries.size() != it->second.size()) __builtin_trap();
      for (const auto& e : entries) {
        if (e.targetPlacement != "default" || e.internalId.empty() || !e.contentAssetsUrl.count("video"))
          __builtin_trap();
        AdData element(e);
        if (element.remoteContentAssetUrl != e.creationId) __builtin_trap();
      }
    }
  }
  const std::string id = "8c4f2a9e-1d3b-4e5f-9a7c-2b6d8e0f1a3c";
  if (QuollProtocol::MaskIdentifier(body + id, id).find(id) != std::string::npos) __builtin_trap();
  return 0;
}
