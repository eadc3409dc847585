#pragma once
// The stores the notes library keeps on the user database's connection, which
// it builds on: the notes and sermons set-ups fill them before the user
// database opens.
#include <functional>
#include <memory>

#include "core/db/sqlite.h"
#include "userdb/attached_store.h"

namespace tarvene {

struct AttachedStoreLinks {
  // Runs the store's own CREATE statements on the connection.
  std::function<std::shared_ptr<AttachedStore>(db::Database&)> sermons;
  std::function<std::shared_ptr<AttachedStore>(db::Database&)> prayers;
};
inline AttachedStoreLinks& attachedStoreLinks() {
  static AttachedStoreLinks links;
  return links;
}

}  // namespace tarvene
