/*
 * Changes the letter case of UTF-8 text and detects right-to-left characters in it. ToCase picks
 * the conversion; sentence case is assembled here from trimmed, split text, while the other
 * conversions go to gm::TextCase. The right-to-left checks decode code points and look them up in
 * a range table. Malformed bytes make those checks log a dump and answer false, whereas trimming
 * and sentence case step over them byte by byte.
 */
#include "kit/halvix/core/TextUtility.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "kit/halvix/core/ArgumentOutOfRangeException.h"
#include "kit/halvix/core/Log.h"
#include "platform/text/TextCase.h"
#include "platform/text/Unicode.h"

namespace Halvix::Utility {

namespace {

struct Range {
  char32_t first, last;
};

// The binary search in IsRightToLeftCodePoint needs these ranges in ascending order and without
// overlap.
constexpr Range kRightToLeft[] = {
#include "kit/halvix/core/RightToLeftTable.inc"
};

// The bytes of [begin, end) that are not White_Space at either end.
std::string_view TrimWhiteSpace(std::string_view text) {
  size_t start = 0;
  char32_t cp;
  for (size_t at = 0; at < text.size();) {
    size_t next = at;
    if (!gm::Unicode::DecodeUtf8(text, next, cp) || !gm::Unicode::IsWhiteSpace(cp)) break;
    start = at = next;
  }
  // end moves only past code points that are not white space, so inner spaces stay and trailing
  // ones fall off. Text that is all white space leaves end at start and gives an empty view.
  size_t end = start;
  for (size_t at = start; at < text.size();) {
    size_t next = at;
    bool ok = gm::Unicode::DecodeUtf8(text, next, cp);
    // A malformed byte counts as text to keep, and stepping one byte ensures that the scan
    // advances.
    if (!ok) next = at + 1;
    if (!ok || !gm::Unicode::IsWhiteSpace(cp)) end = next;
    at = next;
  }
  return text.substr(start, end - start);
}

void ReportBrokenText(std::string_view text, size_t position) {
  std::string dump;
  for (size_t i = 0; i < text.size(); ++i) {
    char hex[4];
    // The cast keeps bytes from 0x80 up from being sign-extended where char is signed; 0xE2 prints
    // as "E2", which with the terminator fits the buffer.
    std::snprintf(hex, sizeof hex, "%02X", static_cast<unsigned char>(text[i]));
    if (i) dump += ' ';
    dump += hex;
  }
  std::string message = "Exception in Right-To-Left text validation.\nOriginal string:\n";
  message += text;
  message += "\nHex string dump:\n" + dump + "\nInner exception:\n";
  message += "No well-formed UTF-8 code point starts at byte " + std::to_string(position) + ".";
  Log::Error(message);
}

}  // namespace

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format, Culture culture) {
  switch (format) {
    case TextCaseFormat::Raw:
      return std::string(item);
    case TextCaseFormat::UpperCase:
      return gm::TextCase::ToUpper(item, culture);
    case TextCaseFormat::LowerCase:
      return gm::TextCase::ToLower(item, culture);
    case TextCaseFormat::SentenceCase:
      return ToSentenceCase(item, U'.', culture);
    case TextCaseFormat::TitleCase:
      return ToTitleCase(item, culture);
  }
  // Reached when format holds a number outside the enumerators, which a cast from an integer can
  // produce.
  throw ArgumentOutOfRangeException("format", "Unsupported TextCaseFormat");
}

// White space around the whole text is dropped. With '.' as delimiter, "hELLO. wORLD." splits into
// "hELLO", " wORLD" and an empty piece that is removed, and comes out as "Hello. World.".
std::string TextUtility::ToSentenceCase(std::string_view item, char32_t delimiter, Culture culture) {
  if (item.empty()) return {};
  std::string_view text = TrimWhiteSpace(item);
  if (text.empty()) return {};
  std::string mark;
  gm::Unicode::AppendUtf8(mark, delimiter);
  bool endsWithDelimiter = text.ends_with(mark);

  std::vector<std::string_view> pieces;
  for (size_t start = 0;;) {
    size_t at = text.find(mark, start);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      break;
    }
    pieces.push_back(text.substr(start, at - start));
    start = at + mark.size();
  }
  if (endsWithDelimiter) pieces.pop_back();  // the empty piece after the final delimiter

  std::string out;
  for (size_t i = 0; i < pieces.size(); ++i) {
    std::string_view piece = pieces[i];
    // Looks for the first code point that is not white space, raises it and lowers the rest of the
    // piece. A piece of white space alone adds nothing, so "a. .b" becomes "A..B".
    for (size_t at = 0; at < piece.size();) {
      size_t next = at;
      char32_t cp;
      if (!gm::Unicode::DecodeUtf8(piece, next, cp)) next = at + 1, cp = 0xFFFD;
      if (!gm::Unicode::IsWhiteSpace(cp)) {
        out += piece.substr(0, at);
        out += gm::TextCase::ToUpper(piece.substr(at, next - at), culture);
        out += gm::TextCase::ToLower(piece.substr(next), culture);
        break;
      }
      at = next;
    }
    if (i + 1 < pieces.size() || endsWithDelimiter) out += mark;
  }
  return out;
}

std::string TextUtility::ToTitleCase(std::string_view item, Culture culture) {
  return gm::TextCase::ToTitle(item, culture);
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool,
                                                                TextCaseFormat caseFormat, Culture culture) {
  return ToCase(text, caseFormat, culture);
}

bool TextUtility::IsRightToLeftCodePoint(char32_t cp) {
  // Settles code points outside these bounds, ASCII among them, without a search.
  if (cp < 0x05BE || cp > 0x10FFF) return false;
  // Finds the first range that starts after cp, so only the one before it can hold cp. With ranges
  // 10-20 and 30-40, 25 lands on the second, steps back to the first and fails because 25 is above
  // 20.
  auto it = std::upper_bound(std::begin(kRightToLeft), std::end(kRightToLeft), cp,
                             [](char32_t value, const Range& r) { return value < r.first; });
  return it != std::begin(kRightToLeft) && cp <= std::prev(it)->last;
}

// positionInText is a byte offset and must point at the start of a code point; an offset inside
// one is reported as broken text.
bool TextUtility::IsCharacterRAndAlCat(std::string_view text, size_t positionInText) {
  size_t next = positionInText;
  char32_t cp;
  if (!gm::Unicode::DecodeUtf8(text, next, cp)) {
    ReportBrokenText(text, positionInText);
    return false;
  }
  return IsRightToLeftCodePoint(cp);
}

// Stops at the first right-to-left code point, so malformed bytes after it go unreported, while
// malformed bytes before it end the scan with false.
bool TextUtility::IsAnyCharacterRightToLeft(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    size_t next = at;
    char32_t cp;
    if (!gm::Unicode::DecodeUtf8(text, next, cp)) {
      ReportBrokenText(text, at);
      return false;
    }
    if (IsRightToLeftCodePoint(cp)) return true;
    at = next;
  }
  return false;
}

}  // namespace Halvix::Utility
