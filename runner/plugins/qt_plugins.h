#pragma once
class QWidget;
// Registers the Qt implementations of the six platform plug-ins; dialogs take the window as parent.
void registerQtPlugins(QWidget& window);
