// A recording of the modern-language course as the program's sound module
// reads it: Qt Multimedia's decoder (the backend the audio layer plays
// through) gives speech, not silence, as long as the course file says.
#include <gtest/gtest.h>

#include <QAudioBuffer>
#include <QAudioDecoder>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <cmath>

#include "support/test_support.h"

namespace tarvene {
namespace {

TEST(CourseRecordingDecode, TheSoundModuleDecodesASentenceToSpeechOfItsLength) {
  const QDir assets(QDir(test::buildDir()).filePath(QStringLiteral("runner/assets/learning")));
  QFile file(assets.filePath(QStringLiteral("modern_course.json")));
  if (!file.open(QIODevice::ReadOnly)) TARVENE_SKIP_WITHOUT_DATA("modern_course.json was not built");
  const QJsonObject recording = QJsonDocument::fromJson(file.readAll())
                                    .object()["es"]
                                    .toObject()["audio"]
                                    .toObject()[QString::fromUtf8("¿Dónde está el baño?")]
                                    .toObject();
  const QString mp3 = assets.filePath(QStringLiteral("modern_audio/") + recording["file"].toString());
  ASSERT_TRUE(QFileInfo(mp3).isFile()) << mp3.toStdString();

  QAudioDecoder decoder;
  if (!decoder.isSupported()) GTEST_SKIP() << "no Qt Multimedia decoder on this machine";
  double energy = 0;
  qint64 frames = 0;
  int rate = 0;
  bool done = false;
  QString failure;
  QObject::connect(&decoder, &QAudioDecoder::bufferReady, [&] {
    const QAudioBuffer buffer = decoder.read();
    rate = buffer.format().sampleRate();
    const int channels = std::max(1, buffer.format().channelCount());
    const QAudioFormat::SampleFormat format = buffer.format().sampleFormat();
    for (qsizetype i = 0; i < buffer.sampleCount(); i += channels) {
      double value = 0;
      if (format == QAudioFormat::Int16) value = buffer.constData<qint16>()[i] / 32768.0;
      else if (format == QAudioFormat::Float) value = buffer.constData<float>()[i];
      else if (format == QAudioFormat::Int32) value = buffer.constData<qint32>()[i] / 2147483648.0;
      energy += value * value;
    }
    frames += buffer.frameCount();
  });
  QObject::connect(&decoder, &QAudioDecoder::finished, [&] { done = true; });
  QObject::connect(&decoder, qOverload<QAudioDecoder::Error>(&QAudioDecoder::error), [&] {
    failure = decoder.errorString();
    done = true;
  });
  decoder.setSource(QUrl::fromLocalFile(mp3));
  decoder.start();
  ASSERT_TRUE(test::waitUntil([&] { return done; }, 20000));
  ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
  ASSERT_GT(rate, 0);
  ASSERT_GT(frames, 0);
  EXPECT_GT(std::sqrt(energy / static_cast<double>(frames)), 0.015) << "speech, not silence";
  // The course gives the length of the speech itself; this decoder keeps the
  // encoder's start delay and end padding (about 70 ms at 22,050 Hz) with it.
  EXPECT_NEAR(static_cast<double>(frames) * 1000.0 / rate, recording["durationMs"].toDouble(), 110.0);
}

}  // namespace
}  // namespace tarvene
