#pragma once
// Book names to book numbers in insertion order, with the three lookups of a
// typed or embedded reference: exact, without blanks, then loose.
#include <QHash>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

namespace tarvene {

class BookNameIndex {
 public:
  // Sets the value; a key already present keeps its place in the order.
  void set(const QString& name, int book);
  void addIfAbsent(const QString& name, int book);
  void merge(const BookNameIndex& later);  // later values win

  std::optional<int> value(const QString& name) const;
  // Exact, then without blanks, then the first entry equal after lower-casing
  // and dropping blanks on both sides.
  std::optional<int> resolve(const QString& name) const;
  std::optional<int> findLoosely(const QString& name) const;

  const std::vector<std::pair<QString, int>>& entries() const { return entries_; }
  bool isEmpty() const { return entries_.empty(); }
  qsizetype size() const { return static_cast<qsizetype>(entries_.size()); }

 private:
  static QString loose(const QString& name);
  std::vector<std::pair<QString, int>> entries_;
  QHash<QString, size_t> positions_;
  // Loose key -> position of its first entry; rebuilt after a change.
  mutable QHash<QString, size_t> looseFirst_;
  mutable bool looseStale_ = true;
};

}  // namespace tarvene
