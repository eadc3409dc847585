#pragma once
// Every visible text is a Korean source string passed through localize(); the
// English and Simplified Chinese tables live in app/<subsystem>/l10n.json.
#include <QString>
#include <QStringList>
#include <exception>
#include <initializer_list>
#include <string>

namespace tarvene {

enum class UiLang { ko, en, zh };

// The UI language of the calling thread (the event loop's is the process-wide
// choice; a background job sets its own before localising its messages).
UiLang uiLang();
void setUiLang(UiLang lang);        // process-wide and for the calling thread
void setThreadUiLang(UiLang lang);  // this thread only
QString uiLangCode(UiLang lang);    // "ko", "en", "zh"
QString uiLangLabel(UiLang lang);   // shown untranslated by the language picker
// "ko…" → ko, "zh…" → zh, anything else → en (the tag's first part before "-" or "_").
UiLang appLanguageFromTag(const QString& tag);

// Replaces "{0}", "{1}" … by the arguments in one pass; a placeholder without an
// argument stays. "{0|item|items}" is the word for the number in argument 0:
// the first form for exactly 1, the second for any other number (English).
QString fillPlaceholders(const QString& text, const QStringList& args);

// Korean particles whose form follows the last sound of the word before them.
enum class KoParticle {
  object,   // 을 / 를
  subject,  // 이 / 가
  topic,    // 은 / 는
  with,     // 과 / 와
  toward,   // 으로 / 로 (a final ㄹ takes 로)
};
// The particle's form after `word`: Hangul by its final consonant, digits and
// Latin letters by how they are read (1 일, 3 삼, L 엘, M 엠 …); an ending with
// no reading known (Chinese characters, symbols) gives the double form "을(를)".
QString koreanParticle(const QString& word, KoParticle particle);
// Replaces each double form written after a word ("{0}을(를)" once filled in,
// "이(가)", "은(는)", "와(과)", "(으)로") by the one form that fits that word.
QString resolveKoreanParticles(const QString& text);

// Text in the current language with "{0}", "{1}" … replaced in one pass.
QString localize(const QString& korean, const QStringList& args = {});
inline QString localize(const char* koreanUtf8, const QStringList& args = {}) {
  return localize(QString::fromUtf8(koreanUtf8), args);
}
// A text that needs context is looked up as "<context>|<korean>"; without an
// entry the Korean text itself is shown.
QString localizeIn(const QString& context, const QString& korean, const QStringList& args = {});

// The user-facing error: a Korean source message and its arguments.
class LocalizedError : public std::exception {
 public:
  explicit LocalizedError(QString korean, QStringList args = {});
  const QString& message() const { return message_; }
  const QStringList& args() const { return args_; }
  // The message in the current UI language.
  QString text() const { return localize(message_, args_); }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  QString message_;
  QStringList args_;
  std::string what_;
};

}  // namespace tarvene
