#pragma once
// Zip archives of module files: a small reader of the central directory and a
// bounded extractor, and the archive as one import job, one item per member.
#include <QCoroTask>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "modules/module_manager.h"

class QFile;

namespace tarvene {

class AppController;

struct ZipMember {
  QString name;
  quint16 flags = 0;
  quint16 method = 0;
  quint32 compressedSize = 0;
  quint32 uncompressedSize = 0;
  quint32 localHeaderOffset = 0;
};

struct ZipImportResult {
  QString name;
  std::optional<InstalledModule> module;
  std::optional<QString> error;
};

inline constexpr int kMaxZipMembers = 500;
// How far a member may inflate beyond the size its directory record declares.
inline constexpr qint64 kZipInflateSlackBytes = 65536;

// Throws ModuleImportError.
std::vector<ZipMember> readZipDirectory(QFile& file);
QCoro::Task<std::vector<ZipMember>> readZipDirectoryInWorker(QString path, QString uiLanguage);
// In the worker; the localised failure, or none.
std::optional<QString> extractZipMember(const QString& zipPath, const ZipMember& member, const QString& outPath,
                                        const QString& uiLanguage);

bool isModuleFileName(const QString& name);
bool isSkippedZipName(const QString& name);

QCoro::Task<std::vector<ZipImportResult>> importZip(
    ModuleManager& manager, QString zipPath, std::function<void(const QString& id)> onReplacing,
    std::function<void(const QString& name, int index, int total)> onMemberStart,
    std::function<void(const ZipImportResult& result)> onMemberDone);
QCoro::Task<std::vector<ZipImportResult>> importZipJob(AppController& controller, QString zipPath);

}  // namespace tarvene
