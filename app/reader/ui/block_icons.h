#pragma once
// Line icons of the reader's small controls (stars, theme modes, panes, links),
// drawn with QPainter in the colour asked for.
#include <QColor>
#include <QIcon>

namespace tarvene {

enum class BlockIcon {
  starFilled, starOutlined, textSmaller, textLarger, letter, systemMode, sun, moon,
  splitColumns, linkChain, linkCircled, plus, clear, download
};

QIcon blockIcon(BlockIcon kind, const QColor& color, int size = 22);

}  // namespace tarvene
