#pragma once
// The pieces the settings, about and Bible-font pages share: the page with its
// app bar and centred scrolling list, and the rows of their grouped sections.
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

class QCheckBox;
class QVBoxLayout;

namespace tarvene {

class ListRow;

// A page: an app bar with a back button and the title, over a scrolling column
// at most `maxWidth` wide, centred. The column is returned through `column`.
QWidget* settingsScaffold(const QString& objectName, const QString& title, std::function<void()> back,
                          QVBoxLayout*& column, QWidget*& scrollBody, int topInset, int maxWidth = 720);

// A row led by a coloured badge; with an action it is clickable and ends in a chevron.
ListRow* badgeRow(const char* key, const QIcon& icon, const QColor& badge, const QString& title,
                  const QString& subtitle, std::function<void()> onTap, bool chevron = true);
// A row whose trailing control is a switch.
ListRow* switchRow(const char* key, const QIcon& icon, const QColor& badge, const QString& title,
                   const QString& subtitle, bool value, std::function<void(bool)> onChange);
QCheckBox* rowSwitch(ListRow* row);

// The program's icon with rounded corners, at twice the pixels for sharp screens.
QPixmap roundedAppIcon(int side, int radius);

// Replaces a page's content with a freshly built one in `outer`, keeping the
// vertical scroll position of its scroll area (the content itself or the first
// one inside it) across the rebuild. Returns the new content.
QWidget* rebuildKeepingScroll(QVBoxLayout* outer, QWidget* content, const std::function<QWidget*()>& build);

}  // namespace tarvene
