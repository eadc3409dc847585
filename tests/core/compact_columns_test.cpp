// The packed verse lists and compressed texts of module columns: round trips,
// and every damaged form read as an error rather than as other numbers or text.
#include <gtest/gtest.h>

#include "core/db/compact_columns.h"

namespace tarvene::db {
namespace {

TEST(PackAscending, RoundTripsGapsOfEveryWidth) {
  // 127 is the largest number that fits in seven bits and 128 the first that needs a continuation
  // byte. The long list has the gaps 5, 195, 19800, 1980000 and 2145483647, which need 3, 8, 15,
  // 21 and 31 bits.
  const std::vector<std::vector<int>> cases = {
      {}, {1}, {127}, {128}, {1, 2, 3}, {5, 200, 20000, 2000000, 2147483647}, {31102}};
  for (const auto& numbers : cases) {
    const QByteArray packed = packAscending(numbers);
    EXPECT_EQ(unpackAscending(packed), numbers) << packed.toHex().toStdString();
  }
  EXPECT_EQ(packAscending({1, 2, 3}).size(), 3) << "small gaps take a byte each";
}

TEST(PackAscending, RejectsDamagedLists) {
  // Lengths are given explicitly because a zero byte would otherwise end the array early. A zero
  // gap would repeat a number, which an ascending list cannot hold; the sum case adds a gap of 1
  // to 2147483647.
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"a zero gap", QByteArray("\x01\x00", 2)},
      {"cut off inside a number", QByteArray("\x01\x80", 2)},
      {"a gap wider than int", QByteArray("\xff\xff\xff\xff\x7f", 5)},
      {"a sum past int", packAscending({2147483647}) + QByteArray("\x01", 1)},
      {"too many continuation bytes", QByteArray("\x80\x80\x80\x80\x80\x01", 6)},
  };
  // Damage gives no value at all, which differs from the empty list that the round trip above
  // reads back.
  for (const auto& c : cases) EXPECT_FALSE(unpackAscending(c.bytes)) << c.what;
}

// A dictionary trained on many short notes, as a commentary module's is.
QByteArray compactColumnsDictionary() {
  // The notes share nearly all their wording and differ in two numbers, which gives the training
  // repeated phrases to collect.
  std::vector<QByteArray> notes;
  for (int i = 0; i < 400; ++i)
    notes.push_back(QStringLiteral("Verse %1. The psalmist sings of the Lord, whose mercy endureth for ever; "
                                   "note %2 on the law, the statutes and the testimonies of the Lord.")
                        .arg(i)
                        .arg(i * 7 % 13)
                        .toUtf8());
  return trainTextDictionary(notes, 4096);
}

TEST(TextCodec, RoundTripsWithItsDictionaryOnly) {
  const QByteArray dictionary = compactColumnsDictionary();
  ASSERT_FALSE(dictionary.isEmpty());
  TextCodec codec(dictionary);
  const QString text = QString::fromUtf8("O give thanks unto the Lord; for his mercy endureth for ever. 주님 감사");
  const QByteArray packed = codec.compress(text);
  ASSERT_FALSE(packed.isEmpty());
  // The braces matter: with parentheses this line would declare a function instead of a codec.
  TextCodec plain{QByteArray()};
  EXPECT_LT(packed.size(), plain.compress(text).size()) << "the dictionary is what makes a short note small";
  EXPECT_EQ(codec.decompress(packed), text);
  EXPECT_EQ(TextCodec(dictionary).decompress(packed), text) << "a second reader of the same dictionary";
  // An empty text still packs to some bytes, since an empty array is refused as damaged below.
  EXPECT_EQ(codec.decompress(codec.compress(QString())), QString());
  EXPECT_EQ(plain.decompress(plain.compress(text)), text);

  // One bit changes and the length stays the same, so the damage has to be noticed from the
  // content.
  QByteArray flipped = packed;
  flipped[flipped.size() - 6] = char(flipped[flipped.size() - 6] ^ 0x40);
  const struct {
    const char* what;
    QByteArray bytes;
  } damaged[] = {
      {"cut off", packed.left(packed.size() - 3)},
      {"a byte changed", flipped},
      {"two frames", packed + packed},
      {"not a frame", QByteArrayLiteral("not compressed data at all")},
      {"empty", QByteArray()},
  };
  for (const auto& d : damaged) EXPECT_FALSE(codec.decompress(d.bytes)) << d.what;
  EXPECT_FALSE(plain.decompress(packed)) << "without the dictionary";
  const QString long_ = QString(100000, QLatin1Char('a'));
  // The limit applies to the unpacked text: 100000 letters are refused at 1000, while the same
  // text comes back whole under the default limit.
  EXPECT_FALSE(codec.decompress(codec.compress(long_), 1000)) << "past the limit";
  EXPECT_EQ(codec.decompress(codec.compress(long_)), long_);
}

}  // namespace
}  // namespace tarvene::db
