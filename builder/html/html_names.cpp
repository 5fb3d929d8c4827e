/*
 * Looks up what a tag's text or a reference's name comes out as, by scanning small constant tables
 * from the front; 0 means there is no match. MapTag folds the case of its input, while
 * DecodeEntity compares exactly and sends names that begin with '#' to DecodeNumber. Nothing is
 * kept between calls.
 */
#include "builder/html/html_names.h"

#include <cstring>
#include <iterator>

namespace {

struct NamedByte {
  const char* name;
  unsigned char value;
};

// Names must be in capitals here, because the comparison folds only the text it is given.
constexpr NamedByte kTagNames[] = {
    {"BR", '\n'}, {"P", '\n'}, {"B", '*'}, {"STRONG", '*'}, {"I", '/'}, {"EM", '/'}, {"U", '_'},
};

constexpr NamedByte kBasicEntities[] = {
    {"nbsp", ' '}, {"amp", '&'}, {"quot", '"'}, {"lt", '<'}, {"gt", '>'},
};

// The HTML 4.01 entity names of ISO 8859-1 in code point order: entry k is
// the character 161 + k. (160, "nbsp", is one of the basic names above.)
constexpr const char* kLatin1Entities[] = {
    "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",   "laquo",
    "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",  "para",
    "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute",
    "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",
    "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",
    "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute",
    "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash",
    "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};
// The count ties the last name to 255, as 161 + 94 = 255; a name left out would shift those after
// it.
static_assert(std::size(kLatin1Entities) == 95);

// Only a..z fold; no locale is involved, so bytes above 127 match only
// themselves.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

bool EqualsIgnoringAsciiCase(const char* text, const char* upperName) {
  for (; *text != '\0' && *upperName != '\0'; ++text, ++upperName) {
    if (UpperAscii(*text) != *upperName) return false;
  }
  // Equal only if both ended together: "b" does not match "BR", nor does "p class=x" match "P".
  return *text == *upperName;
}

// "#" followed by decimal digits; anything after the digits is ignored.
unsigned char DecodeNumber(const char* digits) {
  int value = 0;
  bool any = false;
  for (; *digits >= '0' && *digits <= '9'; ++digits) {
    any = true;
    value = value * 10 + (*digits - '0');
    if (value > 255) return 0;  // too big, however many digits follow
  }
  // Control codes below 32 and a bare '#' come out as 0.
  return any && value >= 32 ? static_cast<unsigned char>(value) : 0;
}

}  // namespace

unsigned char MapTag(const char* text) {
  if (*text == '/') ++text;
  for (const NamedByte& tag : kTagNames) {
    if (EqualsIgnoringAsciiCase(text, tag.name)) return tag.value;
  }
  return 0;
}

unsigned char DecodeEntity(const char* name) {
  if (*name == '#') return DecodeNumber(name + 1);
  for (const NamedByte& entity : kBasicEntities) {
    if (std::strcmp(name, entity.name) == 0) return entity.value;
  }
  // "Eacute" at k = 40 gives 201 and "eacute" at k = 72 gives 233, which is why case counts.
  for (int k = 0; k < static_cast<int>(std::size(kLatin1Entities)); ++k) {
    if (std::strcmp(name, kLatin1Entities[k]) == 0) return static_cast<unsigned char>(161 + k);
  }
  return 0;
}
