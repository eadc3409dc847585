#pragma once
// The sermon archive and the prayer list keep their own tables on the user
// database's connection and their own members in the export document. The
// notes library registers their factories (notes/attached_store_links.h); the
// user database makes one of each when it opens, exports their members and
// merges them in its transaction.
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include "core/db/sqlite.h"

namespace tarvene {

class AttachedStore {
 public:
  virtual ~AttachedStore() = default;
  // Appends its members to the export document, in its own order.
  virtual void exportInto(nlohmann::ordered_json& document) = 0;
  // Merges its members of a decoded document; runs inside the import's
  // transaction. Returns how many rows it had to leave out as malformed.
  virtual int mergeFrom(const nlohmann::json& document) = 0;
};

}  // namespace tarvene
