#pragma once
// Multi-statement writes of the repository run all-or-nothing. A savepoint
// rather than BEGIN, so the same write also works inside a caller's
// transaction (the merge, a note store's own).
#include "core/db/sqlite.h"

namespace tarvene {

template <typename Fn>
void writeAtomically(db::Database& db, Fn&& fn) {
  db.exec("SAVEPOINT user_write");
  try {
    fn();
  } catch (...) {
    try {
      db.exec("ROLLBACK TO user_write");
      db.exec("RELEASE user_write");
    } catch (...) {
    }
    throw;
  }
  db.exec("RELEASE user_write");
}

}  // namespace tarvene
