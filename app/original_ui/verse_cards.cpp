/*
 * Gathers what is known about a verse or about one original-language word, and lays it out as a
 * small card. Each card has two steps: a load function reads the modules, the reader's state and
 * the user's data into a plain struct, and a make function builds widgets from that struct.
 * Failures while reading travel in the struct as text, so the card can show them beside whatever
 * was found. A tapped place in a verse is first matched to a word by originalWordIndexAt, then
 * looked up in the lexicon.
 */
#include "original_ui/verse_cards.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <exception>
#include <map>

#include "atlas/facts_module.h"
#include "core/app_controller.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/elided_lines.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "original/morphology.h"
#include "original_ui/original_text_style.h"
#include "original_ui/verse_words.h"
#include "reader/data/original_text_bible.h"
#include "reader/reader_state.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// These limit what is listed, not what is counted: the numbers beside the cross reference and note
// labels are full totals.
constexpr int kTargetsShown = 3;
constexpr int kNamesShown = 6;
constexpr size_t kEventsShown = 2;
constexpr int kNoteTitlesShown = 3;

// The exception being handled, as one line.
QString currentError() { return errorText(std::current_exception()).simplified(); }

QString bookName(const ReaderState& state, int book, bool abbreviated) {
  // A book without an abbreviation gives its full name even when the short one was asked for, and
  // a book not in the list gives its number.
  for (const BookInfo& b : state.books)
    if (b.id == book) return abbreviated && !b.abbreviation.isEmpty() ? b.abbreviation : b.name;
  return QString::number(book);
}

// A label of the card: the medium label style in the primary colour, `gap` below what comes before.
void addLabel(QVBoxLayout* column, QWidget* parent, const QString& text, int gap = 8) {
  column->addSpacing(gap);
  auto* label = new QLabel(text, parent);
  label->setObjectName(QStringLiteral("card-label"));
  label->setProperty("inkRole", QStringLiteral("primary"));
  setTextRole(label, TextRole::labelMedium);
  column->addWidget(label);
}

ElidedLines* addLines(QVBoxLayout* column, QWidget* parent, const QString& text, int maxLines, const char* name) {
  auto* lines = new ElidedLines(text, maxLines, parent);
  lines->setObjectName(QLatin1String(name));
  setTextRole(lines, TextRole::bodySmall);
  column->addWidget(lines);
  // Handed back so that the caller can change the style given here, as the gloss and the cross
  // reference lines do.
  return lines;
}

// A column as wide as the card lets it be (lines wrap in it), at least `minWidth`.
QWidget* cardColumn(const char* name, int minWidth, QVBoxLayout** column) {
  // Made without a parent, so whoever receives the finished card must give it one or delete it.
  auto* card = new QWidget;
  card->setObjectName(QLatin1String(name));
  card->setMinimumWidth(minWidth);
  *column = new QVBoxLayout(card);
  (*column)->setContentsMargins(0, 0, 0, 0);
  (*column)->setSpacing(0);
  return card;
}

}  // namespace

QString VerseInfo::peopleLine() const {
  QStringList parts;
  for (const QString& name : people) parts << name;
  // Places follow the people in the same line, and the pin is what sets them apart, as in "A ·
  // 📍B".
  for (const QString& name : places) parts << QStringLiteral("📍") + name;
  return parts.join(QStringLiteral(" · "));
}

VerseInfo loadVerseInfo(AppController& controller, int book, int chapter, int verse) {
  // Each part below is read on its own. One that fails adds a line to errors and the next still
  // runs, so a single unreadable module doesn't empty the card.
  const auto& state = controller.state<ReaderState>();
  VerseInfo info;
  info.title = bookName(state, book, false) + QLatin1Char(' ') + QString::number(chapter) + QLatin1Char(':') +
               QString::number(verse);
  const std::shared_ptr<BibleVersion>& current = state.currentVersion;
  // The reader may hold a version that is closed, and such a one must not be asked for verses.
  const bool currentOpen = current && current->isOpen();

  // The original text, unless the reader shows that Bible already.
  try {
    // Ids are compared, not pointers, so the same Bible opened twice still counts as the one on
    // screen. With no current version the original text is always wanted.
    if (const auto bible = originalTextBibleForBook(controller, book); bible && (!current || bible->id != current->id)) {
      info.originalText = bible->lookupVerseText(book, chapter, verse);
      // Language and direction choose the font and the layout side in the card; they matter only
      // if the lookup above found a text.
      info.originalLanguage = originalBibleLanguage(bible->language);
      info.originalRtl = bible->direction == QLatin1String("rtl");
    }
  } catch (...) {
    info.errors << localize("원어 본문을 읽지 못했습니다: {0}", {currentError()});
  }

  // The first cross references, each with its start verse in the reader's version.
  try {
    if (const auto module = openCrossReferenceModule(controller)) {
      // The count covers every reference while the loop reads three at most, so a verse with 12
      // shows the number 12 above three lines.
      info.crossReferenceCount = countCrossReferences(*module, book, chapter, verse);
      if (info.crossReferenceCount > 0)
        for (const CrossReference& target : crossReferencesForVerse(*module, book, chapter, verse, kTargetsShown)) {
          VerseInfo::Target line;
          line.label = bookName(state, target.book, true) + QLatin1Char(' ') + QString::number(target.chapter) +
                       QLatin1Char(':') + QString::number(target.verse);
          // Without an open version, or when it lacks the verse, the text stays empty and the
          // reference is still listed by its label.
          if (currentOpen)
            line.text = current->lookupVerseText(target.book, target.chapter, target.verse).value_or(QString());
          info.targets.push_back(std::move(line));
        }
    }
  } catch (...) {
    info.errors << localize("관주를 읽지 못했습니다: {0}", {currentError()});
  }

  // People and places named in the verse.
  const auto facts = openFactsModule(controller);
  // The facts functions return their errors as values, so this part has no try block of its own.
  if (facts.error) info.errors << *facts.error;
  if (facts.value) {
    const auto found = mentionsInPassage(*facts.value, book, chapter, verse);
    // An error and names may come back together, and both are kept.
    if (found.error) info.errors << *found.error;
    for (size_t i = 0; i < found.value.people.size() && i < kNamesShown; ++i)
      info.people.push_back(shownName(found.value.people[i]));
    for (size_t i = 0; i < found.value.places.size() && i < kNamesShown; ++i)
      info.places.push_back(shownName(found.value.places[i]));
    for (size_t i = 0; i < found.value.events.size() && i < kEventsShown; ++i)
      info.events.push_back(eventTitle(found.value.events[i]));
  }

  // The memo: from the chapter the reader holds, else from the database.
  try {
    std::optional<VerseMark> mark;
    // The reader's marks are keyed by verse number alone and belong to its open chapter. For
    // another chapter the same number would fetch the wrong memo, so the database is asked
    // instead.
    if (book == state.book && chapter == state.chapter) {
      if (const auto it = state.marks.find(verse); it != state.marks.end()) mark = it->second;
    } else if (controller.userDatabase) {
      mark = controller.userDatabase->findVerseMark(book, chapter, verse);
    }
    // A note of nothing but spaces counts as no memo, so no empty section appears.
    if (mark && mark->note && !mark->note->trimmed().isEmpty()) info.memo = mark->note->trimmed();
    if (controller.userDatabase) {
      const std::vector<Note> notes = notesForVerse(*controller.userDatabase, book, chapter, verse);
      // The total is taken before the titles are cut to three, so the label can show more notes
      // than are listed.
      info.noteCount = static_cast<int>(notes.size());
      for (size_t i = 0; i < notes.size() && i < kNoteTitlesShown; ++i)
        info.noteTitles.push_back(noteDisplayTitle(notes[i]));
    }
  } catch (...) {
    info.errors << localize("메모와 노트를 읽지 못했습니다: {0}", {currentError()});
  }
  return info;
}

// Sections come in a fixed order, and each gets its label only if it has something to show.
QWidget* makeVerseInfoCard(AppController& controller, const VerseInfo& info) {
  QVBoxLayout* column = nullptr;
  QWidget* card = cardColumn("verse-info-card", 300, &column);
  auto* title = new QLabel(info.title, card);
  title->setObjectName(QStringLiteral("verse-info-title"));
  setTextRole(title, TextRole::titleSmall);
  column->addWidget(title);

  if (info.originalText) {
    addLabel(column, card, localize("원어"));
    const OriginalTextStyle style = originalTextStyle(&controller, info.originalLanguage, 17);
    auto* text = new ElidedLines(*info.originalText, 3, card);
    text->setObjectName(QStringLiteral("verse-info-original"));
    QFont font = style.font(text->font());
    text->setFont(font);
    // Set from the Bible's own direction, as the card would otherwise lay the text out in the
    // interface's direction.
    text->setLayoutDirection(info.originalRtl ? Qt::RightToLeft : Qt::LeftToRight);
    column->addWidget(text);
  }
  if (!info.targets.empty()) {
    addLabel(column, card, localize("관주 {0}", {QString::number(info.crossReferenceCount)}));
    for (const VerseInfo::Target& target : info.targets) {
      column->addSpacing(2);
      auto* line = addLines(column, card, target.text, 2, "verse-info-target");
      // The reference goes in as the line's lead, in the plain ink colour, which keeps it apart
      // from the verse text after it.
      line->setLead(target.label + QStringLiteral("  "), currentTheme().ink());
    }
  }
  if (!info.people.empty() || !info.places.empty()) {
    addLabel(column, card, localize("인물·지명"));
    addLines(column, card, info.peopleLine(), 3, "verse-info-people");
  }
  if (!info.events.empty()) {
    addLabel(column, card, localize("사건"));
    QStringList titles(info.events.begin(), info.events.end());
    addLines(column, card, titles.join(QStringLiteral(" · ")), 2, "verse-info-events");
  }
  if (info.memo) {
    addLabel(column, card, localize("메모"));
    addLines(column, card, *info.memo, 4, "verse-info-memo");
  }
  if (info.noteCount > 0) {
    addLabel(column, card, localize("노트 {0}", {QString::number(info.noteCount)}));
    for (const QString& note : info.noteTitles)
      addLines(column, card, QStringLiteral("· ") + note, 1, "verse-info-note");
  }
  if (info.empty()) {
    column->addSpacing(6);
    addLines(column, card, localize("관주·메모·노트가 없습니다."), 2, "verse-info-empty");
  }
  // Errors come last, under whatever could be read.
  for (const QString& error : info.errors) {
    column->addSpacing(6);
    addLines(column, card, error, 3, "verse-info-error");
  }
  // Takes up spare height, so the lines stay together at the top of a taller card.
  column->addStretch(1);
  return card;
}

// Walks the words in verse order and finds each one's surface after the end of the one before,
// which keeps repeated words apart. In "ab cd ab" position 6 passes ab at 0 to 2 and cd at 3 to 5,
// then falls in the second ab and gives 2. The result is an index into words, or -1.
int originalWordIndexAt(const QString& text, const std::vector<OriginalWord>& words, int position) {
  qsizetype from = 0;
  for (size_t i = 0; i < words.size(); ++i) {
    // An empty surface would be found at once anywhere, with no width to hit.
    if (words[i].surface.isEmpty()) continue;
    const qsizetype at = text.indexOf(words[i].surface, from);
    if (at < 0) continue;  // a surface the text spells otherwise: the next may still be found
    const qsizetype end = at + words[i].surface.size();
    if (position >= at && position < end) return static_cast<int>(i);
    // The words run forward, so a position before this one lies in a gap: in the example position
    // 2, the first space, is past ab and before cd. Later words can't cover it.
    if (position < at) return -1;
    from = end;
  }
  return -1;
}

OriginalWordInfo originalWordInfo(AppController& controller, OriginalWord word, const QString& language) {
  OriginalWordInfo info;
  info.language = language;
  try {
    const auto lexicon = openLexiconModule(controller);
    info.lexiconInstalled = lexicon != nullptr;
    // A word without a Strong's number has nothing to look up, so its entry stays empty even with
    // the lexicon present.
    if (lexicon && word.strong) info.entry = strongEntryById(*lexicon, *word.strong);
  } catch (...) {
    // Counts as installed, so that the card shows the error below and not the advice to get a
    // lexicon.
    info.lexiconInstalled = true;
    info.error = localize("원어 사전을 읽지 못했습니다: {0}", {currentError()});
  }
  if (word.morph) info.morphology = morphologyLabel(*word.morph);
  // The word is moved away here, so everything read from it has to come earlier.
  info.word = std::move(word);
  return info;
}

std::optional<OriginalWordInfo> loadOriginalWordInfo(AppController& controller, const QString& versionId, int book,
                                                     int chapter, int verse, int position) {
  const auto& state = controller.state<ReaderState>();
  std::shared_ptr<BibleVersion> bible;
  // The version on screen is preferred, then the first parallel with this id; once one is found
  // the loop leaves it alone.
  if (state.currentVersion && state.currentVersion->id == versionId) bible = state.currentVersion;
  for (const auto& parallel : state.parallels)
    if (!bible && parallel && parallel->id == versionId) bible = parallel;
  // Only a Bible with word data can answer. For others the caller gets nothing, the same as for a
  // position that hits no word.
  if (!bible || !bible->isOpen() || !bible->hasWords) return std::nullopt;
  // position counts characters in this verse text. A missing verse gives an empty string, in which
  // no word is found, and so ends in no result.
  const QString text = bible->lookupVerseText(book, chapter, verse).value_or(QString());
  std::vector<OriginalWord> words = loadVerseWords(bible->database, bible->hasWords, book, chapter, verse);
  const int index = originalWordIndexAt(text, words, position);
  if (index < 0) return std::nullopt;
  // The Bible says what language it is in; a Strong's number does not (many Hebrew words have none).
  return originalWordInfo(controller, std::move(words[static_cast<size_t>(index)]),
                          originalBibleLanguage(bible->language));
}

QWidget* makeOriginalWordCard(AppController& controller, const OriginalWordInfo& info) {
  QVBoxLayout* column = nullptr;
  QWidget* card = cardColumn("original-word-card", 240, &column);
  auto* surface = new QLabel(info.word.surface, card);
  surface->setObjectName(QStringLiteral("word-card-surface"));
  surface->setFont(originalTextStyle(&controller, info.language, 24).font(surface->font()));
  column->addWidget(surface);
  if (info.entry && !info.entry->lemma.isEmpty()) {
    auto* lemma = new QLabel(localize("원형 {0}", {info.entry->lemma}), card);
    lemma->setObjectName(QStringLiteral("word-card-lemma"));
    lemma->setFont(originalTextStyle(&controller, info.language, 16).font(lemma->font()));
    column->addWidget(lemma);
  }
  // The number comes first, then the transliteration; either may be missing, and the join adds its
  // dot only between two.
  QStringList detail;
  if (info.word.strong) detail << *info.word.strong;
  if (info.entry) {
    if (const QString translit = displayTranslit(*info.entry); !translit.isEmpty()) detail << translit;
  }
  auto* line = new QLabel(detail.join(QStringLiteral(" · ")), card);
  line->setObjectName(QStringLiteral("word-card-detail"));
  line->setProperty("inkRole", QStringLiteral("primary"));
  setTextRole(line, TextRole::labelLarge);
  column->addWidget(line);
  if (!info.morphology.isEmpty()) {
    column->addSpacing(4);
    addLines(column, card, info.morphology, 3, "word-card-morphology");
  }
  // An entry shows its gloss if it has one. The advice to get the lexicon needs a word with a
  // number and no lexicon; a word without a number gets none, since a lexicon is searched by
  // number here. A number that an installed lexicon doesn't know adds nothing.
  if (info.entry) {
    if (const QString gloss = shortGloss(*info.entry); !gloss.isEmpty()) {
      column->addSpacing(6);
      auto* meaning = addLines(column, card, gloss, 4, "word-card-gloss");
      // Replaces the smaller text style that addLines gave, so that the meaning stands out from
      // the morphology.
      setTextRole(meaning, TextRole::bodyMedium);
    }
  } else if (info.word.strong && !info.lexiconInstalled) {
    column->addSpacing(6);
    addLines(column, card, localize("뜻을 보려면 원어 사전을 받으세요."), 2, "word-card-no-lexicon");
  }
  if (info.error) {
    column->addSpacing(6);
    addLines(column, card, *info.error, 3, "word-card-error");
  }
  column->addStretch(1);
  return card;
}

}  // namespace tarvene
