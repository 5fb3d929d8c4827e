/*
 * Builds small ZIP and EPUB files in memory, feeds them to the archive reader and the book
 * converter, and compares the text, or the error, that comes back. The archive tests call Open and
 * then Read on the listed entries directly, while the book tests go through ConvertEpub, which
 * runs one whole conversion over temporary streams. Most books start from EpubFiles and are then
 * edited as strings, mainly in OEBPS/content.opf, before MakeZip packs them. Such edits rely on
 * the exact markup and file names that EpubFiles writes. In expected text a line beginning with
 * "~" marks a chapter start, and a blank line parts the blocks.
 */
#include "builder/epub/epub_book.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "builder/epub/zip_archive.h"
#include "builder/tests/console_text.h"
#include "builder/tests/stage_runner.h"
#include "builder/tests/zip_writer.h"

namespace {

// Outcome of one conversion. The tests expect status 0 with the book in text, or status 1 with the
// message in reason and nothing in text.
struct Converted {
  int status;
  std::string text, reason;
  unsigned long long inflated;  // bytes read from the archive
};

// Runs EpubToText from one stream to another and gathers what it left behind. The output is read
// back whatever the status is, which lets a test check that a refused book wrote nothing.
Converted ConvertEpub(const std::string& epub) {
  std::FILE* in = StreamOf(epub);
  std::FILE* out = std::tmpfile();
  Converted result;
  EpubText counts;
  result.status = EpubToText(in, out, result.reason, &counts);
  result.inflated = counts.inflatedBytes;
  // Has to come before the fclose calls: a file from tmpfile is deleted as soon as it is closed.
  result.text = ContentOf(out);
  std::fclose(in);
  std::fclose(out);
  return result;
}

// Also as ZIP64 writers (Python's among them) write ordinary archives.
TEST(ZipArchiveTest, ReadsStoredDeflatedAndDescribedEntries) {
  for (bool zip64 : {false, true}) {
    SCOPED_TRACE(zip64 ? "ZIP64" : "ZIP");
    const std::string big(100000, 'x');
    // One entry for each way of storing data: plain, deflated, deflated with its sizes written
    // after the data, and deflated from nothing. The 100000 equal characters shrink greatly, so
    // b.txt has clearly different compressed and uncompressed sizes.
    const std::string zip = MakeZip({{"a.txt", "stored", false},
                                     {"dir/b.txt", big, true},
                                     {"c.txt", "described after its data", true, true},
                                     {"empty", "", true}},
                                    zip64);
    std::FILE* file = StreamOf(zip);
    ZipArchive archive;
    std::string error, data;
    ASSERT_TRUE(archive.Open(file, error)) << error;
    // An ASSERT, as the loop below indexes four entries and must not run past a shorter list.
    ASSERT_EQ(archive.entries().size(), 4u);
    // The null pointer stands for the long text of b.txt, which the loop compares with big
    // instead.
    const char* const expected[] = {"stored", nullptr, "described after its data", ""};
    for (int i = 0; i < 4; ++i) {
      const ZipEntry& entry = archive.entries()[i];
      ASSERT_TRUE(archive.Read(entry, data, error)) << entry.name << ": " << error;
      EXPECT_EQ(data, expected[i] != nullptr ? std::string(expected[i]) : big) << entry.name;
      // Also holds for c.txt, whose sizes follow its data: the listed size has to be the real one,
      // not a zero from the local header.
      EXPECT_EQ(entry.uncompressedSize, data.size());
    }
    // The listed data offset is where the entry's own bytes lie (what a
    // front end that inflates ahead reads).
    const ZipEntry& stored = archive.entries()[0];
    EXPECT_EQ(zip.substr(stored.dataOffset, stored.compressedSize), "stored");
    // Method 8 is deflate in the ZIP format.
    EXPECT_EQ(archive.entries()[1].method, 8);
    // Lookup ignores letter case and returns the address of the element in entries(), not of a
    // copy, so the pointers can be compared.
    EXPECT_EQ(archive.Find("DIR/B.TXT"), &archive.entries()[1]);
    EXPECT_EQ(archive.Find("missing"), nullptr);
    std::fclose(file);
  }
}

TEST(ZipArchiveTest, BrokenArchivesSayWhatIsWrong) {
  // a.txt is stored so that its text can be found and changed in the raw bytes. Each archive below
  // is a copy of this one with a single kind of damage; the offsets added to a "PK\x01\x02"
  // signature count from the start of a directory record.
  std::string zip = MakeZip({{"a.txt", "some text here", false}, {"b.txt", std::string(5000, 'y')}});
  std::string badCrc = zip;
  // Changes the data but not the recorded checksum, so only the CRC comparison can notice it.
  badCrc[badCrc.find("some")] = 'S';
  std::string badMethod = zip;
  badMethod[8] = 12;                             // local header: no effect
  badMethod[zip.rfind("PK\x01\x02") + 10] = 12;  // directory of b.txt
  std::string encrypted = zip;
  // Offset 8 of a directory record holds the flags, and bit 0 of them means encrypted. The first
  // record is that of a.txt.
  encrypted[zip.find("PK\x01\x02") + 8] = 1;
  std::string hugeDirectory = zip;  // a directory size near 4 GiB: not allocated
  // The end record is 22 bytes long and the archive has no comment after it, so 10 bytes from the
  // end is its offset 12, the directory size. Read in little-endian order the new bytes give
  // 0xFFFFFFF0.
  hugeDirectory.replace(zip.size() - 10, 4, "\xF0\xFF\xFF\xFF");
  const std::size_t directoryOfB = zip.rfind("PK\x01\x02");
  std::string sharedHeader = zip;  // b.txt named at a.txt's local header
  // Offset 42 holds the position of the local header. Zero is where the archive begins, and so
  // where a.txt's header lies; both entries then claim the same bytes.
  sharedHeader.replace(directoryOfB + 42, 4, std::string(4, '\0'));
  std::string runsIntoNext = zip;  // a.txt's data said to run on into b.txt's header
  // Offset 20 holds the compressed size. The 14 bytes of "some text here" become 16, and the last
  // two of those belong to the next local header.
  runsIntoNext[zip.find("PK\x01\x02") + 20] += 2;
  struct Case {
    std::string bytes, open, read;  // the open error, or the error reading an entry
  };
  // Exactly one of open and read is filled in each row. Input that starts with a local header
  // signature but lacks its end record is reported as truncated, other text as no ZIP file.
  // Cutting 30 bytes removes the 22-byte end record and the last 8 bytes of the directory.
  const std::vector<Case> cases = {
      {"", "too short", ""},
      {"just some text, not an archive at all", "not a ZIP file", ""},
      {zip.substr(0, zip.size() / 2), "truncated", ""},
      {zip.substr(0, zip.size() - 30), "truncated", ""},
      {"PK\x03\x04", "truncated", ""},
      {hugeDirectory, "the ZIP directory lies beyond the end of the file", ""},
      {sharedHeader, "damaged: the data of ", ""},
      {runsIntoNext, "damaged: the data of b.txt overlaps that of a.txt", ""},
      {badCrc, "", "a.txt fails its CRC check"},
      {badMethod, "", "b.txt uses ZIP compression method 12"},
      {encrypted, "", "a.txt is encrypted"},
  };
  for (const Case& c : cases) {
    std::FILE* file = StreamOf(c.bytes);
    ZipArchive archive;
    std::string error, data;
    bool opened = archive.Open(file, error);
    // Structural damage has to stop Open itself; damage to a single entry lets the archive open
    // and shows only when that entry is read.
    if (!c.open.empty()) {
      EXPECT_FALSE(opened);
      EXPECT_NE(error.find(c.open), std::string::npos) << error;
    } else {
      ASSERT_TRUE(opened) << error;
      bool all = true;
      // Read stands before "&& all" so that it runs for each entry, even after a failure. When
      // a.txt fails and b.txt then succeeds, the check below still needs the message about a.txt,
      // so a successful Read must leave error as it was.
      for (const ZipEntry& entry : archive.entries()) all = archive.Read(entry, data, error) && all;
      EXPECT_FALSE(all);
      EXPECT_NE(error.find(c.read), std::string::npos) << error;
    }
    std::fclose(file);
  }
}

// Each read counts towards one bound for the whole archive, so that no
// book makes a build inflate without end; the entry that would pass it is
// refused before it is inflated.
TEST(ZipArchiveTest, ReadsStopAtTheBookInflatedLimit) {
  // A third of the limit, rounded down, plus one. With 128 MiB = 134217728 this gives 44739243
  // bytes: two such entries fit easily, three do not.
  const std::string blanks(kBookInflatedLimit / 3 + 1, ' ');
  // Stored, as deflating them would take the test most of its time.
  const std::string zip =
      MakeZip({{"a", blanks, false}, {"b", blanks, false}, {"small", "x", false}, {"c", blanks, false}});
  std::FILE* file = StreamOf(zip);
  ZipArchive archive;
  std::string error, data;
  ASSERT_TRUE(archive.Open(file, error)) << error;
  // After these reads 2 * 44739243 + 1 = 89478487 bytes are counted. Adding c would make
  // 134217730, two more than the limit.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(archive.Read(archive.entries()[i], data, error)) << error;
  EXPECT_FALSE(archive.Read(archive.entries()[3], data, error));
  EXPECT_EQ(error, "too large: its entries inflate to more than 128 MiB in all (at c)");
  // The refused entry adds nothing to the count.
  EXPECT_EQ(archive.inflatedBytes(), 2 * blanks.size() + 1);
  std::fclose(file);
}

TEST(EpubBookTest, HrefsResolveAgainstThePackageFolder) {
  struct Case {
    std::string base, href, path;
  };
  // The path is taken from the folder of base, or from the top of the archive if href starts with
  // a slash. The fragment is dropped and percent escapes are decoded: in "a%2Fb%zz.html" the first
  // becomes a slash, while "%zz" is not hexadecimal and stays as it is. An empty path means the
  // href names no file in the book, as when it climbs above the top, has a scheme or is itself
  // empty.
  const std::vector<Case> cases = {
      {"OEBPS/content.opf", "Text/ch1.xhtml", "OEBPS/Text/ch1.xhtml"},
      {"OEBPS/content.opf", "Text/ch%201.xhtml#start", "OEBPS/Text/ch 1.xhtml"},
      {"OEBPS/content.opf", "../Text/./a.xhtml", "Text/a.xhtml"},
      {"content.opf", "a%2Fb%zz.html", "a/b%zz.html"},
      {"a/b/content.opf", "/root.html", "root.html"},
      {"content.opf", "../../escape.html", ""},
      {"content.opf", "http://example.com/x.html", ""},
      {"content.opf", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ResolveHref(c.base, c.href), c.path) << c.href;
}

TEST(EpubBookTest, BookStartsWithTitleAndAuthorThenTheSpineInOrder) {
  std::vector<ZipFile> files =
      EpubFiles("Pride &amp; Prejudice", "Jane Austen",
                {"<h1>Chapter 1</h1><p>It is a truth&#8230; <em>universally</em>\n acknowledged,</p>",
                 "<h2 class=\"chapter\">Chapter&nbsp;2</h2><p>\xE2\x80\x9CMy dear Mr. Bennet,\xE2\x80\x9D</p>"});
  // A third document, out of the reading order, and a font the book's
  // writer obfuscated (which hides no text).
  files.push_back({"OEBPS/notes.xhtml", "<html><body><p>Notes</p></body></html>"});
  files.push_back(
      {"OEBPS/cover.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"cover.jpg\"/></svg>"});
  files.push_back(
      {"META-INF/encryption.xml",
       "<encryption><EncryptedData><EncryptionMethod Algorithm=\"http://www.idpf.org/2008/embedding\"/>"
       "<CipherData><CipherReference URI=\"OEBPS/Fonts/font.otf\"/></CipherData>"
       "</EncryptedData></encryption>"});
  for (ZipFile& f : files) {
    if (f.name != "OEBPS/content.opf") continue;
    // The notes are put first in the spine but marked linear="no". The expected text has them
    // last, so such documents are moved behind the reading order rather than dropped.
    f.data.replace(f.data.find("<spine>\n"), 8, "<spine>\n<itemref idref=\"notes\" linear=\"no\"/>\n");
    // Replacing zero characters inserts in front of the tag found.
    f.data.replace(f.data.find("</manifest>"), 0,
                   "<item id=\"notes\" href=\"notes.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                   "<item id=\"cover\" href=\"cover.svg\" media-type=\"image/svg+xml\"/>\n");
    // The cover holds only an image. It adds no text and no blank block, and does not make the
    // book count as one of pictures.
    f.data.replace(f.data.find("</spine>"), 0, "<itemref idref=\"cover\"/>\n");
  }
  Converted result = ConvertEpub(MakeZip(files));
  ASSERT_EQ(result.status, 0) << result.reason;
  EXPECT_EQ(result.text,
            ConsoleText(U"Pride & Prejudice\n\nJane Austen\n\n~Chapter 1\n\nIt is a truth\u2026 "
                        U"universally acknowledged,\n\n~Chapter\u00A02\n\n\u201CMy dear Mr. Bennet,\u201D"
                        U"\n\nNotes\n"));
}

// Readers' containers: the book zipped with its folder, a ZIP64 archive;
// creators by role; an SVG page's text; and a book of pictures, refused.
TEST(EpubBookTest, ContainersCreatorsAndPicturePages) {
  // Takes the files by value, so the book passed in stays unchanged and calls can be nested. If
  // from is not found, replace gets npos and throws std::out_of_range, which fails the test; a
  // name that matches no file changes nothing and goes unnoticed.
  auto edited = [](std::vector<ZipFile> files, const std::string& name, const std::string& from,
                   const std::string& to) {
    for (ZipFile& f : files) {
      if (f.name == name) f.data.replace(f.data.find(from), from.size(), to);
    }
    return files;
  };
  const std::vector<ZipFile> book = EpubFiles("T", "A. Writer", {"<p>text</p>"});
  std::vector<ZipFile> inFolder = book;
  // Only the archive names get the prefix. The path written inside container.xml stays the same,
  // so it has to be looked up below the folder in which the container was found.
  for (ZipFile& f : inFolder) f.name = "My Book/" + f.name;
  // Roles come either from an opf:role attribute or from a meta element that refines the creator's
  // id. A creator without a role counts as an author, like one with "aut", so A. Writer and B.
  // Writer share a line although others stand between them. The "bkp" role has no line of its own
  // and is left out.
  const std::string creators =
      "<dc:creator>A. Writer</dc:creator>\n<dc:creator opf:role=\"ill\">I. Drawer</dc:creator>\n"
      "<dc:creator id=\"t\">T. Ranslator</dc:creator><meta refines=\"#t\" property=\"role\" "
      "scheme=\"marc:relators\">trl</meta>\n<dc:creator id=\"e\">E. Ditor</dc:creator>"
      "<meta refines=\"#e\" property=\"role\">edt</meta><dc:creator opf:role=\"bkp\">Printer</dc:creator>\n"
      "<dc:creator id=\"b\">B. Writer</dc:creator><meta refines=\"#b\" property=\"role\">aut</meta>";
  const std::string svgPage = "<item id=\"p\" href=\"page.svg\" media-type=\"image/svg+xml\"/>\n";
  // An SVG page needs both edits: the manifest item gives it an id, and the spine entry puts it
  // after the chapter.
  std::vector<ZipFile> withSvg = edited(edited(book, "OEBPS/content.opf", "</manifest>", svgPage + "</manifest>"),
                                        "OEBPS/content.opf", "</spine>", "<itemref idref=\"p\"/>\n</spine>");
  withSvg.push_back({"OEBPS/page.svg",
                     "<svg xmlns=\"http://www.w3.org/2000/svg\"><text>Pouy</text>"
                     "<text>Joe G. <tspan>Pinelli</tspan></text></svg>"});
  // Neither the alt text nor the title and author from the metadata count as text, so a book with
  // nothing else is refused.
  std::vector<ZipFile> pictures = edited(book, "OEBPS/Text/chapter 1.xhtml", "<p>text</p>",
                                         "<div><img src=\"p1.jpg\" alt=\"[page 1]\"/></div>");
  std::vector<ZipFile> svgPictures =
      edited(edited(pictures, "OEBPS/content.opf", "</manifest>", svgPage + "</manifest>"), "OEBPS/content.opf",
             "</spine>", "<itemref idref=\"p\"/>\n</spine>");
  svgPictures.push_back(
      {"OEBPS/page.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"p2.jpg\"/></svg>"});
  struct Case {
    const char* name;
    std::string zip;
    std::string text;  // or, for a refused book, the reason
    int status;
  };
  const Case cases[] = {
      {"zipped with its folder", MakeZip(inFolder), "T\n\nA. Writer\n\ntext\n", 0},
      {"ZIP64", MakeZip(book, true), "T\n\nA. Writer\n\ntext\n", 0},
      {"creators by role",
       MakeZip(edited(book, "OEBPS/content.opf", "<dc:creator>A. Writer</dc:creator>", creators)),
       "T\n\nA. Writer, B. Writer\n\nIllustrated by I. Drawer\n\nTranslated by T. Ranslator\n\n"
       "Edited by E. Ditor\n\ntext\n",
       0},
      {"an SVG page", MakeZip(withSvg), "T\n\nA. Writer\n\ntext\n\nPouy Joe G. Pinelli\n", 0},
      {"pictures with alt text", MakeZip(pictures), "the book has no text: its pages are pictures", 1},
      {"pictures and SVG", MakeZip(svgPictures), "the book has no text: its pages are pictures", 1},
  };
  for (const Case& c : cases) {
    Converted result = ConvertEpub(c.zip);
    EXPECT_EQ(result.status, c.status) << c.name << ": " << result.reason;
    // The text column is compared whole, with the output for a converted book and with the message
    // for a refused one.
    EXPECT_EQ(c.status == 0 ? result.text : result.reason, c.text) << c.name;
  }
}

// A book whose first page of text shows the title itself (pandoc writes
// such a title page) does not get the metadata's lines as well.
TEST(EpubBookTest, TheMetadataLinesAreLeftOutWhenTheFirstPageBeginsWithTheTitle) {
  const std::string titlePage =
      "<section epub:type=\"titlepage\" class=\"titlepage\"><h1 class=\"title\">Pride &amp; Prejudice</h1>"
      "<p class=\"author\">Jane Austen</p></section>";
  const std::string cover =
      "<div id=\"cover-image\"><svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"../media/cover.png\"/>"
      "</svg></div>";
  // The first text of the book must equal the title, with letter case, line breaks and inline
  // elements ignored, and scripts and pictures skipped. "Pride & Prejudice, a Study" only begins
  // with the title, so the metadata lines stay. When they are left out the author goes too: "Jane
  // Austen" appears in the first two results because the page itself says so, and is absent from
  // the third.
  struct Case {
    const char* name;
    std::vector<std::string> bodies;
    std::string text;
  } cases[] = {
      {"pandoc's title page",
       {titlePage, "<p>It is a truth</p>"},
       "~Pride & Prejudice\n\nJane Austen\n\nIt is a truth\n"},
      {"behind a cover picture", {cover, titlePage}, "~Pride & Prejudice\n\nJane Austen\n"},
      {"in other letter case, split by an inline element",
       {"<script>var t = 'x';</script><p>PRIDE &amp;\n  <em>Prejudice</em></p><p>a novel</p>"},
       "PRIDE & Prejudice\n\na novel\n"},
      {"a longer title",
       {"<h1>Pride &amp; Prejudice, a Study</h1>"},
       "Pride & Prejudice\n\nJane Austen\n\n~Pride & Prejudice, a Study\n"},
      {"the title later on",
       {"<p>Preface</p><h1>Pride &amp; Prejudice</h1>"},
       "Pride & Prejudice\n\nJane Austen\n\nPreface\n\n~Pride & Prejudice\n"},
  };
  for (const Case& c : cases) {
    const std::vector<ZipFile> files = EpubFiles("Pride &amp; Prejudice", "Jane Austen", c.bodies);
    Converted result = ConvertEpub(MakeZip(files));
    ASSERT_EQ(result.status, 0) << c.name << ": " << result.reason;
    EXPECT_EQ(result.text, c.text) << c.name;
    // Each file read once: the documents looked at first are not read again.
    unsigned long long once = 0;
    // Sums the uncompressed sizes of the files a conversion needs: the container, the package
    // document and the pages. The mimetype file and style sheets are excluded, as they are not
    // read. A page read once to look for the title and again to convert it would make the real
    // count larger.
    for (const ZipFile& f : files) {
      if (f.name != "mimetype" && f.name.find(".css") == std::string::npos) once += f.data.size();
    }
    EXPECT_EQ(result.inflated, once) << c.name;
  }
}

// A spine that names a document again, by its id or by another item for
// the same file (in other letter case too), does not read it again: a
// small book could otherwise list one large document a million times.
TEST(EpubBookTest, ADocumentTheSpineNamesAgainIsReadOnce) {
  std::vector<ZipFile> files = EpubFiles("T", "A", {"<p>one</p>", "<p>two</p>"});
  for (ZipFile& f : files) {
    if (f.name != "OEBPS/content.opf") continue;
    // Both items lead to the file of c1, one with a plain space in its href and one in other
    // letter case, so repeats have to be recognised by the file found and not by the id or the
    // spelling.
    f.data.replace(f.data.find("</manifest>"), 0,
                   "<item id=\"same\" href=\"Text/chapter 1.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                   "<item id=\"case\" href=\"TEXT/Chapter 1.xhtml\" media-type=\"application/xhtml+xml\"/>\n");
    f.data.replace(f.data.find("</spine>"), 0,
                   "<itemref idref=\"c1\"/>\n<itemref idref=\"same\"/>\n<itemref idref=\"case\"/>\n");
  }
  Converted result = ConvertEpub(MakeZip(files));
  ASSERT_EQ(result.status, 0) << result.reason;
  // A document taken twice would show as a second "one".
  EXPECT_EQ(result.text, "T\n\nA\n\none\n\ntwo\n");
}

// Some writers (LibreOffice among them) style headings as plain
// paragraphs; the table of contents still says where each chapter starts.
TEST(EpubBookTest, DocumentsTheTableOfContentsNamesStartChapters) {
  // The landmarks list comes first and points at the third document. Only the list of type "toc"
  // may start chapters, so "Notes" must come out without a mark.
  const std::string nav =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
      "<nav epub:type=\"landmarks\"><ol><li><a href=\"Text/chapter%203.xhtml\">Notes</a></li></ol></nav>"
      "<nav epub:type=\"toc\"><ol><li><a href=\"Text/chapter%201.xhtml\">One</a></li>"
      "<li><a href=\"Text/chapter%202.xhtml#top\">Two</a></li></ol></nav></body></html>";
  const std::string ncx =
      "<ncx xmlns=\"http://www.daisy.org/z3986/2005/ncx/\"><navMap>"
      "<navPoint><navLabel><text>One</text></navLabel><content src=\"Text/chapter%201.xhtml\"/></navPoint>"
      "<navPoint><navLabel><text>Two</text></navLabel><content src=\"Text/chapter%202.xhtml#top\"/></navPoint>"
      "</navMap></ncx>";
  // The archive finds a name written in other letter case too, as it
  // finds the spine's documents.
  std::string navInOtherCase = nav;
  // Ends because the search respects letter case: "text/CHAPTER" no longer matches, and each pass
  // removes one match.
  for (std::size_t at; (at = navInOtherCase.find("Text/chapter")) != std::string::npos;) {
    navInOtherCase.replace(at, 12, "text/CHAPTER");
  }
  // The item goes into the manifest, spineToc into the opening spine tag, and document becomes the
  // file that the item names.
  struct Case {
    const char* toc;
    std::string item, spineToc, document;
  } cases[] = {
      {"EPUB 3 navigation document",
       "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>", "", nav},
      {"EPUB 3 navigation document naming the files in other letter case",
       "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>", "",
       navInOtherCase},
      {"EPUB 2 NCX", "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>", " toc=\"ncx\"",
       ncx},
      {"EPUB 2 NCX known by its media type alone",
       "<item id=\"ncx\" href=\"toc.ncx\" media-type=\"application/x-dtbncx+xml\"/>", "", ncx},
  };
  for (const Case& c : cases) {
    // One: headings as paragraphs; two: its own heading after a paragraph;
    // three: not in the table of contents.
    std::vector<ZipFile> files = EpubFiles(
        "T", "A", {"<p class=\"h\"><span>Chapter One</span></p><p>a</p>", "<p>b</p><h2>Two</h2>", "<p>Notes</p>"});
    for (ZipFile& f : files) {
      if (f.name != "OEBPS/content.opf") continue;
      f.data.replace(f.data.find("</manifest>"), 0, c.item + "\n");
      f.data.replace(f.data.find("<spine>"), 7, "<spine" + c.spineToc + ">");
    }
    files.push_back({c.item.find("nav") != std::string::npos ? "OEBPS/nav.xhtml" : "OEBPS/toc.ncx", c.document});
    Converted result = ConvertEpub(MakeZip(files));
    ASSERT_EQ(result.status, 0) << c.toc << ": " << result.reason;
    // The first document has no heading, so its first paragraph becomes the chapter line. The
    // second has one, so the mark stays on "Two" and "b" before it remains plain.
    EXPECT_EQ(result.text, "T\n\nA\n\n~Chapter One\n\na\n\nb\n\n~Two\n\nNotes\n") << c.toc;
  }
}

// Each entry of the table of contents is a chapter, whatever element it
// points at: a small heading, a section, a paragraph; one that is a heading
// or holds one is not counted twice; an empty anchor's chapter line is the
// entry's title, unless a heading follows the anchor.
TEST(EpubBookTest, EveryEntryOfTheTableOfContentsIsAChapter) {
  std::string nav =
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\"><body>"
      "<nav epub:type=\"toc\"><ol>";
  // Each id is also the title of its entry. No element has the id "gone", and that entry leaves no
  // line in the result: nine entries give eight chapters.
  for (const char* id : {"one", "sub", "part", "p", "poem", "gone", "x", "y", "z"}) {
    nav += std::string("<li><a href=\"Text/chapter%201.xhtml#") + id + "\">" + id + "</a></li>";
  }
  // Gives the entry for x a title with markup, an entity and a line break, which has to come out
  // as the single line "Letter & X".
  nav.replace(nav.find(">x<"), 3, "><span>Letter</span>\n  &amp; <b>X</b><");
  nav += "</ol></nav></body></html>";
  std::vector<ZipFile> files =
      EpubFiles("T", "A",
                {"<h1 id=\"one\">One</h1><p>a</p><h4 id=\"sub\">Sub <em>heading</em></h4><p>b</p>"
                 "<section id=\"part\"><p>Part text</p><p>more</p></section><p id=\"p\">A paragraph</p>"
                 "<section id=\"poem\"><h2>The Poem</h2><p>verse</p></section>"
                 "<p><a id=\"x\"/>Text after x</p><a id=\"y\"></a><h3>Heading after y</h3><p>c</p>"
                 "<div id=\"z\"><a id=\"z2\"></a></div>tail"});
  for (ZipFile& f : files) {
    if (f.name == "OEBPS/content.opf") {
      f.data.replace(
          f.data.find("</manifest>"), 0,
          "<item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n");
    }
  }
  files.push_back({"OEBPS/nav.xhtml", nav});
  Converted result = ConvertEpub(MakeZip(files));
  ASSERT_EQ(result.status, 0) << result.reason;
  // A section without a heading marks its first paragraph ("Part text"), one with a heading marks
  // only that ("The Poem"). The anchor x stands before plain text and gets its title as a line of
  // its own; y is followed by a heading, so its title is not used. The element z holds nothing but
  // another empty anchor and is treated as empty too, hence "~z" before "tail".
  EXPECT_EQ(result.text,
            "T\n\nA\n\n~One\n\na\n\n~Sub heading\n\nb\n\n~Part text\n\nmore\n\n~A paragraph\n\n"
            "~The Poem\n\nverse\n\n~Letter & X\n\nText after x\n\n~Heading after y\n\nc\n\n~z\n\ntail\n");
}

TEST(EpubBookTest, BrokenBooksSayWhatIsWrongAndWriteNothing) {
  const std::vector<ZipFile> good = EpubFiles("T", "A", {"<p>one</p>", "<p>two</p>"});
  // This helper and the two below work on copies of good and return a finished archive, so each
  // case has one fault and the order of the cases does not matter.
  auto without = [&](const std::string& name) {
    std::vector<ZipFile> files;
    for (const ZipFile& f : good) {
      if (f.name != name) files.push_back(f);
    }
    return MakeZip(files);
  };
  auto edited = [&](const std::string& name, const std::string& from, const std::string& to) {
    std::vector<ZipFile> files = good;
    for (ZipFile& f : files) {
      if (f.name == name) f.data.replace(f.data.find(from), from.size(), to);
    }
    return MakeZip(files);
  };
  auto replaced = [&](const std::string& name, const std::string& data) {
    std::vector<ZipFile> files = good;
    for (ZipFile& f : files) {
      if (f.name == name) f.data = data;
    }
    return MakeZip(files);
  };
  // Only chapter 2 is listed as encrypted, with its path percent-encoded and its elements under a
  // namespace prefix. Both have to be seen through to match the entry, and the readable first
  // chapter does not save the book.
  std::vector<ZipFile> drm = good;
  drm.push_back({"META-INF/encryption.xml",
                 "<encryption xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">"
                 "<enc:EncryptedData xmlns:enc=\"http://www.w3.org/2001/04/xmlenc#\"><enc:CipherData>"
                 "<enc:CipherReference URI=\"OEBPS/Text/chapter%202.xhtml\"/></enc:CipherData>"
                 "</enc:EncryptedData></encryption>"});
  const std::string zip = MakeZip(good);
  // The directory says a document inflates to 128 MiB and one byte.
  std::string oversized = zip;
  // The last place where the name occurs is its directory record, where it follows 46 bytes of
  // fixed fields; going back by 46 gives the start of the record.
  const std::size_t chapter2 = zip.rfind("OEBPS/Text/chapter 2.xhtml") - 46;  // in the directory
  // Offset 24 holds the uncompressed size, and the bytes read as 0x08000001 = 134217729. The real
  // page is tiny, so the refusal can only come from the declared size. The length 4 is passed
  // because the literal contains zero bytes, at which the string would otherwise end.
  oversized.replace(chapter2 + 24, 4, std::string("\x01\x00\x00\x08", 4));
  struct Case {
    std::string bytes, reason;
  };
  // The faults follow the path of a conversion: the archive, the container, the package document,
  // the manifest and spine, then the pages. An unfinished rootfile tag counts as naming no package
  // document, and an empty spine gives the same message as a book of pictures.
  const std::vector<Case> cases = {
      {"PK\x03\x04 but nothing more", "truncated"},
      {"<html>a page, not a book</html>", "not a ZIP file"},
      {zip.substr(0, zip.size() - 100), "truncated"},
      {without("META-INF/container.xml"), "no META-INF/container.xml"},
      {edited("META-INF/container.xml", "full-path", "fullpath"), "names no package document"},
      {replaced("META-INF/container.xml", "<container><rootfile dc:"), "names no package document"},
      {without("OEBPS/content.opf"), "package document OEBPS/content.opf is missing"},
      {edited("OEBPS/content.opf", "idref=\"c2\"", "idref=\"c9\""), "\"c9\" is not in the manifest"},
      {edited("OEBPS/content.opf", "Text/chapter%202.xhtml", "http://example.com/2.xhtml"),
       "\"c2\" names no file of the book"},
      {edited("OEBPS/content.opf", "Text/chapter%202.xhtml", "../../2.xhtml"), "\"c2\" names no file of the book"},
      {without("OEBPS/Text/chapter 2.xhtml"), "OEBPS/Text/chapter 2.xhtml is missing"},
      {MakeZip(drm), "OEBPS/Text/chapter 2.xhtml is encrypted"},
      {edited("OEBPS/content.opf", "<itemref idref=\"c1\"/>\n<itemref idref=\"c2\"/>\n", ""),
       "the book has no text: its pages are pictures"},
      {oversized, "too large: its spine documents inflate to more than 128 MiB in all"},
  };
  for (const Case& c : cases) {
    Converted result = ConvertEpub(c.bytes);
    EXPECT_EQ(result.status, 1) << c.reason;
    EXPECT_NE(result.reason.find(c.reason), std::string::npos) << result.reason;
    // Holds even where the first chapter is intact and only the second is at fault: no part of the
    // book may be written before the failure is found.
    EXPECT_EQ(result.text, "") << c.reason;
  }
}

}  // namespace
