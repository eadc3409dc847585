/*
 * Shows one sermon, found by its uid, with its details, its attachments and a preview of the
 * linked note, and runs the actions on it. A rebuild reads everything from the database again and
 * lays out column_ anew, so the row widgets hold no state to keep in step. Notices about this
 * sermon or its note schedule a refresh through refresh_; the star, info and delete handlers only
 * store their change and do not redraw. Editing the note, editing the info and attaching files are
 * coroutines: the page may be destroyed while they wait, so they test a QPointer before touching
 * members again.
 */
#include "notes/sermons/sermon_detail_page.h"

#include "core/ui/show_child.h"

#include <QCoroTimer>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/app_controller.h"
#include "core/debug_log.h"
#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/notices.h"
#include "core/platform/plugins.h"
#include "core/ui/grouped_section.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/snackbar.h"
#include "core/ui/theme.h"
#include "notes/note_links.h"
#include "notes/note_store.h"
#include "notes/sermons/sermon_archive.h"
#include "notes/sermons/sermon_attachments.h"
#include "notes/sermons/sermon_import.h"
#include "notes/sermons/sermon_info_dialog.h"
#include "userdb/record_time.h"
#include "userdb/user_database.h"

namespace tarvene {

namespace {

// The plain format is set before the text because QLabel otherwise guesses, and stored text that
// looks like HTML would be rendered instead of shown as written.
QLabel* selectable(const QString& text) {
  auto* label = new QLabel;
  label->setTextFormat(Qt::PlainText);
  label->setText(text);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

// Blocks until the box is closed. Only a click on the confirm button gives true, so Escape or
// closing the window counts as a refusal. That button is labelled as a deletion, which limits the
// helper to deletions.
bool askConfirm(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, title, text, QMessageBox::NoButton, parent);
  box.addButton(localize("취소"), QMessageBox::RejectRole);
  QPushButton* confirm = box.addButton(localize("삭제"), QMessageBox::AcceptRole);
  box.exec();
  return box.clickedButton() == confirm;
}

}  // namespace

SermonDetailPage::SermonDetailPage(std::shared_ptr<AppController> controller, QString uid, QWidget* parent)
    : QWidget(parent), controller_(std::move(controller)), uid_(std::move(uid)) {
  setAutoFillBackground(true);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // title_ is only the label inside the header, so its parent widget is what goes into the layout;
  // rebuild() sets the text later.
  title_ = makePageHeader(this, QString(), QStringLiteral("sermon-detail-title")).title;
  outer->addWidget(title_->parentWidget());
  auto* scroll = new QScrollArea(this);
  // The holder follows the width of the viewport, which lets the word-wrapped labels reflow when
  // the window is resized.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  outer->addWidget(scroll);
  auto* holder = new QWidget;
  auto* centre = new QHBoxLayout(holder);
  auto* content = new QWidget;
  content->setObjectName(QStringLiteral("sermon-detail-list"));
  // In a wider window the content stops growing at 900 pixels while the holder around it takes the
  // remaining width.
  content->setMaximumWidth(900);
  centre->addWidget(content);
  scroll->setWidget(holder);
  // column_ and title_ have to exist before the language hook below, since it runs the first
  // rebuild at once and that uses both.
  column_ = new QVBoxLayout(content);
  column_->setContentsMargins(20, 16, 20, 24);
  column_->setSpacing(12);
  // Built now and again, in the new words, when the UI language changes.
  onLanguageChange(this, [this] { rebuild(); });
  if (controller_) {
    // This sermon stored or deleted anywhere, or its note edited.
    connect(&notices(*controller_), &Notices::sermonChanged, this, guarded([this](const QString& uid) {
              if (uid == uid_) refresh_.schedule();
            }));
    // noteUid_ is what the last rebuild found, so the filter follows the sermon if its link
    // changes. The test for empty keeps a sermon without a note from matching a notice that
    // carries an empty uid.
    connect(&notices(*controller_), &Notices::noteChanged, this, guarded([this](const QString& uid) {
              if (!noteUid_.isEmpty() && uid == noteUid_) refresh_.schedule();
            }));
  }
}

namespace {

// Empties the layout and the rows laid out in it: a widget of a nested row
// (the buttons, a file's row) would otherwise stay on the page after a rebuild.
void clearRows(QLayout* layout) {
  // takeAt() gives up ownership of the item, so it is deleted here. A widget is not owned by its
  // item and needs its own deletion, whereas a nested layout is itself the item and goes with the
  // delete below, once the recursion has emptied it. A stretch is neither and is just deleted.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();  // gone from sight now, deleted once the event in hand is done
      // Deleting at once would be wrong: attachSermonDocuments() can rebuild from the click of a
      // button that lies in this very layout.
      w->deleteLater();
    } else if (QLayout* nested = item->layout()) {
      clearRows(nested);
    }
    delete item;
  }
}

// Shows the rows a rebuild laid out, nested rows' widgets included.
void showRows(QLayout* layout) {
  for (int i = 0; i < layout->count(); ++i) {
    QLayoutItem* item = layout->itemAt(i);
    if (QWidget* w = item->widget())
      showChild(w);
    else if (QLayout* nested = item->layout())
      showRows(nested);
  }
}

}  // namespace

void SermonDetailPage::rebuildShown() {
  rebuild();
  showRows(column_);
}

void SermonDetailPage::rebuild() {
  // This rebuild reads the current state, so a refresh still waiting would only repeat the work.
  refresh_.cancel();
  clearRows(column_);
  UserDatabase* userDb = controller_ ? controller_->userDatabase.get() : nullptr;
  SermonStore* store = sermonStoreOf(userDb);
  const auto sermon = store ? store->getSermon(uid_) : std::nullopt;
  // A sermon that is gone leaves the header without a title.
  title_->setText(sermon ? localize("설교안") : QString());
  // Everything after this block relies on a sermon and a store having been found; the buttons are
  // created only there, so their handlers do not exist on the page for a missing sermon.
  if (!sermon) {
    auto* missing = new QLabel(localize("설교안을 찾을 수 없습니다."));
    missing->setAlignment(Qt::AlignCenter);
    column_->addWidget(missing, 1);
    return;
  }
  // Kept in the member so that the noteChanged handler can recognise the note shown here.
  noteUid_ = sermon->note.value_or(QString());
  const auto note = userDb->findNoteByUid(noteUid_);

  auto* title = selectable(sermonDisplayTitle(*userDb, *sermon));
  QFont big = title->font();
  // A QFont sized in points reports a pixel size of -1, so the enlargement has to use the unit the
  // font was set in: 14 pixels become 21, and 10 points become 15.
  if (big.pixelSize() > 0)
    big.setPixelSize(big.pixelSize() * 3 / 2);
  else
    big.setPointSizeF(big.pointSizeF() * 1.5);
  big.setBold(true);
  title->setFont(big);
  column_->addWidget(title);
  column_->addWidget(new QLabel(sermonKindLabel(*sermon) + QStringLiteral(" · ") + sermon->date));

  auto* buttons = new QHBoxLayout;
  // The test is on the link, not on the note found above. When the linked note has been deleted
  // the button still appears, and openSermonNote() then tells the user that the note is missing.
  if (sermon->note) {
    auto* edit = new QPushButton(localize("설교안 편집·인쇄"));
    edit->setObjectName(QStringLiteral("sermon-open-note"));
    setButtonStyle(edit, "filled");
    connect(edit, &QPushButton::clicked, this, guarded([this] { spawn(openSermonNote()); }));
    buttons->addWidget(edit);
  }
  auto* editInfo = new QPushButton(localize("정보 수정"));
  editInfo->setObjectName(QStringLiteral("sermon-edit-info"));
  setButtonStyle(editInfo, "outlined");
  connect(editInfo, &QPushButton::clicked, this, guarded([this] { spawn(editSermonInfo()); }));
  buttons->addWidget(editInfo);
  auto* star = new QToolButton;
  star->setObjectName(QStringLiteral("sermon-star"));
  star->setToolTip(localize("즐겨찾기"));
  star->setAutoRaise(true);
  star->setText(sermon->favorite ? QStringLiteral("★") : QStringLiteral("☆"));  // its accessible text
  star->setIcon(favouriteStarIcon(sermon->favorite, currentTheme().ink()));
  star->setIconSize(QSize(22, 22));
  star->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // The handler holds its own copy, as the local sermon ends with this function. It inverts the
  // favourite as it was at this rebuild, so the page has to be rebuilt after a change for the next
  // click to invert the new value.
  connect(star, &QToolButton::clicked, this,
          guarded([this, s = *sermon] { saveSermon(*controller_, copySermonWith(s, !s.favorite)); }));
  buttons->addWidget(star);
  buttons->addStretch();
  column_->addLayout(buttons);

  QList<QWidget*> infoRows;
  const std::pair<QString, QString> info[] = {
      {localize("설교자·작성자"), sermon->author}, {localize("분류"), sermon->category},
      {localize("성경 본문"), sermon->reference},  {localize("출처·주소"), sermon->source},
      {localize("보관 메모"), sermon->memo},       {localize("등록일"), isoDatePart(sermon->created)}};
  for (const auto& [label, value] : info) {
    // Fields without a value get no row, so the section shows only what was filled in.
    if (value.isEmpty()) continue;
    auto* row = new QWidget;
    auto* box = new QVBoxLayout(row);
    auto* caption = new QLabel(label);
    caption->setForegroundRole(QPalette::PlaceholderText);
    box->addWidget(caption);
    box->addWidget(selectable(value));
    infoRows << row;
  }
  column_->addWidget(new GroupedSection(localize("설교안 정보"), infoRows));

  auto* headingRow = new QHBoxLayout;
  auto* heading = new QLabel(localize("첨부 파일"));
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  headingRow->addWidget(heading);
  headingRow->addStretch();
  auto* attach =
      new QPushButton(themedIcon(IconKind::attach, currentTheme().scheme.primary, 18), localize("파일 추가"));
  attach->setObjectName(QStringLiteral("sermon-attach"));
  setButtonStyle(attach, "text");
  // Disabled while files are being added; attachSermonDocuments() also tests busy_ itself, so a
  // second call cannot start alongside the first.
  attach->setEnabled(!busy_);
  connect(attach, &QPushButton::clicked, this, guarded([this] { spawn(attachSermonDocuments()); }));
  headingRow->addWidget(attach);
  column_->addLayout(headingRow);
  if (busy_) {
    auto* progress = new QProgressBar;
    progress->setObjectName(QStringLiteral("sermon-attach-progress"));
    // Equal limits of 0 make Qt show a moving busy bar, as no progress figure is available.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setMaximumHeight(4);
    column_->addWidget(progress);
  }
  const auto files = store->listSermonFiles(uid_);
  if (files.empty()) column_->addWidget(new QLabel(localize("첨부한 파일이 없습니다.")));
  for (const SermonFile& file : files) {
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("sermon-file-") + file.uid);
    // The selector names this one card. QLabel derives from QFrame, so a bare QFrame rule would
    // draw the border around the labels inside as well.
    card->setStyleSheet(
        QStringLiteral("QFrame#%1 { border-radius: 12px; border: 1px solid palette(mid); }").arg(card->objectName()));
    auto* row = new QHBoxLayout(card);
    auto* texts = new QVBoxLayout;
    auto* name = new QLabel;
    name->setTextFormat(Qt::PlainText);
    name->setText(file.name);
    texts->addWidget(name);
    auto* size = new QLabel(sermonFileSizeLabel(file.size));
    size->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(size);
    row->addLayout(texts, 1);
    auto* open = new QPushButton(localize("파일 열기"));
    open->setObjectName(QStringLiteral("sermon-file-open"));
    // The file is captured by value because the loop's reference is gone by the time the button is
    // clicked.
    connect(open, &QPushButton::clicked, this, guarded([this, file] { openOrSave(file, false); }));
    row->addWidget(open);
    auto* save = new QPushButton(localize("사본 저장"));
    save->setObjectName(QStringLiteral("sermon-file-save"));
    connect(save, &QPushButton::clicked, this, guarded([this, file] { openOrSave(file, true); }));
    row->addWidget(save);
    auto* remove = new QToolButton;
    remove->setObjectName(QStringLiteral("sermon-file-delete"));
    remove->setIcon(themedIcon(IconKind::trash, currentTheme().ink()));
    remove->setIconSize(QSize(20, 20));
    remove->setAutoRaise(true);
    remove->setToolTip(localize("첨부 파일 삭제"));
    connect(remove, &QToolButton::clicked, this, guarded([this, uid = file.uid] {
              if (!askConfirm(this, localize("첨부 파일 삭제"), localize("보관함에서 이 첨부 파일을 삭제할까요?")))
                return;
              deleteSermonFile(*controller_, uid_, uid);
            }));
    row->addWidget(remove);
    column_->addWidget(card);
  }
  auto* hint =
      new QLabel(localize("외부 문서는 연결된 앱에서 열고 인쇄할 수 있습니다. 수정한 파일은 다시 첨부해 주세요."));
  hint->setWordWrap(true);
  hint->setForegroundRole(QPalette::PlaceholderText);
  column_->addWidget(hint);

  if (note) {
    QString body = note->body;
    // The limit counts UTF-16 units: a body of 5000 is shown whole, one of 5001 is cut to 5000 and
    // gets the ellipsis.
    if (body.size() > 5000) body = body.left(5000) + QStringLiteral("…");
    column_->addWidget(new GroupedSection(localize("본문 미리보기"), {selectable(body)}));
  }

  auto* deleteRow = new QHBoxLayout;
  auto* del = new QPushButton(localize("설교안 삭제"));
  del->setObjectName(QStringLiteral("sermon-delete"));
  del->setFlat(true);
  connect(
      del, &QPushButton::clicked, this, guarded([this] {
        if (!askConfirm(
                this, localize("설교안 삭제"),
                localize(
                    "이 보관함의 설교 정보와 첨부 파일을 삭제합니다. 직접 작성한 노트와 가져오기 전 원본 파일은 남습니다.")))
          return;
        // The page closes itself after the deletion; if it stayed, its next rebuild would find no
        // sermon and show only the not-found message.
        deleteSermon(*controller_, uid_);
        popPage(this);
      }));
  deleteRow->addWidget(del);
  deleteRow->addStretch();
  column_->addLayout(deleteRow);
  column_->addStretch();
}

// Serves both file buttons. Failures on either path arrive as exceptions and end in the one
// message below, so none escapes into the click handler. An attachment whose data is gone ends
// either path without a message.
void SermonDetailPage::openOrSave(const SermonFile& file, bool saveCopy) {
  SermonStore* store = sermonStoreOf(controller_->userDatabase.get());
  if (!store) return;
  try {
    if (!saveCopy) {
      openSermonAttachment(*store, file);
      return;
    }
    // Read before the dialog opens, so the user is not asked for a place to save data that no
    // longer exists.
    const auto bytes = store->readSermonFileData(file.uid);
    if (!bytes) return;
    const auto& dialogs = platform::plugins().fileDialogs;
    if (!dialogs) throw std::runtime_error("No file dialog");
    // Keeps only the last part of the name for both kinds of separator, so a/b\c.pdf is suggested
    // as c.pdf.
    const QString base = file.name.section(u'/', -1).section(u'\\', -1);
    const QString path = dialogs->saveFile(localize("사본 저장"), base, {});
    // An empty path means the dialog was cancelled, which is no error and needs no message.
    if (path.isEmpty()) return;
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(*bytes) != bytes->size())
      throw std::runtime_error("Cannot write the copy");
    appMessenger().show(localize("파일을 저장했습니다."));
  } catch (const std::exception&) {
    appMessenger().show(
        localize("파일을 열거나 저장하지 못했습니다. 해당 문서를 여는 앱과 저장 위치를 확인해 주세요."));
  }
}

QCoro::Task<> SermonDetailPage::openSermonNote() {
  QPointer<SermonDetailPage> self(this);
  // This copy keeps the controller, and with it the database, alive while the editor is open, even
  // if the page is destroyed meanwhile.
  const std::shared_ptr<AppController> controller = controller_;
  SermonStore* store = sermonStoreOf(controller->userDatabase.get());
  const auto sermon = store ? store->getSermon(uid_) : std::nullopt;
  const auto linked = sermon ? controller->userDatabase->findNoteByUid(sermon->note.value_or(QString())) : std::nullopt;
  if (!linked) {
    appMessenger().show(localize("연결된 노트가 없습니다. 노트에서 삭제되었는지 확인해 주세요."));
    co_return;
  }
  auto editing = openNoteEditor(this, *controller, *linked);
  co_await std::move(editing);
  // The editor stores its last change as it goes; one turn later the note is final.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  if (!self) co_return;
  // The sermon's title follows its note.
  store = sermonStoreOf(controller->userDatabase.get());
  // The sermon is read again because it may have been changed or deleted during the editing;
  // saving the copy from before would overwrite newer values. If the sermon or the note is gone,
  // nothing is stored.
  if (const auto current = store ? store->getSermon(uid_) : std::nullopt) {
    if (const auto note = controller->userDatabase->findNoteByUid(linked->uid))
      saveSermon(*controller, copySermonWith(*current, std::nullopt, noteDisplayTitle(*note)));
  }
}

QCoro::Task<> SermonDetailPage::editSermonInfo() {
  QPointer<SermonDetailPage> self(this);
  UserDatabase* userDb = controller_->userDatabase.get();
  SermonStore* store = sermonStoreOf(userDb);
  const auto sermon = store ? store->getSermon(uid_) : std::nullopt;
  if (!sermon) co_return;
  // The dialog starts from the title the page displays, which may differ from the one stored in
  // the sermon.
  auto asking = showSermonInfoDialog(this, copySermonWith(*sermon, std::nullopt, sermonDisplayTitle(*userDb, *sermon)));
  const std::optional<Sermon> edited = co_await std::move(asking);
  // An empty result means there is nothing to store. The page is tested here as well, since
  // controller_ is its member and userDb came from it.
  if (!edited || !self) co_return;
  // A new title is written to the linked note too, because the sermon's title follows its note. An
  // equal title skips this, so the note does not get a new time without a change.
  if (const auto note = userDb->findNoteByUid(edited->note.value_or(QString())); note && note->title != edited->title)
    saveNoteWithRefs(*controller_, copyNoteWith(*note, retitled(edited->title), recordNow()));
  saveSermon(*controller_, *edited);
}

QCoro::Task<> SermonDetailPage::attachSermonDocuments() {
  if (busy_) co_return;
  QPointer<SermonDetailPage> self(this);
  // The files are read in a worker: the page may be gone when they are stored.
  const std::shared_ptr<AppController> controller = controller_;
  const QString uid = uid_;
  // Set before the rebuild, which draws the disabled button and the busy bar from it.
  busy_ = true;
  rebuild();
  try {
    const auto& dialogs = platform::plugins().fileDialogs;
    if (!dialogs) throw std::runtime_error("No file dialog");
    const QStringList files = dialogs->openFiles(localize("파일 추가"), sermonDocumentFilters());
    if (!files.isEmpty() && self) {
      auto reading = readImportDocumentsInWorker(files);
      const std::vector<ImportDocument> documents = co_await std::move(reading);
      // Uses only the local copies of the controller and uid, so files already read are still
      // stored when the page has been closed during the reading.
      attachFilesToSermon(*controller, uid, documents);
    }
  } catch (const std::exception& error) {
    debugLog(QStringLiteral("첨부 파일 추가 실패: ") + QString::fromUtf8(error.what()));
    if (self)
      appMessenger().show(localize("설교안을 저장하지 못했습니다. 파일 형식과 용량, 저장 공간을 확인해 주세요."));
  }
  if (!self) co_return;
  // Success, a cancelled dialog and a caught exception all lead here, so the button is enabled
  // again after each; only a destroyed page leaves earlier.
  busy_ = false;
  rebuild();
}

}  // namespace tarvene
