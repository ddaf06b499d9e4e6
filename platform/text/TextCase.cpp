/*
 * Changes the case of UTF-8 text with ICU: the culture is resolved to a locale, then Convert
 * decodes to UTF-16, applies the change in place and encodes the result.
 */
#include "platform/text/TextCase.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <string>

namespace gm {

namespace {

// An absent culture means the process default, while an empty one means the root locale, whose
// rules belong to no language.
icu::Locale LocaleOf(std::optional<std::string_view> culture) {
  if (!culture) return icu::Locale::getDefault();
  if (culture->empty()) return icu::Locale::getRoot();
  std::string name(*culture);
  UErrorCode status = U_ZERO_ERROR;
  // An underscore marks an ICU name such as tr_TR; tr-TR is parsed as a language tag.
  icu::Locale locale = name.find('_') == std::string::npos ? icu::Locale::forLanguageTag(name, status)
                                                           : icu::Locale(name.c_str());
  if (U_FAILURE(status) || locale.isBogus()) return icu::Locale::getRoot();
  return locale;
}

// The result can be longer than the input: upper-casing ß gives SS.
template <class F>
std::string Convert(std::string_view text, F convert) {
  icu::UnicodeString s =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  convert(s);
  std::string out;
  s.toUTF8String(out);
  return out;
}

}  // namespace

std::string TextCase::ToUpper(std::string_view text, std::optional<std::string_view> culture) {
  icu::Locale locale = LocaleOf(culture);
  return Convert(text, [&](icu::UnicodeString& s) { s.toUpper(locale); });
}

std::string TextCase::ToLower(std::string_view text, std::optional<std::string_view> culture) {
  icu::Locale locale = LocaleOf(culture);
  return Convert(text, [&](icu::UnicodeString& s) { s.toLower(locale); });
}

std::string TextCase::ToTitle(std::string_view text, std::optional<std::string_view> culture) {
  icu::Locale locale = LocaleOf(culture);
  // Lower first so letters after the first of a word follow the culture's lower-case rules too (toTitle
  // already does; this keeps the two steps explicit for cultures with special lower-casing).
  return Convert(text, [&](icu::UnicodeString& s) {
    s.toLower(locale);
    // With a null iterator ICU finds the word starts with its own for this locale.
    s.toTitle(nullptr, locale);
  });
}

std::string TextCase::CurrentCulture() {
  return icu::Locale::getDefault().getName();
}

}  // namespace gm
