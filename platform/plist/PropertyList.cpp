#include "platform/plist/PropertyList.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace gm {

namespace {
struct PlistDeleter {
  void operator()(plist_t p) const { plist_free(p); }
};

// libplist asserts (aborting the process) when a string or key it hands out as a C string holds a NUL,
// which a damaged file can carry in both the XML and the binary form. Strings are read with their length
// here, and keys are checked before libplist is asked for them.
bool HasNul(const char* bytes, uint64_t length) {
  return bytes && length > 0 && std::memchr(bytes, '\0', static_cast<size_t>(length)) != nullptr;
}

// libplist has no length-aware reader for keys; its XML writer copies a key with its full length, so a NUL
// in the key shows up in the written text.
bool KeyHasNul(plist_t keyNode) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(keyNode, &xml, &length);
  bool nul = !xml || HasNul(xml, length);
  plist_to_xml_free(xml);
  return nul;
}

// The value as text; nullopt for the kinds left out. `nul` is set for a string holding a NUL.
std::optional<std::string> Text(plist_t node, bool& nul) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* s = plist_get_string_ptr(node, &length);
      nul = HasNul(s, length);
      if (nul || !s) return std::string();
      return std::string(s, static_cast<size_t>(length));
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
  std::unique_ptr<void, decltype(&free)> iter(it, &free);
  for (;;) {
    plist_t value = nullptr;
    plist_dict_next_item(raw, it, nullptr, &value);
    if (!value) break;
    plist_t keyNode = plist_dict_item_get_key(value);
    if (!keyNode || KeyHasNul(keyNode)) {
      error = "a key of the property list holds a NUL character";
      return std::nullopt;
    }
    char* key = nullptr;
    plist_get_key_val(keyNode, &key);
    std::string k = key ? key : "";
    free(key);
    bool nul = false;
    std::optional<std::string> text = Text(value, nul);
    if (nul) {
      // The key names the entry; the value may be a secret and is never shown.
      error = "the property list's value of '" + k + "' holds a NUL character";
      return std::nullopt;
    }
    if (text) out[k] = std::move(*text);
  }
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
