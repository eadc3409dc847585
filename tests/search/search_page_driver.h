#pragma once
// Driving the search screen as a person does: its query field, typing, and
// waiting for the result list of a search that ran.
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "search/ui/search_page.h"
#include "support/test_support.h"

namespace tarvene::test {

inline QLineEdit* searchField(SearchPage& page) { return page.findChild<QLineEdit*>("search-field"); }

// QTest types ASCII only; an input method delivers Hangul as one edit.
inline void typeQuery(SearchPage& page, const QString& text) {
  searchField(page)->setText(text);
  Q_EMIT searchField(page)->textEdited(text);
  QApplication::processEvents();
}

inline bool waitForSearchResult(SearchPage& page, int timeoutMs = 5000) {
  return waitUntil([&] {
    return page.session().searched() && !page.session().running() && page.findChild<QWidget*>("search-results");
  }, timeoutMs);
}

}  // namespace tarvene::test
