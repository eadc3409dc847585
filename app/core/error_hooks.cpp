#include "core/error_hooks.h"
#include "core/guarded_application.h"

#include <QCoroNetworkReply>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSysInfo>
#include <QWidget>
#include <sqlite3.h>
#include <exception>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>

#if __has_include(<execinfo.h>)
#include <execinfo.h>
#define TARVENE_HAS_BACKTRACE 1
#endif

#include "core/build_config.h"
#include "core/db/sqlite.h"
#include "core/debug_log.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"
#include "core/versions.h"

namespace tarvene {

namespace {

QString& reportUrlOverride() {
  static QString url;
  return url;
}

// Where the error surfaced (a guard catches after the throw site has unwound).
}  // namespace

QString captureStackTrace() {
#ifdef TARVENE_HAS_BACKTRACE
  void* frames[48];
  const int n = backtrace(frames, 48);
  char** symbols = backtrace_symbols(frames, n);
  if (!symbols) return {};
  QStringList lines;
  for (int i = 2; i < n; ++i) lines << QString::fromLocal8Bit(symbols[i]);
  free(symbols);
  return lines.join(QLatin1Char('\n'));
#else
  return {};
#endif
}

namespace {

QString platformName() {
#if defined(Q_OS_WIN)
  return QStringLiteral("windows");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#else
  return QStringLiteral("linux");
#endif
}

bool isLoopback(const QUrl& url) {
  const QString host = url.host();
  return host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1");
}

}  // namespace

QString errorText(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const LocalizedError& e) {
    return e.text();
  } catch (const db::SqliteError& e) {
    // An outside file's value past the read limit (or a write past it).
    if (e.code() == SQLITE_TOOBIG) return localize("파일에 너무 큰 항목이 있어 읽을 수 없습니다.");
    return QString::fromUtf8(e.what());
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("unknown error");
  }
  return {};
}

void reportUncaughtError(const QString& text, const QString& stack) {
  debugLog(QStringLiteral("잡지 못한 오류: ") + text + QLatin1Char('\n') + stack);
  spawn(sendErrorReport(text, stack));
}

void reportUncaughtError(std::exception_ptr error) { reportUncaughtError(errorText(error), captureStackTrace()); }

void runGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
}

void spawn(QCoro::Task<> task) {
  [](QCoro::Task<> t) -> QCoro::Task<> {
    try {
      co_await std::move(t);
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  }(std::move(task));
}

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportToolkitError(std::current_exception());
    return false;
  }
}

void reportToolkitError(std::exception_ptr error) {
  const QString text = errorText(error);
  const QString stack = captureStackTrace();
  qWarning().noquote() << text;  // the console, as Qt itself would show it
  debugLog(QStringLiteral("Qt 오류: ") + text + QLatin1Char('\n') + stack);
  spawn(sendErrorReport(text, stack));
}

void installErrorHooks() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // Last resort: an error that escaped every guard still leaves its line in the log.
  static std::terminate_handler previous = std::set_terminate([] {
    if (auto error = std::current_exception())
      debugLog(QStringLiteral("잡지 못한 오류: ") + errorText(error) + QLatin1Char('\n') + captureStackTrace());
    if (previous) previous();
    std::abort();
  });
}

QWidget* makeErrorPlaceholder(QWidget* parent) {
  auto* box = new QWidget(parent);
  box->setObjectName(QStringLiteral("error-placeholder"));
  box->setAutoFillBackground(true);
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, QColor(128, 128, 128, 20));
  pal.setColor(QPalette::WindowText, QColor(128, 128, 128));
  box->setPalette(pal);
  box->setLayoutDirection(Qt::LeftToRight);
  auto* layout = new QHBoxLayout(box);
  auto* label = new QLabel(localize("이 부분을 보여 주지 못했습니다"), box);
  label->setAlignment(Qt::AlignCenter);
  QFont f = label->font();
  f.setPointSizeF(f.pointSizeF() * 0.85);
  label->setFont(f);
  layout->addWidget(label);
  return box;
}

QWidget* buildGuarded(const std::function<QWidget*()>& build, QWidget* parent) {
  try {
    QWidget* w = build();
    if (w && parent && w->parent() != parent) w->setParent(parent);
    return w;
  } catch (...) {
    reportUncaughtError(std::current_exception());
    return makeErrorPlaceholder(parent);
  }
}

bool errorReportingEnabled() {
  try {
    return SettingsStore::instance()->flag(QStringLiteral("anonymous_error_reporting"), false);
  } catch (...) {
    return false;
  }
}

namespace {

// A path's last word is cut at a blank ("/home/a/My Notes.txt" would leave
// "Notes.txt"): when the path so far ends in a name without an extension, the
// next few blank-separated words up to one that ends in an extension belong to
// it. Reports err towards hiding too much.
qsizetype extendedPathEnd(const QString& text, qsizetype start, qsizetype end) {
  const QStringView path = QStringView(text).mid(start, end - start);
  const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
  if (path.mid(slash + 1).contains(QLatin1Char('.'))) return end;
  static const QRegularExpression withExtension(QStringLiteral(R"(\.[A-Za-z0-9]{1,8}$)"));
  static const QRegularExpression trailing(QStringLiteral(R"([:;,)\]]+$)"));
  qsizetype at = end;
  for (int words = 0; words < 4 && at < text.size() && text[at] == QLatin1Char(' '); ++words) {
    qsizetype wordEnd = at + 1;
    while (wordEnd < text.size() && !text[wordEnd].isSpace()) ++wordEnd;
    QString word = text.mid(at + 1, wordEnd - at - 1);
    if (word.isEmpty() || word.contains(QLatin1Char('/')) || word.contains(QLatin1Char('\\'))) break;
    word.remove(trailing);
    if (withExtension.match(word).hasMatch()) return at + 1 + word.size();
    at = wordEnd;
  }
  return end;
}

void replacePaths(QString& text, const QRegularExpression& pattern) {
  if (pattern.pattern().isEmpty()) return;
  QString out;
  qsizetype last = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    if (m.capturedStart() < last) continue;  // inside the words a path before took
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += QStringLiteral("[local-path]");
    last = extendedPathEnd(text, m.capturedStart(), m.capturedEnd());
  }
  out += QStringView(text).mid(last);
  text = out;
}

// Each match of the pattern replaced by what the function gives for it; a
// match it gives nothing for stays as it is.
QString replaceEachMatch(const QString& text, const QRegularExpression& pattern,
                         const std::function<std::optional<QString>(const QString&)>& replacement) {
  QString out;
  qsizetype last = 0;
  auto it = pattern.globalMatch(text);
  while (it.hasNext()) {
    const auto m = it.next();
    const std::optional<QString> with = replacement(m.captured());
    if (!with) continue;
    out += QStringView(text).mid(last, m.capturedStart() - last);
    out += *with;
    last = m.capturedEnd();
  }
  out += QStringView(text).mid(last);
  return out;
}

// What the user wrote (a note's title, a search, a file name) reaches
// exception texts in quotes; the quotes stay to show that something was there.
QString redactQuoted(const QString& input) {
  static const QRegularExpression quoted(
      QStringLiteral(R"(("|“)[^"”\n]+("|”)|(?<!\w)('|‘)[^'’\n]+('|’)(?!\w)|「[^」\n]+」|『[^』\n]+』)"),
      QRegularExpression::UseUnicodePropertiesOption);
  return replaceEachMatch(input, quoted, [](const QString& whole) -> std::optional<QString> {
    return whole.front() + QStringLiteral("[text]") + whole.back();
  });
}

}  // namespace

QString redactReportText(const QString& input) {
  QString text = redactQuoted(input);
  // The user's own home folder first: it may hold blanks that no pattern can tell apart.
  static const QRegularExpression homePath = [] {
    const QString home = QDir::homePath();
    if (home.size() <= 1) return QRegularExpression();
    const QString rest = QStringLiteral(R"((?:[\\/][^\s]*)?(?: [^\s\\/]*[\\/][^\s]*)*)");
    return QRegularExpression(QStringLiteral("(?:") + QRegularExpression::escape(home) + QLatin1Char('|') +
                                  QRegularExpression::escape(QDir::toNativeSeparators(home)) + QLatin1Char(')') + rest,
                              QRegularExpression::CaseInsensitiveOption);
  }();
  replacePaths(text, homePath);
  // The data and settings folders may lie outside the home folder, blanks and
  // all: taken as they are set now, not when the first report was made.
  for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
    const QString folder = QDir::cleanPath(qEnvironmentVariable(variable));
    if (folder.size() <= 1 || !folder.startsWith(QLatin1Char('/'))) continue;
    const QRegularExpression folderPath(QRegularExpression::escape(folder) +
                                        QStringLiteral(R"((?:/[^\s]*)?(?: [^\s/]*/[^\s]*)*)"));
    replacePaths(text, folderPath);
  }
  static const QRegularExpression windowsPath(
      QStringLiteral(R"((?<![A-Za-z0-9])[A-Za-z]:[\\/][^\s]*(?: [^\s\\/]*[\\/][^\s]*)*)"));
  static const QRegularExpression posixHome(
      QStringLiteral(R"((?:/(?:home|Users|var/home|export/home)/[^/\s]+|/root)(?:/[^\s]*)?(?: [^\s/]*/[^\s]*)*)"));
  // Any other absolute path ("/media/…", "/tmp/…", "/data/…") and any path
  // below a home ("~/…"). Only the program and library folders, the same on
  // every machine, stay readable in a stack; the path of a request line is no
  // local path.
  static const QRegularExpression otherAbsolute(QStringLiteral(
      R"((?<![\w.:/~\\-])(?<!GET )(?<!POST )(?<!PUT )(?<!HEAD )(?<!DELETE )/(?!(?:usr|lib|lib64|proc/self)/)[^\s/][^\s]*(?: [^\s/]*/[^\s]*)*)"));
  static const QRegularExpression homeRelative(
      QStringLiteral(R"((?<![\w.:/~\\-])~[A-Za-z0-9._-]*/[^\s]*(?: [^\s/]*/[^\s]*)*)"));
  static const QRegularExpression uncPath(QStringLiteral(R"(\\\\[^\s\\]+\\[^\s]*)"));
  static const QRegularExpression email(QStringLiteral(R"([\w.+-]+@[\w.-]+\.[A-Za-z]{2,})"));
  static const QRegularExpression queryToken(
      QStringLiteral(
          R"(([?&;](?:access_token|refresh_token|id_token|token|key|api_key|apikey|code|secret|client_secret|sig|signature|password|auth)=)[^&\s#]+)"),
      QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression bearer(QStringLiteral(R"(\b(Bearer|Basic)\s+[A-Za-z0-9._~+/=-]+)"),
                                         QRegularExpression::CaseInsensitiveOption);
  static const QRegularExpression longToken(QStringLiteral(R"((?<![\w.~+/=-])[A-Za-z0-9_~+/=.-]{20,}(?![\w~+/=-]))"));
  static const QRegularExpression keyWord(QStringLiteral(R"(\b[0-9A-Za-z]{16}\b)"));
  const QString marker = QStringLiteral("[redacted]");
  replacePaths(text, windowsPath);
  replacePaths(text, uncPath);
  replacePaths(text, posixHome);
  replacePaths(text, homeRelative);
  replacePaths(text, otherAbsolute);
  text.replace(email, QStringLiteral("[email]"));
  text.replace(queryToken, QStringLiteral("\\1") + marker);
  text.replace(bearer, QStringLiteral("\\1 ") + marker);
  // Long runs that look random (letters with several digits) are keys or tokens;
  // mangled C++ names in a stack ("_Z…") and plain words stay readable.
  QString out = replaceEachMatch(text, longToken, [&](const QString& word) -> std::optional<QString> {
    const auto digits = std::count_if(word.begin(), word.end(), [](QChar c) { return c.isDigit(); });
    const auto letters = std::count_if(word.begin(), word.end(), [](QChar c) { return c.isLetter(); });
    if (word.startsWith(QLatin1String("_Z")) || digits < 3 || letters < 3) return std::nullopt;
    return marker;
  });
  out.replace(keyWord, marker);
  return out;
}

QByteArray errorReportBody(const QString& error, const QString& stack) {
  nlohmann::ordered_json body;
  body["error"] = error.left(2000).toStdString();
  body["stack"] = stack.left(6000).toStdString();
  body["version"] = appVersion().toStdString();
  body["platform"] = platformName().toStdString();
  return QByteArray::fromStdString(body.dump());
}

void setErrorReportUrlForTesting(const QString& url) { reportUrlOverride() = url; }

QCoro::Task<> sendErrorReport(QString error, QString stack) {
  try {
    if (!errorReportingEnabled()) co_return;
    const QString address =
        reportUrlOverride().isEmpty() ? QString::fromUtf8(build::errorReportUrl) : reportUrlOverride();
    if (address.isEmpty()) co_return;  // this build reports nowhere
    const QUrl url(address);
    // Reports leave the computer only encrypted; plain http is for a local test endpoint.
    if (!url.isValid() ||
        !(url.scheme() == QLatin1String("https") || (url.scheme() == QLatin1String("http") && isLoopback(url)))) {
      debugLog(QStringLiteral("오류 보고를 보내지 못했습니다: ") + QStringLiteral("invalid endpoint"));
      co_return;
    }
    const QByteArray body = errorReportBody(redactReportText(error), redactReportText(stack));
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    request.setTransferTimeout(8000);
    std::unique_ptr<QNetworkReply> reply(manager.post(request, body));
    co_await reply.get();
    if (reply->error() != QNetworkReply::NoError)
      debugLog(QStringLiteral("오류 보고를 보내지 못했습니다: ") + reply->errorString());
  } catch (const std::exception& e) {
    debugLog(QStringLiteral("오류 보고를 보내지 못했습니다: ") + QString::fromUtf8(e.what()));
  }
}

}  // namespace tarvene
