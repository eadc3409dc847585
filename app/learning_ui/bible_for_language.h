#pragma once
// The learning screens' search for a Bible translation in a language: the
// reader's open versions first, then the installed Bibles.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace tarvene {

class AppController;
class BibleVersion;

// The current version, then the parallels, whose language passes the test
// (nothing is opened for them); else the first installed Bible that passes and
// carries no original-language word data, opened and appended to `opened`,
// which the caller closes. A module that cannot be opened or read is skipped.
std::shared_ptr<BibleVersion> findBibleForLanguage(AppController& controller,
                                                   const std::function<bool(const QString& language)>& test,
                                                   std::vector<std::shared_ptr<BibleVersion>>& opened);

}  // namespace tarvene
