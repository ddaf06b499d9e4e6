/*
 * Translates between Quoll's JSON and the kit's types, without keeping state. QueueRequestBody and
 * EventBody write what is sent. ParseQueueResponse turns an answer into elements grouped by unit
 * key, and ToEntries then maps the elements of one unit to waterfall entries. The keys UnitKey
 * gives for a request are the ones looked for in the answer, so both lists must change together.
 */
#include "kit/halvix/crosspromo/QuollProtocol.h"

#include "kit/halvix/core/Json.h"

namespace Halvix::CrossPromo {

namespace {

// A missing key and a value that is not a string both read as empty, so a number under "app_name"
// does not throw.
std::string Text(const gm::Json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view QuollProtocol::UnitKey(AdUnit unit) {
  switch (unit) {
    case AdUnit::EmbeddedSquare:
      return "video";
    case AdUnit::Banner:
      return "banner";
    case AdUnit::Interstitial:
      return "interstitial";
    case AdUnit::Rewarded:
      return "rewarded";
  }
  return "";
}

// Only the video square differs from its unit key: it is requested as "video" but reported in
// events as "default".
std::string_view QuollProtocol::PlacementName(AdUnit unit) {
  return unit == AdUnit::EmbeddedSquare ? std::string_view("default") : UnitKey(unit);
}

std::string QuollProtocol::QueueRequestBody(const std::string& idfa, const std::string& appId,
                                            const std::string& region, const std::string& language,
                                            const std::vector<AdUnit>& units) {
  gm::Json body = gm::Json::object();
  body["idfa"] = idfa;
  // Sent as an explicit JSON null, so the key is still present in the body.
  body["idfv"] = nullptr;
  body["app_id"] = appId;
  body["device_region"] = region;
  body["device_language"] = language;
  gm::Json list = gm::Json::array();
  for (AdUnit u : units) list.push_back(std::string(UnitKey(u)));
  body["ad_units"] = std::move(list);
  return Json::Dump(body);
}

std::string QuollProtocol::EventBody(const Event& e) {
  gm::Json body = gm::Json::object();
  body["tracking_idfa"] = e.trackingIdfa;
  body["tracking_idfv"] = nullptr;
  body["app_id"] = e.appId;
  body["event_type"] = "display";
  body["placement_name"] = e.placementName;
  body["promoted_app_name"] = e.promotedAppName;
  body["promoted_app_id"] = e.promotedAppId;
  body["promoted_app_type"] = e.promotedAppType;
  body["url"] = e.url;
  body["asset"] = e.asset;
  return Json::Dump(body);
}

// Returns nothing only when the text does not parse or its top level is not an object. Flaws
// further down are tolerated: bad queues are passed over and bad items are counted in skipped.
std::optional<QuollProtocol::QueueResponse> QuollProtocol::ParseQueueResponse(std::string_view text,
                                                                              std::string* error,
                                                                              int* skipped) {
  if (skipped) *skipped = 0;
  gm::Json json;
  if (!Json::Parse(text, json, error)) return std::nullopt;
  if (!json.is_object()) {
    // The literal null is valid JSON, so it gets past the parser and is named separately here.
    if (error) *error = json.is_null() ? "null" : "the answer is not a JSON object";
    return std::nullopt;
  }
  QueueResponse out;
  out.app = Text(json, "app");
  auto units = json.find("ad_units");
  // hasAdUnits stays false here, which lets the caller tell an answer without units from one whose
  // queues are empty.
  if (units == json.end() || !units->is_object()) return out;
  out.hasAdUnits = true;
  for (const char* key : {"banner", "video", "interstitial", "rewarded"}) {
    auto queue = units->find(key);
    if (queue == units->end() || !queue->is_array()) continue;
    // Indexing creates the queue even when the array is empty: "banner": [] gives an empty banner
    // queue, while a missing key gives none.
    auto& elements = out.adUnits[key];
    for (const gm::Json& item : *queue) {
      // The app_id is required because it becomes the entry's internalId. Of three items with one
      // lacking it, two are kept and skipped becomes 1.
      if (!item.is_object() || Text(item, "app_id").empty()) {
        if (skipped) ++*skipped;
        continue;
      }
      Element e;
      e.appId = Text(item, "app_id");
      e.appStoreProductPageId = Text(item, "app_store_product_page_id");
      e.alternativeClickUrl = Text(item, "alternative_click_url");
      e.appName = Text(item, "app_name");
      e.clickUrl = Text(item, "click_url");
      e.impressionUrl = Text(item, "impression_url");
      e.appType = Text(item, "app_type");
      auto assets = item.find("assets");
      if (assets != item.end() && assets->is_object())
        for (auto it = assets->begin(); it != assets->end(); ++it)
          if (it->is_string()) e.assets[it.key()] = it->get<std::string>();
      elements.push_back(std::move(e));
    }
  }
  return out;
}

// Yields one entry per element in the server's order. An asset the element lacks becomes an empty
// string, and the entry is still produced.
std::vector<WaterfallEntry> QuollProtocol::ToEntries(AdUnit unit, const std::vector<Element>& elements,
                                                     const std::string& bannerHtmlContainer,
                                                     int bannerWidth) {
  std::vector<WaterfallEntry> out;
  out.reserve(elements.size());
  auto asset = [](const Element& e, const char* kind) {
    auto it = e.assets.find(kind);
    return it == e.assets.end() ? std::string() : it->second;
  };
  for (const Element& e : elements) {
    WaterfallEntry w;
    w.internalId = e.appId;
    w.targetPlacement = "default";
    std::string creative;
    if (unit == AdUnit::Banner) {
      w.hostAssetUrl = bannerHtmlContainer;
      // The limit is exclusive: a width of 728 takes the "ipad" asset, while 700 takes "standard".
      creative = asset(e, bannerWidth > 700 ? "ipad" : "standard");
    } else {
      // The square has no host page, so its hostAssetUrl is left unset.
      if (unit != AdUnit::EmbeddedSquare) w.hostAssetUrl = asset(e, "html");
      creative = asset(e, "video");
    }
    // The key is "video" for every unit, so a banner's creative is found under it too. The same
    // string serves as the creationId, which impression events send as their asset.
    w.contentAssetsUrl["video"] = creative;
    w.creationId = creative;
    w.impressionUrl = e.impressionUrl;
    w.clickUrl = e.clickUrl;
    w.displayName = e.appName;
    w.mediaType = e.appType;
    w.appStoreProductPageId = e.appStoreProductPageId;
    w.alternativeClickUrl = e.alternativeClickUrl;
    out.push_back(std::move(w));
  }
  return out;
}

std::string QuollProtocol::MaskIdentifier(std::string text, const std::string& idfa) {
  // An empty search string would match at every position and never let the loop end. The default
  // identifier is left readable.
  if (idfa.empty() || idfa == DefaultIdfa) return text;
  static constexpr std::string_view mask = "<advertising id>";
  // The search resumes after the inserted mask, not after the old text: a match at 10 continues at
  // 26, as the mask has 16 characters.
  for (size_t at = text.find(idfa); at != std::string::npos; at = text.find(idfa, at + mask.size()))
    text.replace(at, idfa.size(), mask);
  return text;
}

}  // namespace Halvix::CrossPromo
