// A paste into a note: the first byte picks HTML or Markdown, the rest is the
// clipboard's content. The bounds decide what the toolkit's readers get, so a
// deep or mark-heavy input must come out as plain text quickly, never hang.
#include <QApplication>
#include <QMimeData>
#include <QTextDocument>

#include "fuzz_support.h"
#include "notes/ui/note_editing.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const QString text = tarvene::fuzz::textOf(data + 1, size - 1);
  QMimeData mime;
  if (data[0] & 1)
    mime.setData(QStringLiteral("text/markdown"), text.toUtf8());
  else
    mime.setHtml(text);
  QTextDocument document;
  int after = 0;
  bool shortened = false;
  tarvene::fuzz::refusalsAreFine([&] {
    tarvene::pasteIntoDocument(
        document, {0, 0}, mime, [](const QByteArray&) { return QString(); }, &after, &shortened);
  });
  if (after < 0 || after > document.characterCount()) __builtin_trap();
  return 0;
}
