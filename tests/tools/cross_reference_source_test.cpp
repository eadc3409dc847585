// The World English Bible's crossReference notes as cross-reference targets:
// the forms its reference texts take, and what is left out.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "module_library/cross_reference_writer.h"
#include "support/test_support.h"

namespace {

using namespace tarvene::library;
using Targets = std::vector<CrossReferenceTarget>;

TEST(CrossReferenceSource, ReadsTheFormsOfTheNotesReferences) {
  struct Case {
    const char* text;
    Targets targets;
  };
  const Case cases[] = {
      {"Isaiah 7:14", {{23, 7, 14, 0, 0}}},
      {"Exodus 23:13; Psalm 16:4; Hosea 2:17; Wisdom 14:21", {{2, 23, 13, 0, 0}, {19, 16, 4, 0, 0}, {28, 2, 17, 0, 0}}},
      {"Psalm 91:11-12", {{19, 91, 11, 91, 12}}},
      {"Deuteronomy 18:15,18-19", {{5, 18, 15, 0, 0}, {5, 18, 18, 18, 19}}},
      {"Isaiah 66:10,13", {{23, 66, 10, 0, 0}, {23, 66, 13, 0, 0}}},
      {"See Job 1:1", {{18, 1, 1, 0, 0}}},
      {"Deuteronomy 32:43 LXX", {{5, 32, 43, 0, 0}}},
      {"Isaiah 29:13; 34:4", {{23, 29, 13, 0, 0}, {23, 34, 4, 0, 0}}},  // the book carries on
      {"2 Kings 23:21; 2 Chronicles 35:1", {{12, 23, 21, 0, 0}, {14, 35, 1, 0, 0}}},
      {"Song of Solomon 2:3", {{22, 2, 3, 0, 0}}},
      {"Genesis 1:1–2:3", {{1, 1, 1, 2, 3}}},
      {"Wisdom 2:13; 2:18", {}},                 // outside the 66, and what follows it
      {"12:4", {}},                              // no book named yet
      {"Jonah 9:1", {}},                         // no such chapter
      {"Psalm 22:18-16", {{19, 22, 18, 0, 0}}},  // a range running backwards is one verse
  };
  for (const Case& c : cases) EXPECT_EQ(crossReferenceTargets(c.text), c.targets) << c.text;
}

TEST(CrossReferenceSource, TakesTheNotesTargetsNotItsAnchor) {
  const std::string markup =
      "The virgin <note type=\"crossReference\"><reference subType=\"x-origin\" type=\"annotateRef\">1:23 "
      "</reference><reference>Isaiah 7:14</reference></note>shall be with child, <note type=\"x-footnote\">not a "
      "<reference>Genesis 1:1</reference></note><note n=\"b\" type=\"crossReference\"><reference>Psalm 2:7</reference>"
      "</note>";
  EXPECT_EQ(crossReferenceNoteTexts(markup), (std::vector<std::string>{"Isaiah 7:14", "Psalm 2:7"}));
  EXPECT_TRUE(crossReferenceNoteTexts("no notes here").empty());
}

// The Bible-editor data's related files: sets of parallel passages, a
// reference without its book taken from its neighbours where the canon allows.
TEST(CrossReferenceSource, ReadsTheSetsOfParallelPassages) {
  QTemporaryDir dir;
  const QString path = dir.filePath("parallel.xml");
  tarvene::test::writeFile(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<passages>
  <section title="John the Baptist preaches">
    <set>
      <reference book="Matthew" chapter="3" verse="1-2"/>
      <reference book="Mark" chapter="1" verse="4"/>
    </set>
    <set>
      <reference book="Matthew" chapter="27" verse="1-2"/>
      <reference book="" chapter="15" verse="1"/>
      <reference book="Luke" chapter="23" verse="1"/>
    </set>
    <set>
      <reference book="Matthew" chapter="5" verse="29-30"/>
      <reference book="" chapter="9" verse="47"/>
    </set>
  </section>
  <set>
    <reference book="Psalms" chapter="200" verse="1"/>
    <reference book="1 Chronicles" chapter="1" verse="5-7"/>
  </set>
</passages>)");
  const std::vector<PassageSet> sets = readPassageSets(path);
  // The third set keeps one member (Mark or Luke?), the last one member (no Psalm 200): neither is a set.
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], (PassageSet{{40, 3, 1, 3, 2}, {41, 1, 4, 0, 0}}));
  EXPECT_EQ(sets[1], (PassageSet{{40, 27, 1, 27, 2}, {41, 15, 1, 0, 0}, {42, 23, 1, 0, 0}}));
  EXPECT_THROW(readPassageSets(dir.filePath("missing.xml")), std::runtime_error);

  // Each verse of a member links to each other member, both ways.
  std::vector<std::tuple<int, int, int, CrossReferenceTarget>> links;
  for (const PassageLink& l : passageLinks(sets[0], false)) links.emplace_back(l.book, l.chapter, l.verse, l.target);
  EXPECT_EQ(links, (std::vector<std::tuple<int, int, int, CrossReferenceTarget>>{
                       {40, 3, 1, {41, 1, 4, 0, 0}}, {40, 3, 2, {41, 1, 4, 0, 0}}, {41, 1, 4, {40, 3, 1, 3, 2}}}));
  // A quotation links the New Testament to the Old and back, not two of its sources to each other.
  const PassageSet quotation{{40, 1, 23, 0, 0}, {23, 8, 8, 0, 0}, {23, 8, 10, 0, 0}};
  int withinTheOld = 0, all = 0;
  for (const PassageLink& l : passageLinks(quotation, true)) {
    ++all;
    if (l.book < 40 && l.target.book < 40) ++withinTheOld;
  }
  EXPECT_EQ(all, 4);
  EXPECT_EQ(withinTheOld, 0);
}

}  // namespace
