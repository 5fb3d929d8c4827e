#include "builder/epub/epub_book.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "builder/build_flags.h"
#include "builder/epub/xml_scan.h"
#include "builder/epub/zip_archive.h"
#include "builder/html5/html5_to_text.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    int high, low;
    if (text[i] == '%' && i + 2 < text.size() && (high = HexValue(text[i + 1])) >= 0 &&
        (low = HexValue(text[i + 2])) >= 0) {
      out += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

struct ManifestItem {
  std::string path;  // in the container
  std::string mediaType;
  std::string properties;  // "nav" marks an EPUB 3 book's navigation document
};

// What the package document says.
struct Package {
  std::string title;                 // raw XML text
  std::vector<std::string> authors;  // creators whose role is author (or none), raw XML text
  // The other creators, as the front matter names them ("Illustrated by X").
  std::vector<std::string> contributors;
  std::unordered_map<std::string, ManifestItem> manifest;
  std::vector<std::string> spine;  // idrefs in reading order
  std::string ncxId;               // an EPUB 2 book's table of contents, if any
};

// How the front matter introduces a creator of `role` (a MARC relator
// code): "" for an author, null for a role it leaves out.
const char* RoleLine(const std::string& role) {
  if (role.empty() || role == "aut") return "";
  static const struct {
    const char* code;
    const char* line;
  } kRoles[] = {{"ill", "Illustrated by "},
                {"trl", "Translated by "},
                {"edt", "Edited by "},
                {"aui", "Introduction by "},
                {"aft", "Afterword by "}};
  for (const auto& known : kRoles) {
    if (role == known.code) return known.line;
  }
  return nullptr;
}

Package ReadPackage(const std::string& path, std::string_view xml) {
  Package package;
  std::vector<std::string> nonLinear;
  bool inMetadata = false;
  // Creators in order, with their role: an EPUB 2 opf:role attribute, or
  // an EPUB 3 <meta refines="#id" property="role">.
  struct Creator {
    std::string name, id, role;
  };
  std::vector<Creator> creators;
  std::unordered_map<std::string, std::string> roles;  // by "#id"
  ScanXml(xml, [&](const XmlTag& tag) {
    if (tag.name == "metadata") inMetadata = !tag.isEnd && !tag.isEmpty;
    if (tag.isEnd) return;
    if (inMetadata && tag.name == "title" && package.title.empty()) {
      package.title = std::string(tag.textAfter);
    } else if (inMetadata && tag.name == "creator" && !tag.textAfter.empty()) {
      creators.push_back({std::string(tag.textAfter), tag.Attribute("id"), tag.Attribute("role")});
    } else if (inMetadata && tag.name == "meta" && tag.Attribute("property") == "role" &&
               !tag.Attribute("refines").empty()) {
      roles.emplace(tag.Attribute("refines"), DecodeXmlText(tag.textAfter));
    } else if (tag.name == "item") {
      const std::string& id = tag.Attribute("id");
      if (!id.empty() && package.manifest.count(id) == 0) {
        package.manifest[id] = {ResolveHref(path, tag.Attribute("href")), tag.Attribute("media-type"),
                                tag.Attribute("properties")};
      }
    } else if (tag.name == "spine") {
      package.ncxId = tag.Attribute("toc");
    } else if (tag.name == "itemref") {
      (tag.Attribute("linear") == "no" ? nonLinear : package.spine).push_back(tag.Attribute("idref"));
    }
  });
  package.spine.insert(package.spine.end(), nonLinear.begin(), nonLinear.end());
  for (Creator& creator : creators) {
    auto refined = roles.find("#" + creator.id);
    if (creator.role.empty() && !creator.id.empty() && refined != roles.end()) creator.role = refined->second;
    const char* line = RoleLine(creator.role);
    if (line == nullptr) continue;
    if (*line == '\0') package.authors.push_back(creator.name);
    else package.contributors.push_back(line + creator.name);
  }
  return package;
}

// The content documents META-INF/encryption.xml names (font obfuscation
// among them, which does not hide text).
std::set<std::string> EncryptedPaths(ZipArchive& zip, const std::string& root) {
  std::set<std::string> paths;
  const ZipEntry* entry = zip.Find(root + "META-INF/encryption.xml");
  std::string xml, error;
  if (entry == nullptr || !zip.Read(*entry, xml, error)) return paths;
  ScanXml(xml, [&](const XmlTag& tag) {
    if (tag.name == "CipherReference" && !tag.isEnd) {
      paths.insert(ResolveHref(root, tag.Attribute("URI")));
    }
  });
  return paths;
}

bool HasWord(const std::string& list, std::string_view word) {
  for (std::size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1)) {
    const std::size_t end = at + word.size();
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
  }
  return false;
}

// Where the book's table of contents points: documents as a whole, and
// elements inside documents (by id).
struct TocTargets {
  std::set<const ZipEntry*> documents;
  std::map<const ZipEntry*, std::map<std::string, std::string>> ids;  // id -> the entry's title
};

// Raw XML text as it reads (a table of contents entry's title): references
// decoded, each run of white space one space, none at the ends.
std::string CollapsedText(std::string_view text) {
  std::string title;
  for (char c : DecodeXmlText(text)) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
      if (!title.empty() && title.back() != ' ') title += ' ';
    } else {
      title += c;
    }
  }
  if (!title.empty() && title.back() == ' ') title.pop_back();
  return title;
}

// The targets of the book's table of contents, found as the spine's
// documents are found: the EPUB 3 navigation document's toc list, the
// EPUB 2 NCX, or both. A table of contents that cannot be read points
// nowhere.
TocTargets FindTocTargets(ZipArchive& zip, const Package& package) {
  TocTargets targets;
  auto add = [&](const std::string& base, const std::string& href, const std::string& title) {
    const ZipEntry* target = zip.Find(ResolveHref(base, href));
    if (target == nullptr) return;
    const std::size_t hash = href.find('#');
    if (hash == std::string::npos || hash + 1 == href.size()) {
      targets.documents.insert(target);
    } else {
      std::string& known = targets.ids[target][PercentDecoded(href.substr(hash + 1))];
      if (known.empty()) known = title;
    }
  };
  std::set<std::pair<const ZipEntry*, bool>> read;  // each table once, however many items name it
  std::string xml, error;
  for (const auto& manifestEntry : package.manifest) {
    const ManifestItem& item = manifestEntry.second;
    const bool isNav = HasWord(item.properties, "nav");
    const bool isNcx = manifestEntry.first == package.ncxId || item.mediaType == "application/x-dtbncx+xml";
    if (!isNav && !isNcx) continue;
    const ZipEntry* entry = zip.Find(item.path);
    if (entry == nullptr || !read.insert({entry, isNav}).second || !zip.Read(*entry, xml, error)) continue;
    // An entry's title is the text of its link (nav) or the label before
    // its content element (NCX).
    bool inToc = false, inLink = false;
    std::string href, label;
    ScanXml(xml, [&](const XmlTag& tag) {
      if (isNav && tag.name == "nav") inToc = !tag.isEnd && HasWord(tag.Attribute("type"), "toc");
      if (inLink && tag.isEnd && tag.name == "a") {
        inLink = false;
        add(item.path, href, CollapsedText(label));
      } else if (inLink) {
        label += tag.textAfter;
      }
      if (tag.isEnd) return;
      if (isNav && inToc && tag.name == "a") {
        href = tag.Attribute("href");
        label = std::string(tag.textAfter);
        inLink = !tag.isEmpty;
        if (!inLink) add(item.path, href, "");
      }
      if (!isNav && tag.name == "text") label = std::string(tag.textAfter);
      if (!isNav && tag.name == "content") add(item.path, tag.Attribute("src"), CollapsedText(label));
    });
    if (inLink) add(item.path, href, CollapsedText(label));
  }
  return targets;
}

// Whether the document marks a heading that becomes a chapter line, or an
// element with one of `ids`.
bool HasChapterHeading(std::string_view document, const std::map<std::string, std::string>* ids = nullptr) {
  bool found = false;
  ScanXml(document, [&](const XmlTag& tag) {
    const std::string_view n = tag.name;
    if (tag.isEnd) return;
    if (n.size() == 2 && (n[0] | 0x20) == 'h' && n[1] >= '1' && n[1] <= '3') found = true;
    if (ids != nullptr && !tag.Attribute("id").empty() && ids->count(tag.Attribute("id")) != 0) found = true;
  });
  return found;
}

// A document read for its text: (X)HTML, and an SVG page, whose <text>
// is text.
bool IsHtml(const std::string& mediaType) {
  return mediaType == "application/xhtml+xml" || mediaType == "text/html" ||
         mediaType == "application/x-dtbook+xml" || mediaType == "image/svg+xml" || mediaType.empty();
}

// `text` (raw XML text) as words: collapsed as CollapsedText does, ASCII
// letters in lower case.
std::string Words(std::string_view text) {
  std::string words = CollapsedText(text);
  for (char& c : words) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
  return words;
}

bool IsInline(std::string_view name) {
  static const std::set<std::string_view> kInline = {"a", "abbr",  "b",    "big",    "cite", "code", "em",
                                                     "i", "small", "span", "strong", "sub",  "sup",  "u"};
  return kInline.count(name) != 0;
}

// The words that the body of an XHTML document begins with, at least
// `enough` characters of them where it has that many (text split by an
// inline element joins; any other element ends a word). Empty for a
// document without text, such as a cover picture.
std::string FirstWords(std::string_view document, std::size_t enough) {
  std::string text;
  bool inBody = false;
  std::string_view skipped;  // a script or style element being passed over
  ScanXml(document, [&](const XmlTag& tag) {
    if (tag.name == "body") inBody = !tag.isEnd;
    if (!inBody || Words(text).size() > enough) return;
    if (!skipped.empty()) {
      if (tag.isEnd && tag.name == skipped) skipped = {};
      return;
    }
    if (!tag.isEnd && !tag.isEmpty && (tag.name == "script" || tag.name == "style")) {
      skipped = tag.name;
      return;
    }
    if (!IsInline(tag.name)) text += ' ';
    text += tag.textAfter;
  });
  return Words(text);
}

// Whether the first of `documents` that has text begins with `title` (raw
// XML text), as a pandoc book's title page does, letter case and white
// space aside. The documents read to find out are kept in `readAhead`, in
// order, so that none is read (and counted) twice; one that cannot be read
// ends the look, and begins with nothing.
bool BeginsWithTitle(ZipArchive& zip, const std::vector<const ZipEntry*>& documents, const std::string& title,
                     std::vector<std::string>& readAhead) {
  const std::string words = Words(title);
  std::string document, error;
  for (const ZipEntry* entry : documents) {
    if (!zip.Read(*entry, document, error)) return false;
    const std::string first = FirstWords(document, words.size());
    readAhead.push_back(std::move(document));
    if (first.empty()) continue;
    return first.compare(0, words.size(), words) == 0 &&
           (first.size() == words.size() || first[words.size()] == ' ');
  }
  return false;
}

void Convert(Html5Converter& converter, const std::string& document, bool chapterAtFirstLine = false,
             const std::map<std::string, std::string>* chapterIds = nullptr) {
  converter.BeginDocument();
  if (chapterAtFirstLine) converter.ChapterAtFirstLine();
  if (chapterIds != nullptr) converter.ChapterTargets(*chapterIds);
  converter.Write(reinterpret_cast<const unsigned char*>(document.data()), document.size());
  converter.EndDocument();
}

constexpr const char* kPicturesOnly = "the book has no text: its pages are pictures";

int Fail(std::string& reason, std::string why) {
  reason = std::move(why);
  return 1;
}

}  // namespace

std::string ResolveHref(const std::string& base, const std::string& href) {
  std::string target = href.substr(0, href.find('#'));
  std::size_t colon = target.find(':'), slash = target.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash)) return "";
  target = PercentDecoded(target);
  std::string joined;
  if (!target.empty() && target[0] == '/') {
    joined = target.substr(1);
  } else {
    std::size_t folderEnd = base.rfind('/');
    joined = (folderEnd == std::string::npos ? "" : base.substr(0, folderEnd + 1)) + target;
  }
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= joined.size()) {
    std::size_t end = joined.find('/', start);
    if (end == std::string::npos) end = joined.size();
    std::string part = joined.substr(start, end - start);
    if (part == "..") {
      if (parts.empty()) return "";
      parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    start = end + 1;
  }
  std::string path;
  for (const std::string& part : parts) path += (path.empty() ? "" : "/") + part;
  return path;
}

int EpubToText(std::FILE* book, std::FILE* output, std::string& reason, EpubText* text, long long outputLimit,
               const BookCharset* charset, int flags) {
  if (book == nullptr || output == nullptr) return -1;
  ZipArchive zip;
  std::string error;
  if (!zip.Open(book, error)) return Fail(reason, error);

  // A book zipped with the folder it was in has its container one level
  // down; its paths count from that folder.
  std::string root;
  const ZipEntry* container = zip.Find("META-INF/container.xml");
  for (std::size_t i = 0; container == nullptr && i < zip.entries().size(); ++i) {
    const std::string& name = zip.entries()[i].name;
    const std::size_t slash = name.find('/');
    if (slash != std::string::npos && slash > 0 &&
        name.compare(slash, std::string::npos, "/META-INF/container.xml") == 0) {
      root = name.substr(0, slash + 1);
      container = &zip.entries()[i];
    }
  }
  if (container == nullptr) return Fail(reason, "not an EPUB: it has no META-INF/container.xml");
  std::string xml;
  if (!zip.Read(*container, xml, error)) return Fail(reason, error);
  std::string packagePath;
  ScanXml(xml, [&](const XmlTag& tag) {
    if (tag.name == "rootfile" && !tag.isEnd && packagePath.empty()) {
      const std::string& type = tag.Attribute("media-type");
      if (type.empty() || type == "application/oebps-package+xml") {
        packagePath = ResolveHref(root, tag.Attribute("full-path"));
      }
    }
  });
  if (packagePath.empty()) {
    return Fail(reason, "META-INF/container.xml names no package document");
  }
  const ZipEntry* packageEntry = zip.Find(packagePath);
  if (packageEntry == nullptr) {
    return Fail(reason, "the package document " + packagePath + " is missing");
  }
  if (!zip.Read(*packageEntry, xml, error)) return Fail(reason, error);
  Package package = ReadPackage(packagePath, xml);
  xml = std::string();

  // Every spine document is checked before any text is written. One the
  // spine names again is read once: a small book could otherwise list a
  // large document a million times.
  std::set<std::string> encrypted = EncryptedPaths(zip, root);
  std::vector<const ZipEntry*> documents;
  std::set<const ZipEntry*> listed;
  for (const std::string& idref : package.spine) {
    auto item = package.manifest.find(idref);
    if (item == package.manifest.end()) {
      return Fail(reason, "the spine item \"" + idref + "\" is not in the manifest of " + packagePath);
    }
    if (item->second.path.empty()) {
      return Fail(reason, "the spine item \"" + idref +
                              "\" names no file of the book (its href is "
                              "empty, a web address or above the book's root)");
    }
    if (!IsHtml(item->second.mediaType)) continue;  // a picture: no text
    const ZipEntry* entry = zip.Find(item->second.path);
    if (entry == nullptr) {
      return Fail(reason, "the spine document " + item->second.path + " is missing");
    }
    if (!listed.insert(entry).second) continue;
    if (entry->encrypted || encrypted.count(entry->name) != 0) {
      return Fail(reason, "the content document " + entry->name + " is encrypted (DRM)");
    }
    documents.push_back(entry);
  }
  if (documents.empty()) return Fail(reason, kPicturesOnly);
  // A book whose documents alone pass the bound on inflated bytes is
  // refused before any of them is converted.
  std::uint64_t inflated = zip.inflatedBytes();
  for (const ZipEntry* entry : documents) {
    if (!CountInflated(inflated, *entry)) {
      return Fail(reason, "too large: its spine documents inflate to more than " +
                              std::to_string(kBookInflatedLimit >> 20) + " MiB in all");
    }
  }

  // The title and author from the metadata, unless the book's own first
  // page already shows them.
  Html5Converter converter(output, charset);
  if ((flags & RubyReadings) != 0) converter.ShowRubyReadings();
  std::vector<std::string> readAhead;
  if (package.title.empty() || !BeginsWithTitle(zip, documents, package.title, readAhead)) {
    std::string front;
    if (!package.title.empty()) front += "<p>" + package.title + "</p>";
    for (std::size_t i = 0; i < package.authors.size(); ++i) {
      front += (i == 0 ? "<p>" : ", ") + package.authors[i];
    }
    if (!package.authors.empty()) front += "</p>";
    for (const std::string& contributor : package.contributors) front += "<p>" + contributor + "</p>";
    if (!front.empty()) Convert(converter, front);
  }

  // A chapter for each document the table of contents points at, also
  // where the book's writer styled its headings as plain paragraphs
  // (LibreOffice does): such a document's first line becomes the chapter.
  // Every entry of the table of contents is a chapter, whatever element it
  // points at; a document it points at as a whole (or at ids it does not
  // hold) starts with one.
  const TocTargets tocTargets = FindTocTargets(zip, package);
  const long long frontMatter = converter.textCharacters();
  std::string document;
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const ZipEntry* entry = documents[i];
    if (outputLimit >= 0) {
      converter.Flush();
      if (std::ftell(output) > outputLimit) break;
    }
    if (i < readAhead.size()) {
      document = std::move(readAhead[i]);
    } else if (!zip.Read(*entry, document, error)) {
      return Fail(reason, error);
    }
    auto ids = tocTargets.ids.find(entry);
    const std::map<std::string, std::string>* chapterIds = ids != tocTargets.ids.end() ? &ids->second : nullptr;
    const bool named = tocTargets.documents.count(entry) != 0 || chapterIds != nullptr;
    Convert(converter, document, named && !HasChapterHeading(document, chapterIds), chapterIds);
  }
  // Pages that are pictures alone (a comic, a scanned book) give no text to
  // read, whatever alt text they carry.
  if (converter.textCharacters() == frontMatter) return Fail(reason, kPicturesOnly);
  converter.Finish();
  if (text != nullptr) {
    *text = {converter.chapters(), converter.charactersWithoutGlyph(), zip.inflatedBytes(), converter.tally()};
  }
  return 0;
}
