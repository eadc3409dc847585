#pragma once
// What a person sees wrong on a shown screen, read from its widget tree: text
// cut at a side or through its glyphs, controls lying over their neighbours,
// words left in Korean in another language. Each finding names the widget by
// its class, object name and text, so a failure says where to look.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tarvene::journey {

struct AuditOptions {
  // Korean is expected in every visible text (the UI speaks Korean, or the
  // screen's own words are fixed in Korean).
  bool koreanAllowed = true;
  // A widget whose Korean text is data (a name, a module's title, Bible text).
  std::function<bool(const QWidget*)> isData;
};

// Every visible label, button and field under `root` whose text does not fit
// its widget, or that its ancestors cut off; every two visible sibling
// controls that overlap; every Korean text where none is expected.
QStringList auditScreen(QWidget* root, const AuditOptions& options = {});

// The text holds a Hangul syllable or letter.
bool hasHangul(const QString& text);

// The widget and everything it shows as one line: "QLabel#name 'text'".
QString describeWidget(const QWidget* widget);

}  // namespace tarvene::journey
