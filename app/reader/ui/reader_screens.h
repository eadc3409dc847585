#pragma once
// How the reader's actions open the screens of other libraries: through their
// routes (core/routes.h), asked first, so that an entry shows only while its
// screen exists.
#include <QString>
#include <QVariantMap>

#include "core/routes.h"

class QWidget;

namespace tarvene {

class AppController;

// The route is registered and available.
bool hasRoute(AppController& controller, const QString& id);
// Opens the route's page over `context` (see openPage); null while the route is missing.
QWidget* openRoute(QWidget* context, AppController& controller, const QString& id, const RouteArgs& args = {});
// A verse as route values: "book", "chapter", "verse".
QVariantMap verseValues(int book, int chapter, int verse);

}  // namespace tarvene
