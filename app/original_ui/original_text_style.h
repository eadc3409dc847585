#pragma once
// How original-language words are set: the Bible font of the language (the
// one chosen in the settings, else the built-in one), a size, line height 1.5.
#include <QFont>
#include <QString>
#include <optional>

namespace tarvene {

class AppController;

struct OriginalTextStyle {
  std::optional<QString> family;  // none: the theme's font
  double size = 22;
  double lineHeight = 1.5;
  QFont font(const QFont& base = QFont()) const;
  // The same as inline CSS for rich text.
  QString css() const;
};

OriginalTextStyle originalTextStyle(const AppController* controller, const QString& language, double size = 22);

}  // namespace tarvene
