/*
 * Converts between UTF-8 and code points and looks up character properties in ICU. No state is
 * shared: the caller holds the offset and the output string, and a loop over text calls DecodeUtf8
 * until the offset reaches the end. Bad input is reported with false when decoding but replaced
 * with U+FFFD when encoding.
 */
#include "platform/text/Unicode.h"

#include <unicode/uchar.h>

namespace gm {

bool Unicode::DecodeUtf8(std::string_view text, size_t& offset, char32_t& codePoint) {
  if (offset >= text.size()) return false;
  auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(offset);
  int extra;
  char32_t cp;
  char32_t minimum;
  if (lead < 0x80) {
    codePoint = lead;
    ++offset;
    return true;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, cp = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, cp = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, cp = lead & 0x07, minimum = 0x10000;
  } else {
    return false;  // continuation byte, overlong two-byte lead, or beyond U+10FFFF
  }
  if (offset + extra >= text.size() + 1) return false;
  for (int i = 1; i <= extra; ++i) {
    unsigned char b = byte(offset + i);
    if ((b & 0xC0) != 0x80) return false;
    // Each continuation byte adds six bits: E2 82 AC starts as 0x2, becomes 0x82, then 0x20AC, the
    // euro sign.
    cp = (cp << 6) | (b & 0x3F);
  }
  // The minimum catches overlong forms that the lead byte lets through: E0 80 80 decodes to 0,
  // below 0x800. ED A0 80 gives the surrogate 0xD800 and F4 90 80 80 gives 0x110000, both refused
  // here.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  // Nothing is written until the checks pass, so after false a caller must step past the bad byte
  // itself or it will stay at the same offset.
  codePoint = cp;
  offset += static_cast<size_t>(extra) + 1;
  return true;
}

void Unicode::AppendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool Unicode::IsWhiteSpace(char32_t cp) {
  return u_isUWhiteSpace(static_cast<UChar32>(cp));
}

bool Unicode::IsStrongRightToLeft(char32_t cp) {
  UCharDirection d = u_charDirection(static_cast<UChar32>(cp));
  return d == U_RIGHT_TO_LEFT || d == U_RIGHT_TO_LEFT_ARABIC;
}

bool Unicode::IsAssigned(char32_t cp) {
  return u_charType(static_cast<UChar32>(cp)) != U_UNASSIGNED;
}

std::pair<int, int> Unicode::Age(char32_t cp) {
  UVersionInfo version;
  u_charAge(static_cast<UChar32>(cp), version);
  return {version[0], version[1]};
}

}  // namespace gm
