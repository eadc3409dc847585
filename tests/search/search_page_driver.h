#pragma once
// Driving the search screen as a person does: its query field, typing, and
// waiting for the result list of a search that ran.
#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <QWidget>

#include "search/ui/search_page.h"
#include "search/ui/search_result_list.h"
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
  return waitUntil(
      [&] {
        return page.session().searched() && !page.session().running() && page.findChild<QWidget*>("search-results");
      },
      timeoutMs);
}

// The result list and its rows, addressed by their keys "search-hit-<n>".
inline SearchResultView* resultView(SearchPage& page) { return page.findChild<SearchResultView*>("search-results"); }
inline QModelIndex resultRow(SearchPage& page, const QString& key) {
  SearchResultView* view = resultView(page);
  if (!view || !view->resultModel()) return {};
  const int row = view->resultModel()->rowOfKey(key);
  return row < 0 ? QModelIndex() : view->resultModel()->index(row);
}
inline QString resultTitle(SearchPage& page, const QString& key) {
  return resultRow(page, key).data(SearchResultModel::titleRole).toString();
}
inline QString resultSubtitle(SearchPage& page, const QString& key) {
  return resultRow(page, key).data(SearchResultModel::subtitleHtmlRole).toString();
}
// Scrolls the row into view and taps its middle; false when there is no such row.
inline bool tapResult(SearchPage& page, const QString& key) {
  const QModelIndex index = resultRow(page, key);
  if (!index.isValid()) return false;
  const QRect rect = resultView(page)->showRow(index.row());
  if (!rect.isValid()) return false;
  QTest::mouseClick(resultView(page)->viewport(), Qt::LeftButton, {}, rect.center());
  return true;
}

}  // namespace tarvene::test
