#pragma once
// The sheets rebuild their content on each change; the old controls may still
// be delivering the click that caused the rebuild, so they leave the tree at
// once but are deleted only when the event loop gets back.
#include <QMargins>
#include <QString>

class QLayout;
class QWidget;

namespace tarvene {

void clearRebuiltLayout(QLayout* layout);
// Fills `owner` with a vertically scrolling column and returns the column's
// widget (named `name`, its layout a QVBoxLayout with these margins).
QWidget* addScrollingColumn(QWidget* owner, const QString& name, QMargins margins);

}  // namespace tarvene
