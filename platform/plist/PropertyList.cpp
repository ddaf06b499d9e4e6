#include "platform/plist/PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

namespace gm {

namespace {
struct PlistDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};

std::optional<std::string> Text(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* s = nullptr;
      plist_get_string_val(node, &s);
      std::string out = s ? s : "";
      free(s);
      return out;
    }
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      return std::string(b ? "true" : "false");
    }
    case PLIST_UINT: {
      uint64_t v = 0;
      plist_get_uint_val(node, &v);
      return std::to_string(v);
    }
    case PLIST_REAL: {
      double v = 0;
      plist_get_real_val(node, &v);
      char buf[64];
      std::snprintf(buf, sizeof buf, "%.17g", v);
      return std::string(buf);
    }
    default:
      return std::nullopt;
  }
}
}  // namespace

std::optional<PropertyList::Dictionary> PropertyList::Parse(std::string_view bytes, std::string& error) {
  if (bytes.empty()) {
    error = "empty property list";
    return std::nullopt;
  }
  if (bytes.size() > kMaxBytes) {
    error = "property list too large";
    return std::nullopt;
  }
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  std::unique_ptr<void, PlistDeleter> root(raw);
  if (!root) {
    error = "not a property list";
    return std::nullopt;
  }
  if (plist_get_node_type(raw) != PLIST_DICT) {
    error = "the property list's root is not a dictionary";
    return std::nullopt;
  }
  Dictionary out;
  plist_dict_iter it = nullptr;
  plist_dict_new_iter(raw, &it);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(raw, it, &key, &value);
    if (!key) break;
    std::string k = key;
    free(key);
    if (auto t = Text(value)) out[k] = *t;
  }
  free(it);
  return out;
}

std::optional<PropertyList::Dictionary> PropertyList::Load(const std::filesystem::path& file,
                                                           std::string& error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read '" + file.string() + "'";
    return std::nullopt;
  }
  std::string bytes;
  char buf[8192];
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    bytes.append(buf, static_cast<size_t>(in.gcount()));
    if (bytes.size() > kMaxBytes) break;
  }
  return Parse(bytes, error);
}

}  // namespace gm
