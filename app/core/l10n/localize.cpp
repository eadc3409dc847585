#include "core/l10n/localize.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QRegularExpression>
#include <atomic>
#include <mutex>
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
  // Qt's reader, not the JSON library's: every test program reads the tables
  // at its start, and the library's templates compiled without optimisation
  // under the sanitizers took a sixth of an empty test program's run.
  std::call_once(once, [] {
    for (std::size_t i = 0; i < l10n_data::kTableCount; ++i) {
      QJsonParseError error;
      const QJsonDocument document = QJsonDocument::fromJson(QByteArray(l10n_data::kTables[i]), &error);
      if (error.error != QJsonParseError::NoError || !document.isObject())
        continue;  // the table check test names the broken file
      const QJsonObject table = document.object();
      for (auto it = table.begin(); it != table.end(); ++it) {
        const QJsonArray v = it.value().toArray();
        if (!it.value().isArray() || v.size() != 2 || !v[0].isString() || !v[1].isString()) continue;
        const QString key = it.key();
        if (tables.en.contains(key)) continue;  // the first table to define a text keeps it
        const QString en = v[0].toString();
        const QString zh = v[1].toString();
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
      } else if (j > i + 1 && j < n && text.at(j) == QLatin1Char('|')) {
        // "{0|one|other}": the word for the number in the argument.
        const qsizetype close = text.indexOf(QLatin1Char('}'), j);
        bool ok = false;
        const int index = QStringView(text).mid(i + 1, j - i - 1).toInt(&ok);
        const QStringList forms =
            close > j ? text.mid(j + 1, close - j - 1).split(QLatin1Char('|')) : QStringList();
        if (ok && index < args.size() && forms.size() == 2) {
          bool number = false;
          const double value = QString(args.at(index)).remove(QLatin1Char(',')).trimmed().toDouble(&number);
          out += number && value == 1.0 ? forms.at(0) : forms.at(1);
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

namespace {

// Whether the sound that ends `word` is a consonant, and whether that is ㄹ;
// none when it has no known reading.
struct Ending {
  bool consonant = false;
  bool rieul = false;
};
std::optional<Ending> endingOf(QStringView word) {
  qsizetype i = word.size() - 1;
  // Closing marks and blanks after the word do not change how it ends.
  static const QString closing = QString::fromUtf8(")]}\"'’”」』》〉 ");
  while (i >= 0 && closing.contains(word.at(i))) --i;
  if (i < 0) return std::nullopt;
  const char16_t c = word.at(i).unicode();
  if (c >= 0xAC00 && c <= 0xD7A3) {
    const int final = (c - 0xAC00) % 28;
    return Ending{final != 0, final == 8};
  }
  if (c >= u'0' && c <= u'9') {
    // 영 일 이 삼 사 오 육 칠 팔 구
    static constexpr bool consonant[] = {true, true, false, true, false, false, true, true, true, false};
    static constexpr bool rieul[] = {false, true, false, false, false, false, false, true, true, false};
    return Ending{consonant[c - u'0'], rieul[c - u'0']};
  }
  const QChar upper = QChar(c).toUpper();
  if (upper.unicode() >= u'A' && upper.unicode() <= u'Z') {
    // Letters read by their names: 엘, 엠, 엔 and 알 end in a consonant.
    const char16_t l = upper.unicode();
    return Ending{l == u'L' || l == u'M' || l == u'N' || l == u'R', l == u'L' || l == u'R'};
  }
  return std::nullopt;
}

struct ParticleForms {
  KoParticle particle;
  const char16_t* afterConsonant;
  const char16_t* afterVowel;
  const char16_t* both;
};
constexpr ParticleForms kParticles[] = {
    {KoParticle::object, u"을", u"를", u"을(를)"},
    {KoParticle::subject, u"이", u"가", u"이(가)"},
    {KoParticle::topic, u"은", u"는", u"은(는)"},
    {KoParticle::with, u"과", u"와", u"와(과)"},
    {KoParticle::toward, u"으로", u"로", u"(으)로"},
};

}  // namespace

QString koreanParticle(const QString& word, KoParticle particle) {
  for (const ParticleForms& forms : kParticles) {
    if (forms.particle != particle) continue;
    const auto ending = endingOf(word);
    if (!ending) return QString::fromUtf16(forms.both);
    const bool consonant = particle == KoParticle::toward ? ending->consonant && !ending->rieul : ending->consonant;
    return QString::fromUtf16(consonant ? forms.afterConsonant : forms.afterVowel);
  }
  return {};
}

QString resolveKoreanParticles(const QString& text) {
  if (!text.contains(QLatin1Char('('))) return text;
  // Each double form, in both orders where it is written either way.
  static const std::pair<const char16_t*, KoParticle> written[] = {
      {u"을(를)", KoParticle::object}, {u"를(을)", KoParticle::object}, {u"이(가)", KoParticle::subject},
      {u"가(이)", KoParticle::subject}, {u"은(는)", KoParticle::topic},  {u"는(은)", KoParticle::topic},
      {u"와(과)", KoParticle::with},    {u"과(와)", KoParticle::with},   {u"(으)로", KoParticle::toward},
  };
  QString out = text;
  for (const auto& [form, particle] : written) {
    const QString pattern = QString::fromUtf16(form);
    for (qsizetype at = out.indexOf(pattern); at >= 0; at = out.indexOf(pattern, at + 1)) {
      if (at == 0 || out.at(at - 1).isSpace()) continue;  // no word right before it
      const QString chosen = koreanParticle(out.left(at), particle);
      out.replace(at, pattern.size(), chosen);
    }
  }
  return out;
}

QString localize(const QString& korean, const QStringList& args) {
  const UiLang lang = uiLang();
  if (auto found = lookup(korean, lang)) return fillPlaceholders(*found, args);
  return resolveKoreanParticles(fillPlaceholders(korean, args));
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
