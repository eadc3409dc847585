#pragma once
// JSON the program did not just build itself (backups, sync files of other
// devices, stored columns, the module registry) is refused past a small depth
// before it is parsed: nlohmann's parse and every copy of a value recurse once
// per level, so a few hundred kilobytes of "[" would overflow the stack.
#include <QByteArrayView>
#include <nlohmann/json.hpp>

namespace tarvene {

// Deep enough for every document the program writes (the deepest, a sermon
// outline inside an export document, needs well under half of it).
inline constexpr int kMaxJsonDepth = 64;

// Whether the raw bytes open more than limit arrays or objects inside each
// other. One linear pass that skips strings (escapes included); it does not
// validate anything else.
bool jsonNestsDeeperThan(QByteArrayView bytes, int limit);

// json::parse behind that check: too deep fails with a parse_error like any
// other malformed text, so callers keep their one error path.
template <typename Json = nlohmann::json>
Json parseJsonWithin(QByteArrayView bytes, int limit = kMaxJsonDepth) {
  if (jsonNestsDeeperThan(bytes, limit))
    throw nlohmann::json::parse_error::create(
        101, 0, "nested deeper than " + std::to_string(limit) + " levels", nullptr);
  return Json::parse(bytes.begin(), bytes.end());
}

// The same without exceptions: a discarded value for text that is malformed or
// too deep, as Json::parse(text, nullptr, false) gives.
template <typename Json = nlohmann::json>
Json parseJsonWithinOrDiscarded(QByteArrayView bytes, int limit = kMaxJsonDepth) {
  if (jsonNestsDeeperThan(bytes, limit)) return Json(Json::value_t::discarded);
  return Json::parse(bytes.begin(), bytes.end(), nullptr, false);
}

}  // namespace tarvene
