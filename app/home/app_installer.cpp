#include "home/app_installer.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>
#include <memory>

#include "core/versions.h"
#include "modules/module_jobs.h"
#include "modules/module_manager.h"

namespace tarvene {

namespace {
const QString kInstallerPrefix = QStringLiteral("Tarvene-Setup-");
const QString kFolderPrefix = QStringLiteral("tarvene-update-");

InstallerError sizeMismatch() {
  return InstallerError(QStringLiteral("FormatException"), QStringLiteral("설치 파일 크기가 맞지 않습니다"));
}

// The folders of downloads this run has under way or has just finished: the
// hourly clean-up leaves them alone.
QSet<QString>& foldersInUse() {
  static QSet<QString> folders;
  return folders;
}

bool isInstallerName(const QString& name) {
  return name.startsWith(kInstallerPrefix) && (name.endsWith(QLatin1String(".exe")) || name.endsWith(QLatin1String(".exe.part")));
}
}  // namespace

QString installerFailureText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const InstallerError& e) {
    return e.kind() + QStringLiteral(": ") + e.text();
  } catch (...) {
    return moduleErrorText(std::current_exception());
  }
}

QString cleanErrorText(const QString& text) {
  static const QRegularExpression prefix(QStringLiteral("^(Exception|HttpException|FormatException|Bad state): "));
  return QString(text).remove(prefix);
}

QCoro::Task<DownloadedInstaller> downloadInstaller(AppUpdateInfo info, InstallerDownload where,
                                                   std::function<void(qint64, qint64)> onProgress) {
  if (!info.windowsInstaller)
    throw InstallerError(QStringLiteral("Bad state"), QStringLiteral("이 버전은 앱 안에서 설치할 수 없습니다"));
  const InstallerAsset asset = *info.windowsInstaller;
  if (asset.url.scheme() != QLatin1String("https"))
    throw InstallerError(QStringLiteral("HttpException"), QStringLiteral("설치 파일 주소가 https가 아닙니다"));
  bool ownFolder = false;
  if (where.folder.isEmpty()) {
    // A folder of its own (0700) rather than a guessable name in the shared
    // temporary folder, which another local user could plant first.
    QTemporaryDir folder(QDir::temp().filePath(kFolderPrefix + QStringLiteral("XXXXXX")));
    if (!folder.isValid()) throw std::runtime_error(folder.errorString().toStdString());
    folder.setAutoRemove(false);
    where.folder = folder.path();
    ownFolder = true;
  }
  foldersInUse().insert(QDir(where.folder).absolutePath());
  const QString target = QDir(where.folder).filePath(installerFileName(info.version));
  const QString partial = target + QStringLiteral(".part");

  // A client of its own for this one download, gone in every outcome. A
  // failure resumes this frame from inside a signal of the reply (an abort at
  // the idle limit emits "finished" and goes on using the reply): the manager,
  // which owns its replies, is deleted only once that signal has returned.
  const std::unique_ptr<QNetworkAccessManager, void (*)(QNetworkAccessManager*)> http(
      new QNetworkAccessManager, [](QNetworkAccessManager* manager) { manager->deleteLater(); });
  ModuleServerClient client(http.get());
  client.timeouts = where.timeouts;
  std::unique_ptr<ModuleResponse> response;
  QFile file(partial);
  try {
    auto sending = client.send(asset.url, where.timeouts.response);
    response = co_await std::move(sending);
    if (response->status() != 200)
      throw InstallerError(QStringLiteral("HttpException"), QStringLiteral("설치 파일을 받지 못했습니다 (HTTP {0})"),
                           {QString::number(response->status())});
    if (response->contentLength().value_or(0) > asset.size) throw sizeMismatch();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
      throw std::runtime_error(file.errorString().toStdString());
    response->setIdleLimit(where.timeouts.idle);
    qint64 received = 0;
    while (true) {
      auto reading = response->read();
      const std::optional<QByteArray> chunk = co_await std::move(reading);
      if (!chunk) break;
      received += chunk->size();
      if (received > asset.size) throw sizeMismatch();
      hash.addData(*chunk);
      if (file.write(*chunk) != chunk->size()) throw std::runtime_error(file.errorString().toStdString());
      if (onProgress) onProgress(received, asset.size);
    }
    if (!file.flush()) throw std::runtime_error(file.errorString().toStdString());
    file.close();
    if (received != asset.size) throw sizeMismatch();
    const QString digest = QString::fromLatin1(hash.result().toHex());
    if (digest != asset.sha256)
      throw InstallerError(QStringLiteral("FormatException"), QStringLiteral("설치 파일의 sha256이 맞지 않습니다"));
    QFile::remove(target);
    if (!QFile::rename(partial, target)) throw std::runtime_error("could not move the installer into place");
    client.close();
    co_return DownloadedInstaller{target, digest};
  } catch (...) {
    if (response) response->abort();
    file.close();
    QFile::remove(partial);
    client.close();
    // A failed attempt leaves no folder behind (rmdir: only while it is empty).
    if (ownFolder) {
      foldersInUse().remove(QDir(where.folder).absolutePath());
      QDir().rmdir(where.folder);
    }
    throw;
  }
}

InstallerStarter& installerStarter() {
  static InstallerStarter starter = [] {
#ifdef Q_OS_WIN
    return InstallerStarter([](const QString& program, const QStringList& arguments) {
      return QProcess::startDetached(program, arguments);
    });
#else
    return InstallerStarter();
#endif
  }();
  return starter;
}

bool canInstallInApp(const AppUpdateInfo& info) {
  return installerStarter() && info.windowsInstaller && compareVersions(info.version, appVersion()) > 0;
}

void launchInstallerAndExit(const DownloadedInstaller& installer) {
  // The file waited 1.5 s in a folder of its own: check it is still the one verified.
  if (sha256OfFile(installer.path) != installer.sha256)
    throw InstallerError(QStringLiteral("FormatException"), QStringLiteral("설치 파일의 sha256이 맞지 않습니다"));
  const InstallerStarter& start = installerStarter();
  if (!start || !start(installer.path, {QStringLiteral("/SILENT"), QStringLiteral("/SUPPRESSMSGBOXES"),
                                        QStringLiteral("/NORESTART"), QStringLiteral("/CLOSEAPPLICATIONS")}))
    throw InstallerError(QStringLiteral("Exception"), QStringLiteral("설치 파일을 실행하지 못했습니다"));
  // Closing the windows lets the editors store what was typed; leaving the
  // event loop then runs the ordinary shutdown that closes the databases.
  for (QWidget* window : QApplication::topLevelWidgets()) window->close();
  QCoreApplication::exit(0);
}

void deleteStaleInstallers(const QString& tempFolder) {
  const QDir temp(tempFolder);
  // Only the names this program gives, unsorted: the system's temporary folder
  // may hold hundreds of entries, and each was looked up and sorted at every start.
  const QStringList names{kInstallerPrefix + QLatin1Char('*'), kFolderPrefix + QLatin1Char('*')};
  const QFileInfoList entries = temp.entryInfoList(
      names, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::CaseSensitive, QDir::NoSort);
  for (const QFileInfo& entry : entries) {
    if (entry.isSymLink()) continue;
    if (entry.isFile() && isInstallerName(entry.fileName())) {
      QFile::remove(entry.filePath());
    } else if (entry.isDir() && entry.fileName().startsWith(kFolderPrefix) &&
               !foldersInUse().contains(entry.absoluteFilePath())) {
      QDir folder(entry.filePath());
      for (const QFileInfo& inner : folder.entryInfoList(QDir::Files | QDir::Hidden))
        if (!inner.isSymLink() && isInstallerName(inner.fileName())) QFile::remove(inner.filePath());
      temp.rmdir(entry.fileName());  // only once it is empty
    }
  }
}

}  // namespace tarvene
