#pragma once
// Inflating gzip data as it arrives, member after member (concatenated gzip
// members read on as one stream). Shared by the download and the module-file
// import; internal to the modules library.
#include <zlib.h>
#include <QByteArray>
#include <QByteArrayView>
#include <type_traits>

namespace tarvene::detail {

class GzipStream {
 public:
  GzipStream() { ok_ = inflateInit2(&z_, 15 + 16) == Z_OK; }
  ~GzipStream() { inflateEnd(&z_); }
  GzipStream(const GzipStream&) = delete;
  GzipStream& operator=(const GzipStream&) = delete;

  // Hands every inflated piece of the chunk to sink; a sink that returns
  // false stops the chunk there. False when the data is not gzip.
  template <typename Sink>
  bool feed(const QByteArray& chunk, Sink&& sink) {
    if (!ok_) return false;
    z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(chunk.constData()));
    z_.avail_in = static_cast<uInt>(chunk.size());
    char out[kOutBlock];
    while (z_.avail_in > 0 || !ended_) {
      if (ended_) {
        // Another member follows the last one's end.
        if (inflateReset(&z_) != Z_OK) return false;
        ended_ = false;
      }
      z_.next_out = reinterpret_cast<Bytef*>(out);
      z_.avail_out = sizeof out;
      const int rc = inflate(&z_, Z_NO_FLUSH);
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) return false;
      const auto produced = static_cast<qsizetype>(sizeof out - z_.avail_out);
      if (produced > 0) {
        const QByteArrayView piece(out, produced);
        if constexpr (std::is_same_v<std::invoke_result_t<Sink&, QByteArrayView>, bool>) {
          if (!sink(piece)) return true;
        } else {
          sink(piece);
        }
      }
      if (rc == Z_STREAM_END) ended_ = true;
      if (rc == Z_BUF_ERROR || (z_.avail_in == 0 && z_.avail_out != 0)) return true;
    }
    return true;
  }
  // The last member ended: a stream cut short is a damaged file.
  bool complete() const { return ok_ && ended_; }

 private:
  static constexpr qsizetype kOutBlock = 64 * 1024;
  z_stream z_{};
  bool ok_ = false;
  bool ended_ = false;
};

}  // namespace tarvene::detail
