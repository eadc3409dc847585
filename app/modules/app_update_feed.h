#pragma once
// The application's own update feed: a signed manifest below an address of its
// own, read like the module server's, whose "app" object names the newest release.
#include <QCoroTask>

namespace tarvene {

class AppController;

// Reads the feed into the controller's feed release when its address is https,
// differs from the module server's and its manifest is signed; every failure is
// swallowed and the last release stays.
QCoro::Task<> fetchAppUpdateFeed(AppController& controller);

}  // namespace tarvene
