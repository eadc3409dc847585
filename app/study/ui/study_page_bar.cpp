#include "study/ui/study_page_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

#include "core/error_hooks.h"
#include "core/l10n/localize.h"
#include "core/ui/icons.h"
#include "core/ui/page_stack.h"
#include "core/ui/theme.h"

namespace tarvene {

StudyPageBar makeStudyPageBar(QWidget* page, const QString& title, const char* titleName) {
  StudyPageBar out;
  out.bar = new QWidget(page);
  out.row = new QHBoxLayout(out.bar);
  out.row->setContentsMargins(8, 8, 12, 4);
  auto* back = new QToolButton(out.bar);
  back->setObjectName(QStringLiteral("page-back"));
  back->setIcon(themedIcon(IconKind::chevronLeft, currentTheme().ink()));
  // Pages that retranslate themselves keep their bar.
  onLanguageChange(back, [back] {
    back->setToolTip(localize("뒤로"));
    back->setAccessibleName(localize("뒤로"));
  });
  back->setAutoRaise(true);
  QObject::connect(back, &QToolButton::clicked, page, guarded([page] { popPage(page); }));
  out.row->addWidget(back);
  out.title = new QLabel(title, out.bar);
  out.title->setObjectName(QString::fromLatin1(titleName));
  out.title->setTextFormat(Qt::PlainText);
  setTextRole(out.title, TextRole::titleLarge);
  out.row->addWidget(out.title, 1);
  return out;
}

QLabel* makeStudyPageMessage(const QString& text, const char* name, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignCenter);
  label->setContentsMargins(24, 0, 24, 0);
  setTextRole(label, TextRole::bodyLarge);
  return label;
}

}  // namespace tarvene
