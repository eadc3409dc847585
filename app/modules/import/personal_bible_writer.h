#pragma once
// Writes a ParsedBible as a personal Bible module: the file the reader opens
// like any downloaded version.
#include <QString>
#include <functional>

#include "modules/import/parsed_bible.h"

namespace tarvene::bibleimport {

struct PersonalBibleInfo {
  QString createdAt;
  QString id;
  QString language;
  QString sourceName;  // file name without folders
  QString name;
  QString version;
};

// Right-to-left and unspaced scripts, told by the language code's first subtag.
bool isRightToLeftLanguage(const QString& language);
bool isUnspacedLanguage(const QString& language);

// Creates the module at `path` (no file may exist there). `progress`, when
// given, hears the share of verses written so far (0 to 1). Raises the
// database error of the first statement that fails; the caller deletes the
// unfinished file.
void writePersonalBible(const QString& path, const ParsedBible& bible, const PersonalBibleInfo& info,
                        const std::function<void(double)>& progress = {});

}  // namespace tarvene::bibleimport
