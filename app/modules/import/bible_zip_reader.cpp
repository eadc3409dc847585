#include "modules/import/bible_zip_reader.h"

#include <zlib.h>

#include <QHash>
#include <optional>

#include "modules/import/bible_import_error.h"
#include "modules/import/markup_text.h"
#include "modules/import/osis_reader.h"
#include "modules/import/usfm_reader.h"

namespace tarvene::bibleimport {

namespace {

BibleImportError damaged() { return BibleImportError(localize(".zip 파일이 손상되었습니다.")); }
BibleImportError tooBig() { return BibleImportError(localize(".zip을 풀면 너무 큽니다.")); }

quint32 u16(const QByteArray& b, qint64 at) { return quint32(uchar(b[at])) | quint32(uchar(b[at + 1])) << 8; }
quint32 u32(const QByteArray& b, qint64 at) { return u16(b, at) | u16(b, at + 2) << 16; }

QByteArray inflateRaw(const char* data, qint64 size, qint64 limit) {
  z_stream zs{};
  if (inflateInit2(&zs, -15) != Z_OK) throw damaged();
  QByteArray out;
  char chunk[65536];
  zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
  zs.avail_in = uInt(size);
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    zs.next_out = reinterpret_cast<Bytef*>(chunk);
    zs.avail_out = sizeof chunk;
    rc = inflate(&zs, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&zs);
      throw damaged();
    }
    const qint64 produced = qint64(sizeof chunk) - zs.avail_out;
    if (out.size() + produced > limit) {
      inflateEnd(&zs);
      throw tooBig();
    }
    out.append(chunk, produced);
  }
  inflateEnd(&zs);
  return out;
}

}  // namespace

ZipMembers unzipBibleZip(const QByteArray& bytes) {
  const qint64 size = bytes.size();
  qint64 end = -1;
  for (qint64 at = size - 22; at >= 0 && at >= size - kZipEndSearch; --at) {
    if (u32(bytes, at) == 0x06054B50) {
      end = at;
      break;
    }
  }
  if (end < 0) throw damaged();
  const quint32 entries = u16(bytes, end + 10);
  qint64 header = u32(bytes, end + 16);
  qint64 total = 0;
  ZipMembers members;
  QHash<QString, size_t> index;
  for (quint32 i = 0; i < entries; ++i) {
    if (header < 0 || size - header < 46 || u32(bytes, header) != 0x02014B50) throw damaged();
    const quint32 flags = u16(bytes, header + 8);
    const quint32 method = u16(bytes, header + 10);
    const qint64 compressed = u32(bytes, header + 20);
    const qint64 uncompressed = u32(bytes, header + 24);
    const qint64 nameLength = u16(bytes, header + 28);
    const qint64 extraLength = u16(bytes, header + 30);
    const qint64 commentLength = u16(bytes, header + 32);
    const qint64 local = u32(bytes, header + 42);
    if (header + 46 + nameLength > size) throw damaged();
    const QString name = QString::fromUtf8(bytes.constData() + header + 46, nameLength);
    header += 46 + nameLength + extraLength + commentLength;
    if (name.endsWith(QLatin1Char('/'))) continue;
    if (flags & 1) throw BibleImportError(localize("암호가 걸린 .zip은 가져올 수 없습니다."));
    total += uncompressed;
    if (total > kZipTotalLimit) throw tooBig();
    if (local + 30 > size || u32(bytes, local) != 0x04034B50) throw damaged();
    const qint64 dataStart = local + 30 + u16(bytes, local + 26) + u16(bytes, local + 28);
    if (dataStart + compressed > size) throw damaged();
    QByteArray data;
    if (method == 0) {
      data = bytes.mid(dataStart, compressed);
    } else if (method == 8) {
      data = inflateRaw(bytes.constData() + dataStart, compressed, uncompressed + kZipInflateSlack);
    } else {
      throw BibleImportError(localize("이 .zip의 압축 방식은 읽을 수 없습니다. 일반 zip으로 다시 묶어 주세요."));
    }
    if (const auto same = index.constFind(name); same != index.cend()) {
      members[*same].second = std::move(data);
    } else {
      index.insert(name, members.size());
      members.emplace_back(name, std::move(data));
    }
  }
  return members;
}

ParsedBible readBibleZip(const QByteArray& bytes) {
  const UsfmReader usfm;
  const OsisReader osis;
  ParsedBible usfmBible{usfm.format(), {}, 0};
  std::optional<ParsedBible> osisBible;
  bool usfmFound = false;
  for (const auto& [name, data] : unzipBibleZip(bytes)) {
    const QString lower = name.toLower();
    if (lower.endsWith(QLatin1Char('/')) || lower.contains(QLatin1String("__macosx"))) continue;
    auto endsWithAny = [&lower](std::initializer_list<const char*> endings) {
      return std::any_of(endings.begin(), endings.end(),
                         [&lower](const char* e) { return lower.endsWith(QLatin1String(e)); });
    };
    if (endsWithAny({".usfm", ".sfm", ".ptx"})) {
      usfm.parse(usfmBible, decodeBibleText(data));
      usfmFound = true;
    } else if (endsWithAny({".xml", ".osis"})) {
      const QString text = decodeBibleText(data);
      if (!looksLikeOsis(text)) continue;
      if (!osisBible) osisBible = ParsedBible{osis.format(), {}, 0};
      osis.parse(*osisBible, text);
    } else if (endsWithAny({".txt", ".tsv"})) {
      const QString text = decodeBibleText(data);
      if (!looksLikeUsfm(text)) continue;
      usfm.parse(usfmBible, text);
      usfmFound = true;
    }
  }
  if (usfmFound && !usfmBible.verses.empty()) return usfmBible;
  if (osisBible) return std::move(*osisBible);
  if (usfmFound) return usfmBible;
  throw BibleImportError(localize(".zip 안에서 USFM·OSIS 성경 파일을 찾지 못했습니다."));
}

}  // namespace tarvene::bibleimport
