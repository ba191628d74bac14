/*
 * Writes characters as UTF-8 or as hex escapes, classifies them by binary search in constant
 * sorted tables, and brings text to NFC. Normalisation runs in a fixed order: each character is
 * fully decomposed, runs of combining marks are sorted by class, and the result is recomposed in
 * place. Sorting must come before composing, because the composer decides whether a mark is
 * blocked by looking only at the last character it kept.
 */
#include "source/unicode.h"

#include <algorithm>
#include <vector>

#include "source/unicode_tables.h"

namespace tether::unicode {
namespace {

// Needs ranges sorted by `lo` and not overlapping: the range just before the first one starting
// after `c` is then the sole candidate. Both ends are inclusive.
bool in_ranges(Table<CodeRange> table, char32_t c) {
  const CodeRange* end = table.data + table.size;
  const CodeRange* it = std::upper_bound(table.data, end, c, [](char32_t v, const CodeRange& r) { return v < r.lo; });
  return it != table.data && (it - 1)->hi >= c;
}

uint8_t combining_class(char32_t c) {
  if (c < 0x300) return 0;
  Table<ClassRange> table = kTables.combining_class;
  const ClassRange* end = table.data + table.size;
  const ClassRange* it = std::upper_bound(table.data, end, c, [](char32_t v, const ClassRange& r) { return v < r.lo; });
  return it != table.data && (it - 1)->hi >= c ? (it - 1)->combining_class : 0;
}

// 11172 is 19 leads * 21 vowels * 28 trails. `kTrailBase` lies one below the first trailing
// consonant, so trail index 0 means no trail.
constexpr char32_t kHangulBase = 0xAC00, kLeadBase = 0x1100, kVowelBase = 0x1161, kTrailBase = 0x11A7;
constexpr char32_t kVowelCount = 21, kTrailCount = 28, kSyllableCount = 11172;

void decompose(char32_t c, std::vector<char32_t>& out) {
  if (c >= kHangulBase && c < kHangulBase + kSyllableCount) {
    // For U+D55C the index is 10588: lead 10588 / 588 = 18, vowel 4 / 28 = 0, trail 10588 % 28 =
    // 4, giving U+1112 U+1161 U+11AB.
    char32_t index = c - kHangulBase;
    out.push_back(kLeadBase + index / (kVowelCount * kTrailCount));
    out.push_back(kVowelBase + index % (kVowelCount * kTrailCount) / kTrailCount);
    if (index % kTrailCount != 0) out.push_back(kTrailBase + index % kTrailCount);
    return;
  }
  Table<Decomposition> table = kTables.decomposition;
  const Decomposition* end = table.data + table.size;
  const Decomposition* it =
      std::lower_bound(table.data, end, c, [](const Decomposition& d, char32_t v) { return d.code < v; });
  if (it == end || it->code != c) {
    out.push_back(c);
    return;
  }
  // Pool entries are already full decompositions, so they are not looked up again.
  out.insert(out.end(), kTables.decomposition_pool + it->offset, kTables.decomposition_pool + it->offset + it->size);
}

char32_t compose_pair(char32_t first, char32_t second) {
  if (first >= kLeadBase && first < kLeadBase + 19 && second >= kVowelBase && second < kVowelBase + kVowelCount) {
    return kHangulBase + ((first - kLeadBase) * kVowelCount + (second - kVowelBase)) * kTrailCount;
  }
  // Only a syllable without a trail can take one, hence the remainder test; the strict `>`
  // excludes trail index 0.
  if (first >= kHangulBase && first < kHangulBase + kSyllableCount && (first - kHangulBase) % kTrailCount == 0 &&
      second > kTrailBase && second < kTrailBase + kTrailCount) {
    return first + (second - kTrailBase);
  }
  Table<Composition> table = kTables.composition;
  const Composition* end = table.data + table.size;
  // The table must be sorted by `first`, then `second`.
  const Composition* it = std::lower_bound(table.data, end, std::pair{first, second},
                                           [](const Composition& c, std::pair<char32_t, char32_t> v) {
                                             return c.first != v.first ? c.first < v.first : c.second < v.second;
                                           });
  return it != end && it->first == first && it->second == second ? it->composite : utf8::kInvalid;
}

void canonical_order(std::vector<char32_t>& chars) {
  auto by_class = [](char32_t a, char32_t b) { return combining_class(a) < combining_class(b); };
  for (size_t i = 0; i < chars.size();) {
    if (combining_class(chars[i]) == 0) {
      ++i;
      continue;
    }
    size_t run_end = i;
    while (run_end < chars.size() && combining_class(chars[run_end]) != 0) ++run_end;
    // Stability matters: marks of equal class must keep their order, since swapping them would
    // change the text's meaning.
    std::stable_sort(chars.begin() + static_cast<std::ptrdiff_t>(i),
                     chars.begin() + static_cast<std::ptrdiff_t>(run_end), by_class);
    i = run_end;
  }
}

// `kept` is the write position and never passes `i`, so compaction needs no second buffer. For `a`
// U+0323 U+0302, the first mark gives U+1EA1 and the second U+1EAD, leaving one character.
void compose(std::vector<char32_t>& chars) {
  if (chars.empty()) return;
  size_t kept = 1;
  bool have_starter = combining_class(chars[0]) == 0;
  size_t starter = 0;
  int last_class = 0;
  for (size_t i = 1; i < chars.size(); ++i) {
    char32_t c = chars[i];
    int cls = combining_class(c);
    bool adjacent = kept == starter + 1;
    // A character can reach the starter if nothing kept lies between them, or if the last kept
    // mark has a lower class.
    if (have_starter && (adjacent || (last_class != 0 && last_class < cls))) {
      char32_t composite = compose_pair(chars[starter], c);
      if (composite != utf8::kInvalid) {
        chars[starter] = composite;
        // `last_class` stays unchanged, because a merged mark no longer stands in the way of later
        // ones.
        continue;
      }
    }
    if (cls == 0) {
      have_starter = true;
      starter = kept;
    }
    last_class = cls;
    chars[kept++] = c;
  }
  chars.resize(kept);
}

}  // namespace

void append_utf8(std::string& out, char32_t c) {
  auto put = [&](char32_t v) { out.push_back(static_cast<char>(v)); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+20AC becomes E2 82 AC.
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
}

void append_unicode_escape(std::string& out, char32_t c) {
  static constexpr char kDigits[] = "0123456789abcdef";
  out += "\\u{";
  // Starts at the sixth hex digit and stops at shift 0 at the latest, so zero still prints one
  // digit; U+200B gives `200b`.
  int shift = 20;
  while (shift > 0 && ((c >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(kDigits[(c >> shift) & 0xF]);
  out.push_back('}');
}

// `_` is not a start character here, though `is_xid_continue` accepts it.
bool is_xid_start(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return in_ranges(kTables.xid_start, c);
}

bool is_xid_continue(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  return in_ranges(kTables.xid_continue, c);
}

bool escapes_as_unicode(char32_t c) { return in_ranges(kTables.escaped, c); }

// Takes whole blocks, so plain arrows and geometric shapes count too.
bool is_emoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
         (c >= 0x2300 && c <= 0x23FF) || (c >= 0x2190 && c <= 0x21FF) || (c >= 0x25A0 && c <= 0x25FF) || c == 0xA9 ||
         c == 0xAE || c == 0x203C || c == 0x2049 || c == 0x2122 || c == 0x2139 || c == 0x3030 || c == 0x303D ||
         c == 0x3297 || c == 0x3299;
}

bool to_nfc(std::string_view text, std::string& out) {
  std::vector<char32_t> chars;
  bool ascii = true;
  for (size_t pos = 0, length = 0; pos < text.size(); pos += length) {
    char32_t c = utf8::decode(text, pos, length);
    if (c >= 0x80) ascii = false;
    decompose(c, chars);
  }
  // ASCII text is always in NFC.
  if (ascii) return false;
  canonical_order(chars);
  compose(chars);
  std::string result;
  for (char32_t c : chars) append_utf8(result, c);
  // On false, `out` is left untouched.
  if (result == text) return false;
  out = std::move(result);
  return true;
}

}  // namespace tether::unicode
