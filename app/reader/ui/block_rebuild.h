#pragma once
// The sheets rebuild their content on each change; the old controls may still
// be delivering the click that caused the rebuild, so they leave the tree at
// once but are deleted only when the event loop gets back.
class QLayout;

namespace tarvene {

void clearRebuiltLayout(QLayout* layout);

}  // namespace tarvene
