#pragma once
// The application's own update feed: a signed manifest below an address of its
// own, read like the module server's, whose "app" object names the newest release.
#include <QCoroTask>
#include <QString>
#include <optional>

namespace tarvene {

class AppController;

// Reads the feed into the controller's feed release when its address is https,
// differs from the module server's and its manifest is signed. A failure never
// reaches the caller: the last release stays and the failure's text is kept
// for whoever reports the check (appUpdateFeedFailure).
QCoro::Task<> fetchAppUpdateFeed(AppController& controller);

// Why the last read of the feed failed; none after a read that worked or when
// there is no feed of its own to read.
std::optional<QString> appUpdateFeedFailure(AppController& controller);

}  // namespace tarvene
