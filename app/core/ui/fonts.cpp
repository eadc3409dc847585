#include "core/ui/fonts.h"

#include <sqlite3.h>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <mutex>
#include <nlohmann/json.hpp>
#ifdef TARVENE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

#include "core/app_controller.h"
#include "core/db/sqlite.h"
#include "core/json_depth.h"
#include "core/l10n/localize.h"
#include "core/settings_store.h"

namespace tarvene {

namespace {

struct GroupEntry {
  FontGroup group;
  const char* name;
};
constexpr GroupEntry kGroups[] = {{FontGroup::ko, "ko"}, {FontGroup::zh, "zh"},   {FontGroup::ja, "ja"},
                                  {FontGroup::he, "he"}, {FontGroup::grc, "grc"}, {FontGroup::latin, "latin"}};

// The part before the first "-", lower-cased ("_" is no separator here).
QString primaryLanguage(const QString& code) { return code.section(QLatin1Char('-'), 0, 0).toLower(); }

bool isOneOf(const QString& value, std::initializer_list<const char*> options) {
  for (const char* o : options)
    if (value == QLatin1String(o)) return true;
  return false;
}

}  // namespace

QList<FontGroup> allFontGroups() {
  QList<FontGroup> out;
  for (const auto& g : kGroups) out << g.group;
  return out;
}

QString fontGroupName(FontGroup group) { return QString::fromLatin1(kGroups[static_cast<int>(group)].name); }

std::optional<FontGroup> fontGroupFromName(const QString& name) {
  for (const auto& g : kGroups)
    if (name == QLatin1String(g.name)) return g.group;
  return std::nullopt;
}

QString fontGroupLabel(FontGroup group) {
  switch (group) {
    case FontGroup::ko: return localize("한국어");
    case FontGroup::zh: return localize("중국어");
    case FontGroup::ja: return localize("일본어");
    case FontGroup::he: return localize("히브리어·아람어");
    case FontGroup::grc: return localize("헬라어");
    case FontGroup::latin: return localize("로마자 (영어·유럽어 등)");
  }
  return {};
}

QString fontGroupSample(FontGroup group) {
  switch (group) {
    case FontGroup::ko: return QStringLiteral("태초에 하나님이 천지를 창조하시니라");
    case FontGroup::zh: return QStringLiteral("起初，神创造天地。");
    case FontGroup::ja: return QStringLiteral("初めに、神は天と地を創造された。");
    case FontGroup::he: return QStringLiteral("בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ");
    case FontGroup::grc: return QStringLiteral("Ἐν ἀρχῇ ἦν ὁ λόγος, καὶ ὁ λόγος ἦν πρὸς τὸν θεόν");
    case FontGroup::latin: return QStringLiteral("In the beginning God created the heaven and the earth.");
  }
  return {};
}

std::optional<FontGroup> fontGroupOf(const QString& languageCode) {
  const QString p = primaryLanguage(languageCode);
  if (p == QLatin1String("ko")) return FontGroup::ko;
  if (p == QLatin1String("zh")) return FontGroup::zh;
  if (p == QLatin1String("ja")) return FontGroup::ja;
  if (isOneOf(p, {"he", "hbo", "heb", "arc"})) return FontGroup::he;
  if (isOneOf(p, {"grc", "el", "gr"})) return FontGroup::grc;
  if (isOneOf(p, {"en", "de", "fr", "es", "it", "nl", "pt", "vi", "ru", "uk", "la", "id", "ms"}))
    return FontGroup::latin;
  return std::nullopt;
}

std::optional<QString> defaultFontFamily(const QString& languageCode) {
  const QString p = primaryLanguage(languageCode);
  if (p == QLatin1String("zh")) return QString::fromLatin1(kBuiltinChineseFamily);
  if (isOneOf(p, {"he", "hbo", "heb", "arc"})) return QString::fromLatin1(kBuiltinHebrewFamily);
  if (isOneOf(p, {"grc", "el", "gr"})) return QString::fromLatin1(kBuiltinGreekFamily);
  return std::nullopt;
}

std::map<QString, QString> bibleFontChoices(const SettingsStore& settings) {
  std::map<QString, QString> out;
  const auto raw = settings.getString(QStringLiteral("bibleFonts"));
  if (!raw) return out;
  const auto json = parseJsonWithinOrDiscarded(raw->toStdString());
  if (!json.is_object()) return out;
  for (const auto& [key, value] : json.items()) {
    // One member of another type makes the whole value malformed.
    if (!value.is_string()) return {};
    out[QString::fromStdString(key)] = QString::fromStdString(value.get<std::string>());
  }
  return out;
}

std::optional<QString> chosenFontModule(const SettingsStore& settings, FontGroup group) {
  const auto choices = bibleFontChoices(settings);
  const auto it = choices.find(fontGroupName(group));
  if (it == choices.end()) return std::nullopt;
  return it->second;
}

std::optional<QString> bibleFontFamily(const AppController& controller, const QString& languageCode) {
  if (const auto group = fontGroupOf(languageCode); group && controller.settingsStore) {
    if (const auto id = chosenFontModule(*controller.settingsStore, *group)) {
      const auto it = controller.fontFamilies.find(*id);
      if (it != controller.fontFamilies.end()) return it->second;
    }
  }
  return defaultFontFamily(languageCode);
}

namespace {

QStringList& bundledFamilies() {
  static QStringList families;
  return families;
}

// The cuts of the weights the screens use (400, 500, 600, 700), the only ones
// the build puts beside the program. Registered one by one, any other cut
// found there is left out: each is a full read of a 1.5 MB font at start, and
// a weight without its own cut is drawn with the nearest one.
bool usedCut(const QFileInfo& file) {
  static const QStringList used{QStringLiteral("Regular"), QStringLiteral("Medium"), QStringLiteral("SemiBold"),
                                QStringLiteral("Bold")};
  const QString base = file.completeBaseName();
  const qsizetype dash = base.lastIndexOf(QLatin1Char('-'));
  return dash < 0 || used.contains(base.mid(dash + 1));
}

// The folder whose faces went to fontconfig as one (empty when they were
// registered one by one).
QString& bundledFolder() {
  static QString dir;
  return dir;
}

#ifdef TARVENE_FONTCONFIG
// Hands the folder to fontconfig, which keeps what it read of the faces in the
// user's font cache: a later start reads none of the files (each is about
// 1.5 ms of scanning). Qt takes the faces up with the system's fonts when it
// first lists them. Returns the faces' families (none when the folder could
// not be added).
QStringList addFolderToFontconfig(const QString& dir, int* faces = nullptr) {
  const QByteArray path = QFile::encodeName(dir);
  if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8*>(path.constData()))) return {};
  QStringList families;
  int count = 0;
  const QString prefix = dir + QLatin1Char('/');
  FcFontSet* set = FcConfigGetFonts(nullptr, FcSetApplication);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch ||
        !QFile::decodeName(reinterpret_cast<const char*>(file)).startsWith(prefix))
      continue;
    ++count;
    FcChar8* family = nullptr;
    for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n) {
      const QString name = QString::fromUtf8(reinterpret_cast<const char*>(family));
      if (!families.contains(name)) families << name;
    }
  }
  if (faces) *faces = count;
  return families;
}
#endif

// Qt's removal of an application font drops every one of them from fontconfig,
// the bundled folder's too; Qt adds its own back when it lists the fonts again,
// the folder is added back here.
void keepBundledFolderAfterRemoval() {
#ifdef TARVENE_FONTCONFIG
  if (!bundledFolder().isEmpty()) addFolderToFontconfig(bundledFolder());
#endif
}

}  // namespace

const QStringList& bundledFontFamilies() {
  registerBundledFonts();
  return bundledFamilies();
}

QString bundledFontFolder() {
  registerBundledFonts();
  return bundledFolder();
}

int registerBundledFonts() {
  // Once per process, from whichever thread asks first (the start asks on a
  // worker); a second caller waits for the first to finish.
  static int registered = 0;
  static std::once_flag once;
  std::call_once(once, [] {
    QStringList dirs{QCoreApplication::applicationDirPath() + QStringLiteral("/fonts")};
#ifdef TARVENE_BUILD_FONT_DIR
    dirs << QStringLiteral(TARVENE_BUILD_FONT_DIR);
#endif
    for (const QString& dir : dirs) {
      const auto files = QDir(dir).entryInfoList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
      if (files.isEmpty()) continue;
#ifdef TARVENE_FONTCONFIG
      // Before Qt first lists the fonts (the start does this on its worker
      // before any text is measured); when Qt had listed them already, it
      // does not see the folder, and the faces are registered one by one.
      const QString folder = QDir(dir).canonicalPath();
      int faces = 0;
      const QStringList families = addFolderToFontconfig(folder, &faces);
      if (!families.isEmpty() && QFontDatabase::families().contains(families.first())) {
        bundledFolder() = folder;
        bundledFamilies() = families;
        registered = faces;
        break;
      }
#endif
      for (const QFileInfo& f : files) {
        if (!usedCut(f)) continue;
        const int id = QFontDatabase::addApplicationFont(f.absoluteFilePath());
        if (id < 0) continue;
        ++registered;
        for (const QString& family : QFontDatabase::applicationFontFamilies(id))
          if (!bundledFamilies().contains(family)) bundledFamilies() << family;
      }
      break;
    }
  });
  return registered;
}

FontModuleData readFontModule(const QString& path) {
  FontModuleData out;
  try {
    auto db = db::Database::open(path, db::OpenMode::Untrusted);
    db.allowValuesUpTo(QFileInfo(path).size());  // each font file is one value
    auto info = db.prepare("SELECT value FROM module_info WHERE key = ?");
    info.bind(1, QStringLiteral("family"));
    if (!info.step() || info.isNull(0)) throw LocalizedError("글꼴 모듈에 글꼴 이름이 없습니다.");
    out.family = info.text(0).trimmed();
    if (out.family.isEmpty()) throw LocalizedError("글꼴 모듈에 글꼴 이름이 없습니다.");
    info.reset();
    info.bind(1, QStringLiteral("scale"));
    if (info.step() && !info.isNull(0)) {
      bool ok = false;
      const double scale = info.text(0).trimmed().toDouble(&ok);
      if (ok && std::isfinite(scale) && scale > 0) out.scale = scale;
    }
    auto files = db.prepare("SELECT data FROM files ORDER BY weight");
    while (files.step()) {
      if (sqlite3_column_type(files.handle(), 0) != SQLITE_BLOB)
        throw LocalizedError("글꼴 모듈의 글꼴 파일을 읽지 못했습니다.");
      out.faces << files.blob(0);
    }
  } catch (const db::SqliteError&) {
    throw LocalizedError("글꼴 모듈을 열지 못했습니다.");
  }
  return out;
}

void registerFontFaces(const FontModuleData& data) {
  QList<int> ids;
  QStringList actual;
  for (const QByteArray& face : data.faces) {
    const int id = QFontDatabase::addApplicationFontFromData(face);
    if (id < 0) {
      for (int done : ids) QFontDatabase::removeApplicationFont(done);
      if (!ids.isEmpty()) keepBundledFolderAfterRemoval();
      throw LocalizedError("글꼴 모듈의 글꼴 파일을 읽지 못했습니다.");
    }
    ids << id;
    for (const QString& family : QFontDatabase::applicationFontFamilies(id))
      if (!actual.contains(family)) actual << family;
  }
  // Text styles name the module's family; map it to what the files call themselves.
  actual.removeAll(data.family);
  if (!actual.isEmpty()) QFont::insertSubstitutions(data.family, actual);
}

namespace {

struct FontRead {
  FontModuleData data;
  std::optional<LocalizedError> error;
};

// Runs on a worker: plain values in and out, the messages in the caller's language.
FontRead readFontModuleOnWorker(QString path, UiLang lang) {
  setThreadUiLang(lang);
  try {
    return {readFontModule(path), std::nullopt};
  } catch (const LocalizedError& e) {
    return {{}, e};
  }
}

// Registers what the worker read; errors travel as values (an exception thrown
// across a co_await is not handled soundly by every compiler).
std::optional<LoadedFont> registerRead(const FontRead& read, std::optional<LocalizedError>* error) {
  if (read.error) {
    if (error) *error = read.error;
    return std::nullopt;
  }
  try {
    registerFontFaces(read.data);
  } catch (const LocalizedError& e) {
    if (error) *error = e;
    return std::nullopt;
  }
  return LoadedFont{read.data.family, read.data.scale};
}

}  // namespace

QCoro::Task<LoadedFont> loadFontModule(QString path) {
  const FontRead read = co_await QtConcurrent::run(readFontModuleOnWorker, path, uiLang());
  std::optional<LocalizedError> error;
  const auto font = registerRead(read, &error);
  if (!font) throw error.value_or(LocalizedError("글꼴 모듈을 열지 못했습니다."));
  co_return *font;
}

QCoro::Task<> loadFontModules(AppController& controller, QList<FontModuleRef> modules) {
  QPointer<AppController> guard(&controller);
  // Plain copies per step: nothing the loop holds refers into the list across a wait.
  for (qsizetype i = 0; i < modules.size(); ++i) {
    const QString id = modules.at(i).id;
    const QString path = modules.at(i).path;
    if (!guard) co_return;
    if (guard->fontFamilies.count(id)) continue;
    const FontRead read = co_await QtConcurrent::run(readFontModuleOnWorker, path, uiLang());
    if (!guard) co_return;
    const auto font = registerRead(read, nullptr);
    if (!font) continue;  // tried again at the next load
    guard->fontFamilies[id] = font->family;
    guard->fontScales[id] = font->scale;
  }
  if (guard) guard->notifyListeners();
}

namespace {
// Symbol and icon fonts make no sense as a note's text font.
const QStringList& symbolFontFamilies() {
  static const QStringList names{
      QStringLiteral("Wingdings"),
      QStringLiteral("Wingdings 2"),
      QStringLiteral("Wingdings 3"),
      QStringLiteral("Webdings"),
      QStringLiteral("Symbol"),
      QStringLiteral("Marlett"),
      QStringLiteral("MT Extra"),
      QStringLiteral("Segoe MDL2 Assets"),
      QStringLiteral("Segoe Fluent Icons"),
      QStringLiteral("HoloLens MDL2 Assets"),
      QStringLiteral("Bookshelf Symbol 7"),
  };
  return names;
}

struct InstalledFontsState {
  std::optional<QStringList> families;
};
}  // namespace

QStringList parseFontFamilyList(const QString& text) {
  static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\n|\\r"));
  QStringList out;
  QSet<QString> seen;
  for (const QString& raw : text.split(lineBreak)) {
    const QString name = raw.trimmed();
    if (name.isEmpty() || name.startsWith(QLatin1Char('@')) || symbolFontFamilies().contains(name)) continue;
    if (seen.contains(name)) continue;
    seen.insert(name);
    out << name;
  }
  // Case-blind order by character codes; equal lower-cased names keep their order.
  std::stable_sort(out.begin(), out.end(), [](const QString& a, const QString& b) {
    return QString::compare(a.toLower(), b.toLower(), Qt::CaseSensitive) < 0;
  });
  return out;
}

QStringList listInstalledFontFamilies() {
  if (qEnvironmentVariableIsSet("TARVENE_TEST_MODE")) return {};
  return parseFontFamilyList(QFontDatabase::families().join(QLatin1Char('\n')));
}

QStringList installedFontFamilies(AppController& controller) {
  auto& state = controller.state<InstalledFontsState>();
  if (!state.families) state.families = listInstalledFontFamilies();
  return *state.families;
}

}  // namespace tarvene

namespace tarvene {

namespace {

enum class ScriptRun { other, greek, hebrew };

ScriptRun scriptOf(char16_t u) {
  if ((u >= 0x0370 && u <= 0x03FF) || (u >= 0x1F00 && u <= 0x1FFF)) return ScriptRun::greek;
  if ((u >= 0x0590 && u <= 0x05FF) || (u >= 0xFB1D && u <= 0xFB4F)) return ScriptRun::hebrew;
  return ScriptRun::other;
}

bool joinsRun(char16_t u) { return (u >= 0x0300 && u <= 0x036F) || u == 0x2019 || u == 0x02BC; }

}  // namespace

QString withOriginalScriptFonts(const QString& plain, const QString& greekFamily, const QString& hebrewFamily) {
  QString out;
  QString run;
  ScriptRun current = ScriptRun::other;
  const auto flush = [&] {
    if (run.isEmpty()) return;
    const QString& family = current == ScriptRun::greek ? greekFamily : hebrewFamily;
    const QString escaped = run.toHtmlEscaped();
    if (current == ScriptRun::other || family.isEmpty())
      out += escaped;
    else
      out += QStringLiteral("<span style=\"font-family:'%1'\">%2</span>").arg(QString(family).remove(QLatin1Char('\'')), escaped);
    run.clear();
  };
  for (const QChar c : plain) {
    const char16_t u = c.unicode();
    ScriptRun script = scriptOf(u);
    if (script == ScriptRun::other && current != ScriptRun::other && joinsRun(u)) script = current;
    if (script != current) {
      flush();
      current = script;
    }
    run += c;
  }
  flush();
  out.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
  return out;
}

}  // namespace tarvene
