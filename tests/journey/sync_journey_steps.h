#pragma once
// Steps the sync journeys share: one "device" per data folder, and the sync
// section reached as a person reaches it.
#include <QAbstractButton>
#include <QByteArray>
#include <QDir>
#include <QPushButton>
#include <QString>
#include <QTest>

#include "core/ui/list_row.h"
#include "journey_steps.h"
#include "support/test_support.h"
#include "sync/sync_section.h"

namespace tarvene::journey {

// Points the program's data, settings and cache folders at one device's.
inline void useSyncDevice(const QString& root) {
  for (const char* kind : {"data", "config", "cache"}) {
    const QString path = QDir(root).filePath(QString::fromLatin1(kind));
    QDir().mkpath(path);
    qputenv((QByteArray("XDG_") + QByteArray(kind).toUpper() + "_HOME").constData(), path.toUtf8());
  }
}

// Settings → "백업·동기화" → the About page with its sync section.
inline SyncSection* openSyncSection(QWidget& window) {
  auto* settings = window.findChild<QAbstractButton*>(QStringLiteral("rail-settings"));
  if (!settings) return nullptr;
  settings->click();
  ListRow* row = nullptr;
  if (!test::waitUntil([&] { return (row = shownChild<ListRow>(window, "settings-backup")); })) return nullptr;
  QTest::mouseClick(row, Qt::LeftButton);
  SyncSection* section = nullptr;
  test::waitUntil([&] { return (section = shownChild<SyncSection>(window)); });
  return section;
}

// The shown control of that name once it can be pressed (the section redraws after each run).
template <typename T = QPushButton>
T* pressable(QWidget& root, const char* name) {
  T* button = nullptr;
  test::waitUntil([&] {
    button = shownChild<T>(root, QString::fromLatin1(name));
    return button && button->isEnabled();
  });
  return button;
}

}  // namespace tarvene::journey
