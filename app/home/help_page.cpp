/*
 * Builds the help page from a static table of topics and from the window actions that have a key.
 * The constructor puts in the quick links and the first two topics at once; a paint-driven
 * callback then adds one further topic per call and, last of all, the shortcut list. Both paths
 * insert above a trailing stretch in the same column, so that stretch has to be there before the
 * first topic goes in. Tips whose route is not registered are skipped while a topic is built, and
 * texts are localised at that moment, not in the table.
 */
#include "home/help_page.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <memory>
#include <vector>

#include "core/app_controller.h"
#include "core/l10n/localize.h"
#include "core/ui/grouped_section.h"
#include "core/ui/paint_slices.h"
#include "core/ui/show_child.h"
#include "core/ui/theme.h"
#include "core/ui/wrap_label.h"
#include "home/home_frame.h"
#include "home/settings_widgets.h"
#include "home/study_tools.h"

namespace tarvene {

// The table is built on the first call and lives until the program ends, so the page may keep a
// reference to it in its paint callback. The texts stay Korean source strings here; topicItem
// localises them, which lets one table serve a change of language.
const std::vector<HelpTopic>& helpTopics() {
  static const std::vector<HelpTopic> topics = {
      {HomeIcon::book,
       "읽기",
       {
           {"위쪽 책 이름(예: 요한복음 3장)을 누르면 구약·신약 → 책 → 장 → 절 순서로 고릅니다. 위 칸에 \"요 3:16\", \"시편 23\"을 치면 바로 갑니다 (Ctrl + G)."},
           {"절을 누르면 메모·밑줄·형광펜·책갈피와 함께 중요도 별(★ 1~3개)을 매길 수 있습니다. 책갈피·메모 화면의 \"★ 중요\"에서 별이 많은 절부터 모아 봅니다."},
           {"설정 → 성경 글꼴에서 언어마다 본문 글꼴을 고릅니다."},
           {"보기 설정(글자 크기)에서 화면 색을 고릅니다: 흰 종이·누런 종이·초록(눈 편하게)·고대비, 어두울 때는 검정(OLED)·고대비. 줄 간격과 기기 색(배경화면 색)도 여기서."},
           {"절을 누르면 책갈피·형광펜·밑줄·메모·포스트잇·노트·역본 비교 메뉴가 열립니다."},
           {"절 번호에 마우스를 올리거나(컴퓨터) 길게 누르면(휴대폰·태블릿) 원어·관주·메모·인물을 바로 봅니다."},
           {"글을 길게 눌러(또는 끌어) 고르면 성경에서 찾기·사전·원어 사전·노트에 넣기로 바로 보낼 수 있습니다."},
           {"휴대폰은 좌우로 밀어 장을 넘기고, ⋮ 메뉴에서 나란히 보기·책 모양·소리 내어 읽기를 고릅니다."},
       }},
      {HomeIcon::compass,
       "공부",
       {
           {"넓은 화면에서는 오른쪽 \"본문 안내\"가 누른 절의 주석·관주·원어·인물·지명·내 기록을 모아 보입니다."},
           {"인물·지명·연표에서 사람의 가족과 사건, 장소의 지도, 시대별 사건을 봅니다.", "atlas/hub"},
           {"주제 성구 사전(Lumo)에서 \"믿음\", \"기도\" 같은 주제를 찾으면 소주제별로 말씀이 모여 있습니다. 주소에 마우스를 올리면 본문이, 누르면 펼쳐 읽기가 됩니다. 절 메뉴에는 그 절이 든 주제가 나옵니다.", "search/topical-index"},
           {"원어 문법 검색으로 헬라어·히브리어를 형태(시제·태·법, 어간 등)로 찾고, 스트롱 화면에서 낱말 통계를 봅니다.", "original/grammar-search"},
       }},
      {HomeIcon::pencilSquare,
       "기록",
       {
           {"노트에 \"요 3:16\"처럼 쓰면 그 절과 이어지고, \"#설교\"처럼 쓰면 태그로 모아 봅니다."},
           {"책갈피·메모 화면에서 책갈피·메모·형광펜(색별)·밑줄을 모아 봅니다."},
           {"설정 → 백업·동기화에서 기록을 파일로 백업하고, 그 파일을 다른 컴퓨터에서 가져와 합칩니다."},
       }},
      {HomeIcon::speaker,
       "설교·발표",
       {
           {"노트의 📣 단추: 슬라이드로 발표(문단·구절마다 한 장), 구절 본문을 채운 원고 복사·공유."},
           {"여러 절을 고르면 복사·공유·노트에 넣기·역본 비교·발표 화면을 쓸 수 있습니다."},
       }},
      {HomeIcon::bookCircle,
       "내 성경 가져오기",
       {
           {"NIV 등 저작권이 있는 역본은 타르벤에 들어 있지 않습니다. 직접 구입했거나 쓰도록 허락받은 성경 파일이 있으면 자료 관리 → \"내 성경 가져오기\"로 가져와 이 기기에서 개인적으로 읽을 수 있습니다 (업데이트·백업·동기화로 올라가지 않습니다). 지원 형식: USFM(.usfm·.sfm, 묶은 .zip), OSIS XML, MySword(.bbl.mybible), MyBible(.SQLite3), e-Sword(.bblx, 잠기지 않은 것), 표 글(.txt·.tsv·.csv — \"창 1:1 본문\" 또는 \"책 장 절 본문\")."},
       }},
  };
  return topics;
}

// A null route id counts as available without asking the route table, so plain tips show in every
// build.
bool helpTipAvailable(const HelpTip& tip) {
  return !tip.needs || routeTable().registered(QString::fromLatin1(tip.needs));
}

// An action with several keys is listed with its first one, and an action without a key gets no
// row. The two fixed rows at the end have an empty action id, which shortcutItem passes on as an
// empty "frameAction" property.
std::vector<ShortcutRow> shortcutRows(const AppController& controller) {
  std::vector<ShortcutRow> rows;
  for (const AppAction* action : availableFrameActions(controller))
    if (!action->shortcuts.isEmpty())
      rows.push_back({shortcutText(action->shortcuts.first()), localize(action->title), action->id});
  rows.push_back({localize("책 모양 보기: ← → · PageUp/PageDown · 스페이스"), localize("책장 넘기기"), {}});
  rows.push_back({localize("발표 화면: ← → · 스페이스 · Esc"), localize("넘기기 · 나가기"), {}});
  return rows;
}

namespace {

// A tip's text wraps to whatever width its row has; only its height at that
// width is measured. A plain label would also work out a preferred and a
// least shape for its markup (five layouts of the whole text) that the column,
// which gives every tip its full width, never uses.
class HelpTipLabel final : public WrapLabel {
 public:
  using WrapLabel::WrapLabel;
  // Both hints give the same size, which depends on the font alone and not on the text: with an
  // average character of 7 px and a line of 18 px it is 84 x 18. The row's stretch then widens the
  // label to what is left beside the bullet.
  QSize sizeHint() const override { return minimumSizeHint(); }
  QSize minimumSizeHint() const override {
    const QFontMetrics metrics = fontMetrics();
    return {metrics.averageCharWidth() * 12, metrics.lineSpacing()};
  }
};

// The item comes back without a parent and the caller hands it to a section. A topic whose tips
// are all unavailable would still show its icon and title.
QWidget* topicItem(const HelpTopic& topic) {
  const auto& theme = currentTheme();
  auto* item = new QWidget;
  auto* column = new QVBoxLayout(item);
  column->setContentsMargins(16, 14, 16, 14);
  column->setSpacing(0);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  auto* icon = new QLabel(item);
  icon->setPixmap(homeIconPixmap(topic.icon, topic.icon == HomeIcon::book, theme.scheme.primary, 22));
  titleRow->addWidget(icon);
  auto* title = new QLabel(localize(topic.title), item);
  setTextRole(title, TextRole::titleMedium);
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addSpacing(6);
  // The gap goes before a shown tip except the first, so a skipped tip leaves no double gap: of
  // three tips with the second unavailable, two rows and one gap of 6 px remain.
  bool first = true;
  for (const HelpTip& helpTip : topic.tips) {
    if (!helpTipAvailable(helpTip)) continue;
    if (!first) column->addSpacing(6);
    first = false;
    // The bullet stands apart so that a long tip wraps under its own first line.
    auto* row = new QHBoxLayout;
    row->setSpacing(0);
    auto* bullet = new QLabel(QStringLiteral("•  "), item);
    setTextRole(bullet, TextRole::bodyMedium);
    bullet->setStyleSheet(QStringLiteral("color: %1;").arg(theme.secondaryInk().name()));
    row->addWidget(bullet, 0, Qt::AlignTop);
    auto* tip = new HelpTipLabel(QString(), item);
    setTextRole(tip, TextRole::bodyMedium);
    tip->setTextFormat(Qt::RichText);
    // Rich text is used for the line height, which a plain label has no setting for. The text is
    // escaped first, so a "<" or "&" in a translation appears as written and is not read as
    // markup.
    tip->setText(
        QStringLiteral("<div style=\"line-height: 150%;\">%1</div>").arg(localize(helpTip.text).toHtmlEscaped()));
    tip->setObjectName(QStringLiteral("help-tip"));
    // The label's own text is now markup, so the unescaped wording is kept beside it as a
    // property.
    tip->setProperty("plainText", localize(helpTip.text));
    row->addWidget(tip, 1);
    column->addLayout(row);
  }
  return item;
}

QWidget* shortcutItem(const ShortcutRow& shortcut) {
  const auto& theme = currentTheme();
  auto* item = new QWidget;
  auto* row = new QHBoxLayout(item);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(12);
  auto* description = new QLabel(shortcut.description, item);
  description->setObjectName(QStringLiteral("help-shortcut-description"));
  setTextRole(description, TextRole::bodyLarge);
  description->setWordWrap(true);
  row->addWidget(description, 1);
  auto* key = new QLabel(shortcut.key, item);
  key->setObjectName(QStringLiteral("help-shortcut-key"));
  key->setProperty("frameAction", shortcut.action);
  setTextRole(key, TextRole::labelMedium);
  key->setAlignment(Qt::AlignCenter);
  key->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 6px; padding: 3px 8px; }")
                         .arg(opaqueFillColor(theme).name()));
  row->addWidget(key, 0, Qt::AlignVCenter);
  return item;
}

}  // namespace

HelpPage::HelpPage(AppController& controller, std::function<void()> back, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("help-page"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  QVBoxLayout* column = nullptr;
  QWidget* body = nullptr;
  // The scaffold fills `column` and `body` through its arguments; both are null before this call
  // and are used right after it.
  QWidget* page = settingsScaffold(QStringLiteral("help-content"), localize("도움말·단축키"), std::move(back), column,
                                   body, 8, kHelpContentWidth);
  page->setParent(this);
  outer->addWidget(page);
  column_ = body;
  body->setObjectName(QStringLiteral("help-column"));

  auto* links = new QWidget;
  auto* linksBox = new QVBoxLayout(links);
  linksBox->setContentsMargins(12, 12, 12, 12);
  linksBox->addWidget(new StudyToolLinks(controller, links));
  auto* quick = new GroupedSection(localize("바로 가기"), {links}, 60);
  quick->setObjectName(QStringLiteral("help-quick-links"));
  column->addWidget(quick);

  // A section goes in at count - 1, directly above the last item. With n items and the stretch at
  // n - 1, the section takes that place and the stretch moves to n. Called before addStretch, it
  // would land above the quick links instead.
  const auto addTopic = [column](const HelpTopic& topic) {
    auto* section = new GroupedSection(QString(), {topicItem(topic)}, 60);
    section->setObjectName(QStringLiteral("help-topic"));
    column->insertWidget(column->count() - 1, section);
    showChild(section);
  };
  column->addStretch(1);
  // The first view holds the quick links and the first topics; the rest are
  // put in under it once it has painted, a few at a time.
  const std::vector<HelpTopic>& topics = helpTopics();
  constexpr size_t kFirstTopics = 2;
  for (size_t i = 0; i < topics.size() && i < kFirstTopics; ++i) addTopic(topics[i]);
  // The counter is shared because the callback outlives this constructor and a non-mutable lambda
  // could not advance a plain copy. It starts at 2: with five topics, three calls add the topics
  // 2, 3 and 4, and the fourth adds the shortcuts and returns false.
  auto next = std::make_shared<size_t>(kFirstTopics);
  AppController* c = &controller;
  new PaintSlices(this, [this, c, column, addTopic, next, &topics] {
    if (*next < topics.size()) {
      addTopic(topics[(*next)++]);
      return true;
    }
    QList<QWidget*> keys;
    // The rows are gathered in this last step, so they show the actions available then and not
    // those at the time the page was opened. The controller has to outlive the page for that.
    for (const ShortcutRow& shortcut : shortcutRows(*c)) keys << shortcutItem(shortcut);
    auto* shortcuts = new GroupedSection(localize("키보드 단축키 (컴퓨터)"), keys, 16);
    shortcuts->setObjectName(QStringLiteral("help-shortcuts"));
    column->insertWidget(column->count() - 1, shortcuts);
    showChild(shortcuts);
    // Set after the shortcuts are in, together with the false that ends the slices; until then
    // complete() tells that sections are still to come.
    complete_ = true;
    return false;
  });
}

}  // namespace tarvene
