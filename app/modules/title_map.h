#pragma once
// Titles by language code, in the order they were stored: the first title is a
// lookup's last resort, so the order is kept.
#include <QList>
#include <QString>
#include <optional>
#include <utility>

namespace tarvene {

class TitleMap {
 public:
  TitleMap() = default;
  TitleMap(std::initializer_list<std::pair<QString, QString>> entries) : entries_(entries) {}

  bool isEmpty() const { return entries_.isEmpty(); }
  const QList<std::pair<QString, QString>>& entries() const { return entries_; }
  std::optional<QString> get(const QString& language) const {
    for (const auto& [lang, text] : entries_)
      if (lang == language) return text;
    return std::nullopt;
  }
  // A repeated language replaces the earlier text in its place.
  void set(const QString& language, const QString& text) {
    for (auto& entry : entries_)
      if (entry.first == language) {
        entry.second = text;
        return;
      }
    entries_.append({language, text});
  }
  // The title in the language, else in English, else the first one stored.
  std::optional<QString> localized(const QString& language) const {
    if (auto t = get(language)) return t;
    if (auto t = get(QStringLiteral("en"))) return t;
    if (!entries_.isEmpty()) return entries_.first().second;
    return std::nullopt;
  }
  bool operator==(const TitleMap&) const = default;

 private:
  QList<std::pair<QString, QString>> entries_;
};

}  // namespace tarvene
