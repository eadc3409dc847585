#pragma once
// The expected failures of a Bible-file import. The message is localised when
// the error is raised (in the worker, in the language the import was started
// in), so callers show message() unchanged.
#include "core/l10n/localize.h"

namespace tarvene::bibleimport {

class BibleImportError : public LocalizedError {
 public:
  explicit BibleImportError(QString localizedMessage) : LocalizedError(std::move(localizedMessage)) {}
};

}  // namespace tarvene::bibleimport
