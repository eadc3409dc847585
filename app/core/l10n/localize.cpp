#include "core/l10n/localize.h"

#include <QHash>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>

#include "core/l10n/l10n_tables.h"

namespace tarvene::l10n_data {
extern const char* const kTables[];
extern const std::size_t kTableCount;
}  // namespace tarvene::l10n_data

namespace tarvene {

namespace {

std::atomic<UiLang> processLang{UiLang::ko};
thread_local std::optional<UiLang> threadLang;

// Looks a key up in the current language: zh falls back to English, ko has no table.
std::optional<QString> lookup(const QString& key, UiLang lang) {
  const auto& t = translationTables();
  if (lang == UiLang::zh) {
    if (auto it = t.zh.constFind(key); it != t.zh.constEnd()) return *it;
  }
  if (lang != UiLang::ko) {
    if (auto it = t.en.constFind(key); it != t.en.constEnd()) return *it;
  }
  return std::nullopt;
}

}  // namespace

namespace {
TranslationTables& mutableTables();
}

const TranslationTables& translationTables() { return mutableTables(); }

void addTranslationForTesting(const QString& key, const QString& en, const QString& zh) {
  auto& t = mutableTables();
  t.en.remove(key);
  t.zh.remove(key);
  if (!en.isEmpty()) t.en.insert(key, en);
  if (!zh.isEmpty()) t.zh.insert(key, zh);
}

namespace {
TranslationTables& mutableTables() {
  static TranslationTables tables;
  static std::once_flag once;
  std::call_once(once, [] {
    for (std::size_t i = 0; i < l10n_data::kTableCount; ++i) {
      nlohmann::json table;
      try {
        table = nlohmann::json::parse(l10n_data::kTables[i]);
      } catch (const nlohmann::json::exception&) {
        continue;  // the table check test names the broken file
      }
      if (!table.is_object()) continue;
      for (auto it = table.begin(); it != table.end(); ++it) {
        const auto& v = it.value();
        if (!v.is_array() || v.size() != 2 || !v[0].is_string() || !v[1].is_string()) continue;
        const QString key = QString::fromStdString(it.key());
        if (tables.en.contains(key)) continue;  // the first table to define a text keeps it
        const QString en = QString::fromStdString(v[0].get<std::string>());
        const QString zh = QString::fromStdString(v[1].get<std::string>());
        if (!en.isEmpty()) tables.en.insert(key, en);
        if (!zh.isEmpty()) tables.zh.insert(key, zh);
      }
    }
  });
  return tables;
}
}  // namespace

UiLang uiLang() { return threadLang ? *threadLang : processLang.load(); }

void setUiLang(UiLang lang) {
  processLang.store(lang);
  threadLang = lang;
}

void setThreadUiLang(UiLang lang) { threadLang = lang; }

QString uiLangCode(UiLang lang) {
  switch (lang) {
    case UiLang::en: return QStringLiteral("en");
    case UiLang::zh: return QStringLiteral("zh");
    case UiLang::ko: break;
  }
  return QStringLiteral("ko");
}

QString uiLangLabel(UiLang lang) {
  switch (lang) {
    case UiLang::en: return QStringLiteral("English");
    case UiLang::zh: return QString::fromUtf8("中文 (简体)");
    case UiLang::ko: break;
  }
  return QString::fromUtf8("한국어");
}

UiLang appLanguageFromTag(const QString& tag) {
  const QString first = tag.toLower().section(QRegularExpression(QStringLiteral("[-_]")), 0, 0);
  if (first == QLatin1String("ko")) return UiLang::ko;
  if (first == QLatin1String("zh")) return UiLang::zh;
  return UiLang::en;
}

QString fillPlaceholders(const QString& text, const QStringList& args) {
  if (args.isEmpty() || !text.contains(QLatin1Char('{'))) return text;
  // One pass: an argument that holds "{1}" is inserted as it stands.
  QString out;
  out.reserve(text.size() + 16);
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = text.at(i);
    if (c == QLatin1Char('{')) {
      qsizetype j = i + 1;
      while (j < n && text.at(j).isDigit() && text.at(j).unicode() < 128) ++j;
      if (j > i + 1 && j < n && text.at(j) == QLatin1Char('}')) {
        bool ok = false;
        const int index = QStringView(text).mid(i + 1, j - i - 1).toInt(&ok);
        if (ok && index < args.size()) {
          out += args.at(index);
          i = j;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

QString localize(const QString& korean, const QStringList& args) {
  const UiLang lang = uiLang();
  return fillPlaceholders(lookup(korean, lang).value_or(korean), args);
}

QString localizeIn(const QString& context, const QString& korean, const QStringList& args) {
  const UiLang lang = uiLang();
  if (auto found = lookup(context + QLatin1Char('|') + korean, lang)) return fillPlaceholders(*found, args);
  return localize(korean, args);
}

LocalizedError::LocalizedError(QString korean, QStringList args) : message_(std::move(korean)), args_(std::move(args)) {
  what_ = fillPlaceholders(message_, args_).toStdString();
}

}  // namespace tarvene
