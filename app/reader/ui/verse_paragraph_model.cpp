/*
 * Turns a verse's state and the reader's settings into plain display values, and changes the
 * shared ReaderState behind taps. The look and marker functions get the verse's state as
 * arguments, while the word-tap, setting and text style functions look things up through the
 * AppController. Selection and focus changes keep one order: write ReaderState, emit
 * positionChanged, then call notifyListeners, so that listeners read the new state. Text styles
 * combine user settings, the font module chosen for the language's script and the current theme.
 */
#include "reader/ui/verse_paragraph_model.h"

#include "original/original_links.h"

#include <QStringList>
#include <map>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/settings_store.h"
#include "core/ui/fonts.h"
#include "core/ui/theme.h"
#include "learning/word_helper_language.h"
#include "reader/annotations/annotation_colors.h"
#include "reader/data/navigation.h"
#include "reader/reader_state.h"

namespace tarvene {

ParagraphBackground paragraphBackground(bool selected, std::optional<HighlightColor> highlight, bool flash,
                                        bool focused) {
  // The order of these tests is the precedence, so a verse that is selected, highlighted and
  // flashing gets only the selected background.
  if (selected) return ParagraphBackground::selected;
  if (highlight) return ParagraphBackground::highlight;
  if (flash) return ParagraphBackground::flash;
  if (focused) return ParagraphBackground::focused;
  return ParagraphBackground::none;
}

ParagraphLook paragraphLook(bool selected, std::optional<HighlightColor> highlight, bool flash, bool focused,
                            const ColorScheme& scheme) {
  ParagraphLook look;
  look.kind = paragraphBackground(selected, highlight, flash, focused);
  switch (look.kind) {
    case ParagraphBackground::selected: look.fill = scheme.primaryContainer; break;
    // Dereferencing is sound here because paragraphBackground returns highlight only when the
    // optional holds a value.
    case ParagraphBackground::highlight: look.fill = highlightFillColor(*highlight, scheme.brightness); break;
    case ParagraphBackground::flash: look.fill = withOpacity(scheme.primary, 0.14); break;
    case ParagraphBackground::focused: look.fill = withOpacity(scheme.primary, 0.06); break;
    case ParagraphBackground::none: look.fill = Qt::transparent; break;
  }
  // The highlight's fill wins over the flash's, so the border is what still shows the flash on a
  // highlighted verse. Selection suppresses it along with the other fills.
  look.border = !selected && flash && highlight.has_value();
  return look;
}

QColor highlightFillColor(HighlightColor color, Brightness brightness) {
  return withOpacity(highlightColorValue(color), brightness == Brightness::dark ? 0.32 : 0.55);
}

QColor hiddenStickyColor(StickyColor first) {
  return mixColors(stickyPaperColor(first, false), QColor(Qt::black), 0.25);
}

std::vector<Marker> paragraphMarkers(const std::optional<VerseMark>& mark, bool noted,
                                     const std::vector<Sticky>& stickies, bool showStickies, bool selected,
                                     const ColorScheme& scheme) {
  // The check replaces the whole column, so stars, memo and the rest return only when the verse is
  // no longer selected.
  if (selected) return {{MarkerKind::selectedCheck, {}, scheme.primary}};
  std::vector<Marker> markers;
  // One marker per star, each with the same tooltip: stars = 3 pushes three. Zero or less adds
  // none.
  if (mark && mark->stars > 0) {
    const QString tip = localize("중요도 별 {0}개", {QString::number(mark->stars)});
    for (int i = 0; i < mark->stars; ++i) markers.push_back({MarkerKind::star, tip, QColor(0xE0, 0xA8, 0x00)});
  }
  if (mark && mark->bookmark) markers.push_back({MarkerKind::bookmark, {}, scheme.primary});
  // Trimming serves the test alone: a note of only spaces gets no marker, while a real one keeps
  // its own spacing in the tooltip.
  if (mark && mark->note && !mark->note->trimmed().isEmpty())
    markers.push_back({MarkerKind::memo, *mark->note, scheme.primary});
  if (noted) markers.push_back({MarkerKind::noted, localize("노트에 든 절"), scheme.primary});
  // However many stickies are hidden, they share one marker: its tooltip joins their texts in list
  // order and its colour comes from the first. The emptiness test is also what makes front()
  // valid.
  if (!stickies.empty() && !showStickies) {
    QStringList texts;
    for (const Sticky& s : stickies) texts << s.text;
    markers.push_back(
        {MarkerKind::hiddenStickies, texts.join(QStringLiteral("\n—\n")), hiddenStickyColor(stickies.front().color)});
  }
  return markers;
}

VerseTapAction verseTapAction(bool anyVerseSelected, bool studyPaneShown) {
  // A running selection takes precedence over the study pane, so taps keep adding and removing
  // verses even when the pane is shown.
  if (anyVerseSelected) return VerseTapAction::toggleSelection;
  return studyPaneShown ? VerseTapAction::focusVerse : VerseTapAction::openActionSheet;
}

bool secondaryTapOpensActionSheet(bool anyVerseSelected, bool textSelected) {
  return !anyVerseSelected && !textSelected;
}

bool isWordTapVersion(const BibleVersion& version) {
  return wordHelperLanguage(version.language).has_value() && !version.hasWords;
}

bool hasOriginalWordCards(const BibleVersion& version) { return version.hasWords; }

bool wordTapOn(AppController& controller, const BibleVersion& version) {
  if (!isWordTapVersion(version)) return false;
  const auto language = wordHelperLanguage(version.language);
  return language && hasWordHelp(controller, *language);
}

bool doubleTapSelectsVerse(AppController& controller) {
  const auto& state = controller.state<ReaderState>();
  if (!state.selectedVerses.empty()) return false;
  if (state.currentVersion && wordTapOn(controller, *state.currentVersion)) return true;
  // A parallel slot can be empty, so each is tested before use. One word-tap version among those
  // shown is enough.
  for (const auto& parallel : state.parallels)
    if (parallel && wordTapOn(controller, *parallel)) return true;
  return false;
}

void toggleVerseSelection(AppController& controller, int verse) {
  auto& state = controller.state<ReaderState>();
  std::set<int> next = state.selectedVerses;
  // erase returns how many elements it removed, so 0 means the verse was not selected and has to
  // be added. With {3, 5}, toggling 5 leaves {3} and toggling 4 gives {3, 4, 5}.
  if (!next.erase(verse)) next.insert(verse);
  state.selectedVerses = std::move(next);
  Q_EMIT notices(controller).positionChanged();
  controller.notifyListeners();
}

void setFocusedVerse(AppController& controller, int verse) {
  // storeFocusedVerse is given no verse, only the controller, so the state has to hold the new one
  // before the call.
  controller.state<ReaderState>().flashVerse = verse;
  storeFocusedVerse(controller);
  Q_EMIT notices(controller).positionChanged();
  controller.notifyListeners();
}

StickyColor defaultStickyColor(AppController& controller) {
  return stickyColorByName(controller.settings().text(QStringLiteral("stickyColor")));
}

QString languageBadgeLabel(const QString& languageCode) {
  // Only the part before the first hyphen counts, in lower case: "zh-Hant" and "ZH" both look up
  // "zh".
  const QString base = languageCode.section(QLatin1Char('-'), 0, 0).toLower();
  // Each pair holds the Korean label first and the Chinese one second; the lookup below relies on
  // that order.
  static const std::map<QString, std::pair<const char*, const char*>> table{
      {QStringLiteral("ko"), {"한", "韩"}},    {QStringLiteral("en"), {"영", "英"}},
      {QStringLiteral("zh"), {"중", "中"}},    {QStringLiteral("ja"), {"일", "日"}},
      {QStringLiteral("de"), {"독", "德"}},    {QStringLiteral("fr"), {"불", "法"}},
      {QStringLiteral("es"), {"서", "西"}},    {QStringLiteral("pt"), {"포", "葡"}},
      {QStringLiteral("it"), {"이", "意"}},    {QStringLiteral("nl"), {"네", "荷"}},
      {QStringLiteral("ru"), {"러", "俄"}},    {QStringLiteral("uk"), {"우", "乌"}},
      {QStringLiteral("vi"), {"베", "越"}},    {QStringLiteral("th"), {"태", "泰"}},
      {QStringLiteral("my"), {"미", "缅"}},    {QStringLiteral("ar"), {"아", "阿"}},
      {QStringLiteral("he"), {"히", "希伯"}},  {QStringLiteral("hbo"), {"히", "希伯"}},
      {QStringLiteral("grc"), {"헬", "希腊"}}, {QStringLiteral("el"), {"헬", "希腊"}},
  };
  const UiLang lang = uiLang();
  if (lang != UiLang::en) {
    // A language missing from the table falls through to the Latin code below, so "pl" shows as
    // "PL" in every interface language.
    if (const auto it = table.find(base); it != table.end())
      return QString::fromUtf8(lang == UiLang::ko ? it->second.first : it->second.second);
  }
  if (base == QLatin1String("hbo")) return QStringLiteral("HE");
  if (base == QLatin1String("grc")) return QStringLiteral("GR");
  return base.toUpper();
}

bool showRubySetting(AppController& controller) { return controller.settings().flag(QStringLiteral("showRuby"), true); }
bool showGuideSetting(AppController& controller) {
  return controller.settings().flag(QStringLiteral("showGuide"), true);
}
bool showStickiesSetting(AppController& controller) {
  return controller.settings().flag(QStringLiteral("showStickies"), true);
}

bool studyPaneShownAt(int windowWidth, bool showGuide) { return windowWidth >= kWideLayoutWidth && showGuide; }

namespace {

// The size factor of the font module chosen for the language's script, while
// that font is loaded.
double fontModuleScale(AppController& controller, const QString& language) {
  // Each missing link ends in the neutral factor 1.0: no font group for the language, no settings
  // store, no chosen module, a module that is not loaded, or one without a recorded scale.
  const auto group = fontGroupOf(language);
  if (!group || !controller.settingsStore) return 1.0;
  const auto id = chosenFontModule(*controller.settingsStore, *group);
  if (!id || !controller.fontFamilies.contains(*id)) return 1.0;
  const auto scale = controller.fontScales.find(*id);
  return scale == controller.fontScales.end() ? 1.0 : scale->second;
}

}  // namespace

BibleTextStyle bibleTextStyle(AppController& controller, const BibleVersion& version) {
  const AppTheme& theme = currentTheme();
  BibleTextStyle style;
  // The factors multiply: a fontScale of 1.25 and a module scale of 1.1 give 18 * 1.25 * 1.1 =
  // 24.75.
  style.size = 18.0 * controller.settings().real(QStringLiteral("fontScale"), 1.0) *
               fontModuleScale(controller, version.language);
  style.lineHeight = controller.settings().real(QStringLiteral("lineHeight"), 1.7);
  style.color = theme.ink();
  // Qt tries the families in list order, so the version's own font comes first and the theme's
  // families stay last as the fallback for characters it lacks.
  QStringList families;
  if (const auto family = bibleFontFamily(controller, version.language)) families << *family;
  // Han characters of a Japanese text take their Japanese forms.
  if (version.language.section(QLatin1Char('-'), 0, 0).toLower() == QLatin1String("ja"))
    families << QStringLiteral("Noto Sans CJK JP");
  families << themeFontFamilies();
  style.font.setFamilies(families);
  // setPixelSize takes an integer, so 24.75 becomes 25 in the font while style.size keeps the
  // fraction.
  style.font.setPixelSize(qRound(style.size));
  style.font.setWeight(static_cast<QFont::Weight>(theme.text.bodyLarge.weight));
  return style;
}

BibleTextStyle verseNumberStyle(const BibleTextStyle& text) {
  const AppTheme& theme = currentTheme();
  BibleTextStyle style;
  const TextStyle& label = theme.text.labelSmall;
  style.size = label.size;
  // Only the line height is taken from the verse text; size, colour and font come from the theme,
  // so the numbers do not grow with fontScale here.
  style.lineHeight = text.lineHeight;
  style.color = theme.secondaryInk();
  // This assignment replaces the whole font, so the pixel size and weight have to be set after it.
  style.font = label.font();
  style.font.setPixelSize(qRound(style.size));
  style.font.setWeight(QFont::DemiBold);
  return style;
}

}  // namespace tarvene
