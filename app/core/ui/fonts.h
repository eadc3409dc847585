#pragma once
// Bible text fonts by script group: the user's font module per group, else the
// built-in family of the language, else the theme's font. Also the UI typeface
// that ships with the program and the loading of font modules.
#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <optional>

namespace tarvene {

class AppController;
class SettingsStore;

enum class FontGroup { ko, zh, ja, he, grc, latin };

QList<FontGroup> allFontGroups();
QString fontGroupName(FontGroup group);
std::optional<FontGroup> fontGroupFromName(const QString& name);
QString fontGroupLabel(FontGroup group);   // localised
QString fontGroupSample(FontGroup group);  // one line in the group's script

// The installed families that stand for the built-in Bible fonts.
inline constexpr const char* kBuiltinChineseFamily = "Noto Sans CJK SC";
inline constexpr const char* kBuiltinHebrewFamily = "Noto Serif Hebrew";
inline constexpr const char* kBuiltinGreekFamily = "Gentium Plus";

std::optional<FontGroup> fontGroupOf(const QString& languageCode);
// None means the theme's font.
std::optional<QString> defaultFontFamily(const QString& languageCode);

// "bibleFonts": FontGroup name → font-module id; empty when absent or malformed.
std::map<QString, QString> bibleFontChoices(const SettingsStore& settings);
std::optional<QString> chosenFontModule(const SettingsStore& settings, FontGroup group);
std::optional<QString> bibleFontFamily(const AppController& controller, const QString& languageCode);
// Plain text as rich text in which each run of Greek or Hebrew (with its
// accents, breathings and points) is set in that script's family, so that a
// lesson's inline words read in the Bible text's font, not the UI font. An
// empty family leaves its script's runs in the label's font.
QString withOriginalScriptFonts(const QString& plain, const QString& greekFamily, const QString& hebrewFamily);

// The font families installed on the computer, for the note editor's font
// choice: the lines of `text` trimmed, without blanks, vertical-writing variants
// ("@…") and symbol fonts, each kept once (exactly), sorted by the lower-cased
// names.
QStringList parseFontFamilyList(const QString& text);
// The toolkit's families through that filter; empty in the test mode.
QStringList listInstalledFontFamilies();
// Queried once per run; every later call gets the same list, also when empty.
QStringList installedFontFamilies(AppController& controller);

// Registers the bundled UI typeface (the .otf files beside the program); returns
// the number of faces registered. Safe to call more than once, from any thread.
int registerBundledFonts();
// The families of those faces (registering them first).
const QStringList& bundledFontFamilies();
// Where fontconfig took those faces from as one folder, whose scan it keeps in
// the user's font cache; empty when they were registered one by one (the
// toolkit had listed its fonts before) or there are none.
QString bundledFontFolder();

// One font module read from its file (no toolkit state touched).
struct FontModuleData {
  QString family;
  double scale = 1.0;
  QList<QByteArray> faces;  // in ascending weight
};
// Throws LocalizedError when the file cannot be read or lacks a family or a blob face.
FontModuleData readFontModule(const QString& path);
// Registers the faces under the family (all or none); throws when the toolkit rejects one.
void registerFontFaces(const FontModuleData& data);
struct LoadedFont {
  QString family;
  double scale = 1.0;
};
// Reads the module on a worker, then registers its faces on the event loop.
QCoro::Task<LoadedFont> loadFontModule(QString path);

// An installed font module, as the module registry lists it.
struct FontModuleRef {
  QString id;
  QString path;  // absolute
};

// Loads each of the installed font modules (in registry order) not loaded yet,
// one after another, then notifies; a module that fails is skipped. Never throws.
QCoro::Task<> loadFontModules(AppController& controller, QList<FontModuleRef> modules);

}  // namespace tarvene
