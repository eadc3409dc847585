#pragma once
// Compact forms of module columns: ascending numbers (verse ids) as varint
// gaps in a blob, and long texts (commentary bodies) compressed against a
// dictionary the module carries. Written by the module tools, read here.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tarvene::db {

// Strictly ascending positive numbers as the gaps between them, seven bits a
// byte. An unordered or non-positive list is a programming error.
QByteArray packAscending(const std::vector<int>& numbers);
// The numbers back; nullopt for bytes that are not such a list (cut off, a
// gap of zero, past int).
std::optional<std::vector<int>> unpackAscending(QByteArrayView packed);

// A word's place in its book as one positive number that orders as the words
// do (chapter, verse, position in the verse), for a packed list of places.
// Chapters below 4096, verses and positions below 512; nullopt past those.
struct WordPlace {
  int chapter = 0, verse = 0, position = 0;
};
std::optional<int> wordPlaceNumber(const WordPlace& place);
WordPlace wordPlaceOf(int number);

// UTF-8 texts as Zstandard frames made with one dictionary, each with its
// size and a checksum, so a wrong dictionary or damaged bytes are refused.
// The dictionary is digested once; not for use from two threads at once.
class TextCodec {
 public:
  explicit TextCodec(QByteArray dictionary);
  ~TextCodec();
  TextCodec(const TextCodec&) = delete;
  TextCodec& operator=(const TextCodec&) = delete;

  // Empty when the text cannot be compressed (out of memory).
  QByteArray compress(const QString& text, int level = 19);
  // The text back; nullopt for bytes that are not one frame of this
  // dictionary, fail their checksum or would inflate past maxBytes.
  std::optional<QString> decompress(QByteArrayView bytes, qsizetype maxBytes = 16 * 1024 * 1024);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// A dictionary of at most maxBytes trained on the texts; empty when they are
// too few or too alike to train on.
QByteArray trainTextDictionary(const std::vector<QByteArray>& samples, size_t maxBytes);

}  // namespace tarvene::db
