/*
 * Fills the window with one centred label, which the window owns and deletes; the arguments go
 * unused in both functions.
 */
#include "core/entry.h"

#include <QLabel>
#include <QMainWindow>

namespace tarvene {

void appMain(QMainWindow& window, const QStringList& arguments) {
  Q_UNUSED(arguments);
  // Replaced by the start sequence.
  auto* label = new QLabel(QStringLiteral("Tarvene"), &window);
  label->setAlignment(Qt::AlignCenter);
  window.setCentralWidget(label);
}

void appHandOver(const QStringList& arguments) { Q_UNUSED(arguments); }

}  // namespace tarvene
