/*
 * Maps names to numbers through a vector in insertion order and a hash from each name to its
 * position there. Entries are never removed, so the positions stay valid. A second hash, over
 * lower-cased names without blanks, is rebuilt by the first loose lookup after a change, so adding
 * many names costs one rebuild.
 */
#include "reader/data/book_name_index.h"

namespace tarvene {

void BookNameIndex::set(const QString& name, int book) {
  if (auto it = positions_.constFind(name); it != positions_.constEnd()) {
    entries_[*it].second = book;
  } else {
    positions_.insert(name, entries_.size());
    entries_.emplace_back(name, book);
  }
  looseStale_ = true;
}

void BookNameIndex::addIfAbsent(const QString& name, int book) {
  if (!positions_.contains(name)) set(name, book);
}

void BookNameIndex::merge(const BookNameIndex& later) {
  for (const auto& [name, book] : later.entries_) set(name, book);
}

std::optional<int> BookNameIndex::value(const QString& name) const {
  const auto it = positions_.constFind(name);
  if (it == positions_.constEnd()) return std::nullopt;
  return entries_[*it].second;
}

QString BookNameIndex::loose(const QString& name) {
  QString key = name.toLower();
  key.remove(QLatin1Char(' '));
  return key;
}

std::optional<int> BookNameIndex::findLoosely(const QString& name) const {
  if (looseStale_) {
    looseFirst_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
      const QString key = loose(entries_[i].first);
      // The earliest entry keeps a shared key: "Song" at 0 and "song" at 4 both reduce to "song",
      // and the lookup gives entry 0.
      if (!looseFirst_.contains(key)) looseFirst_.insert(key, i);
    }
    looseStale_ = false;
  }
  const auto it = looseFirst_.constFind(loose(name));
  if (it == looseFirst_.constEnd()) return std::nullopt;
  return entries_[*it].second;
}

std::optional<int> BookNameIndex::resolve(const QString& name) const {
  if (auto book = value(name)) return book;
  QString joined = name;
  joined.remove(QLatin1Char(' '));
  if (auto book = value(joined)) return book;
  return findLoosely(name);
}

}  // namespace tarvene
