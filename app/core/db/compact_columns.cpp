/*
 * Packs ascending integers into gap bytes, folds a word's chapter, verse and position into one
 * integer, and compresses texts as Zstandard frames. The number functions keep no state; TextCodec
 * holds its dictionary and zstd objects in State, creates those objects on first use and reuses
 * them in later calls. unpackAscending and decompress check what packAscending and compress wrote
 * and answer nullopt for bad bytes. The result of trainTextDictionary can go to a TextCodec, where
 * an empty dictionary means frames made without one.
 */
#include "core/db/compact_columns.h"

#include <zdict.h>
#include <zstd.h>

#include <cassert>
#include <climits>

namespace tarvene::db {

// Writes each gap low seven bits first, with the high bit set on every byte but its last: {5, 305}
// has gaps 5 and 300 and becomes 05 AC 02.
QByteArray packAscending(const std::vector<int>& numbers) {
  QByteArray out;
  out.reserve(static_cast<qsizetype>(numbers.size()) * 2);
  int previous = 0;
  for (const int n : numbers) {
    // previous starts at 0, so the first number must be at least 1; unpackAscending refuses a gap
    // of zero.
    assert(n > previous);
    auto gap = static_cast<unsigned>(n - previous);
    previous = n;
    while (gap >= 0x80) {
      out.append(static_cast<char>((gap & 0x7f) | 0x80));
      gap >>= 7;
    }
    out.append(static_cast<char>(gap));
  }
  return out;
}

std::optional<std::vector<int>> unpackAscending(QByteArrayView packed) {
  std::vector<int> numbers;
  numbers.reserve(static_cast<size_t>(packed.size()));
  long long value = 0;
  unsigned long long gap = 0;
  int shift = 0;
  for (const char c : packed) {
    const auto byte = static_cast<unsigned char>(c);
    // Shifts 0 to 28 allow five bytes a gap, enough for any positive int; a sixth is refused.
    if (shift > 28) return std::nullopt;
    gap |= static_cast<unsigned long long>(byte & 0x7f) << shift;
    if (byte & 0x80) {
      shift += 7;
      continue;
    }
    if (gap == 0) return std::nullopt;
    value += static_cast<long long>(gap);
    // value is wider than int, so the sum can pass INT_MAX here without overflowing.
    if (value > INT_MAX) return std::nullopt;
    numbers.push_back(static_cast<int>(value));
    gap = 0;
    shift = 0;
  }
  if (shift != 0) return std::nullopt;  // the last number cut off
  return numbers;
}

std::optional<int> wordPlaceNumber(const WordPlace& place) {
  if (place.chapter < 1 || place.chapter >= 4096 || place.verse < 0 || place.verse >= 512 || place.position < 0 ||
      place.position >= 512)
    return std::nullopt;
  // Twelve bits of chapter above nine of verse and nine of position fit a positive int: 3, 16, 2
  // gives 786432 + 8192 + 2 = 794626.
  return place.chapter << 18 | place.verse << 9 | place.position;
}

WordPlace wordPlaceOf(int number) { return {number >> 18, (number >> 9) & 511, number & 511}; }

struct TextCodec::State {
  QByteArray dictionary;
  int level = 0;
  ZSTD_CDict* cdict = nullptr;
  ZSTD_CCtx* cctx = nullptr;
  ZSTD_DDict* ddict = nullptr;
  ZSTD_DCtx* dctx = nullptr;
  // zstd's free functions accept null, so a codec that only read or only wrote is released the
  // same way.
  ~State() {
    ZSTD_freeCDict(cdict);
    ZSTD_freeCCtx(cctx);
    ZSTD_freeDDict(ddict);
    ZSTD_freeDCtx(dctx);
  }
};

TextCodec::TextCodec(QByteArray dictionary) : state_(std::make_unique<State>()) {
  state_->dictionary = std::move(dictionary);
}

TextCodec::~TextCodec() = default;

QByteArray TextCodec::compress(const QString& text, int level) {
  State& s = *state_;
  if (!s.cctx) s.cctx = ZSTD_createCCtx();
  if (!s.cctx) return {};
  // A digested dictionary has its level built in, so another level needs a new digest.
  if (!s.dictionary.isEmpty() && (!s.cdict || s.level != level)) {
    ZSTD_freeCDict(s.cdict);
    s.cdict = ZSTD_createCDict(s.dictionary.constData(), static_cast<size_t>(s.dictionary.size()), level);
    s.level = level;
    if (!s.cdict) return {};
  }
  const QByteArray utf8 = text.toUtf8();
  QByteArray out(static_cast<qsizetype>(ZSTD_compressBound(static_cast<size_t>(utf8.size()))), Qt::Uninitialized);
  // Clears the previous call's settings and dictionary reference, so it must come before the lines
  // below.
  ZSTD_CCtx_reset(s.cctx, ZSTD_reset_session_and_parameters);
  ZSTD_CCtx_setParameter(s.cctx, ZSTD_c_checksumFlag, 1);
  // decompress refuses a frame that does not state this size.
  ZSTD_CCtx_setParameter(s.cctx, ZSTD_c_contentSizeFlag, 1);
  if (s.cdict) {
    ZSTD_CCtx_refCDict(s.cctx, s.cdict);
  } else {
    ZSTD_CCtx_setParameter(s.cctx, ZSTD_c_compressionLevel, level);
  }
  const size_t n = ZSTD_compress2(s.cctx, out.data(), static_cast<size_t>(out.size()), utf8.constData(),
                                  static_cast<size_t>(utf8.size()));
  if (ZSTD_isError(n)) return {};
  out.resize(static_cast<qsizetype>(n));
  return out;
}

std::optional<QString> TextCodec::decompress(QByteArrayView bytes, qsizetype maxBytes) {
  State& s = *state_;
  const auto* data = bytes.data();
  const auto size = static_cast<size_t>(bytes.size());
  // Exactly one frame that states its size.
  if (ZSTD_findFrameCompressedSize(data, size) != size) return std::nullopt;
  // Read from the frame header, so an oversized text is refused before its buffer is allocated.
  const unsigned long long length = ZSTD_getFrameContentSize(data, size);
  if (length == ZSTD_CONTENTSIZE_UNKNOWN || length == ZSTD_CONTENTSIZE_ERROR ||
      length > static_cast<unsigned long long>(maxBytes))
    return std::nullopt;
  if (!s.dctx) s.dctx = ZSTD_createDCtx();
  if (!s.dictionary.isEmpty() && !s.ddict)
    s.ddict = ZSTD_createDDict(s.dictionary.constData(), static_cast<size_t>(s.dictionary.size()));
  if (!s.dctx || (!s.dictionary.isEmpty() && !s.ddict)) return std::nullopt;
  QByteArray out(static_cast<qsizetype>(length), Qt::Uninitialized);
  const size_t n = s.ddict ? ZSTD_decompress_usingDDict(s.dctx, out.data(), length, data, size, s.ddict)
                           : ZSTD_decompressDCtx(s.dctx, out.data(), length, data, size);
  if (ZSTD_isError(n) || n != length) return std::nullopt;
  return QString::fromUtf8(out);
}

QByteArray trainTextDictionary(const std::vector<QByteArray>& samples, size_t maxBytes) {
  QByteArray joined;
  std::vector<size_t> sizes;
  for (const QByteArray& sample : samples) {
    if (sample.isEmpty()) continue;
    // The trainer takes the samples back to back and finds their borders from sizes, so both must
    // grow together.
    joined += sample;
    sizes.push_back(static_cast<size_t>(sample.size()));
  }
  QByteArray dictionary(static_cast<qsizetype>(maxBytes), Qt::Uninitialized);
  const size_t n = ZDICT_trainFromBuffer(dictionary.data(), maxBytes, joined.constData(), sizes.data(),
                                         static_cast<unsigned>(sizes.size()));
  if (ZDICT_isError(n)) return {};
  dictionary.resize(static_cast<qsizetype>(n));
  return dictionary;
}

}  // namespace tarvene::db
