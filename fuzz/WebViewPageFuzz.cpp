// The desktop web view's reading of a downloaded host page and of the display content: arbitrary bytes for
// both. Malformed input yields empty fields, never a crash; the name stays within its bound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/android/natives/WebViewPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view all(reinterpret_cast<const char*>(data), size);
  // The first byte splits the input between the page and the content.
  size_t cut = size ? data[0] * size / 256 : 0;
  std::string_view page = all.substr(0, cut), content = all.substr(cut);
  auto parsed = gm::android::WebViewPage::Parse(page, content);
  if (parsed.name.size() > gm::android::WebViewPage::kMaxName) std::abort();
  return 0;
}
