#pragma once
// Printing goes through the user's browser: a page is served for a short while
// from a loopback server under an unguessable path and opened in the browser,
// whose own dialog prints it or saves a PDF. One server runs at a time.
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <vector>

class QWidget;

namespace tarvene {

// Builds the whole page for the script nonce the server hands it.
using PrintPageBuilder = std::function<QString(const QString& nonce)>;

struct PrintTable {
  QStringList headers;
  std::vector<QStringList> rows;
  QString description;
  QString title;
  QString footer;
};

// "&", "<" and ">" as entities; nothing else changes.
QString escapeHtmlText(const QString& text);

// The table page of printTable, for the given nonce.
QString printTablePage(const PrintTable& table, const QString& nonce);

// Starts the print server for the page (closing the one before) and returns the
// page's address. Throws when no port can be bound.
QUrl startPrintServer(const PrintPageBuilder& pageBuilder);
// Closes the current print server, if any (the program's end, tests).
void stopPrintServer();

// Serves the page and asks the browser to open it; a failure is shown on a
// snackbar while the context is still shown and never rethrown.
QCoro::Task<> openPrintPage(QWidget* context, PrintPageBuilder pageBuilder);
QCoro::Task<> printTable(QWidget* context, PrintTable table);

// Opens a web address in the browser. Only http and https (and mailto) are
// opened: text of a module can name any scheme, and a file: or custom address
// must never start a local program. False, with the snackbar, otherwise.
bool openSiteInBrowser(QWidget* context, const QString& address);

}  // namespace tarvene
