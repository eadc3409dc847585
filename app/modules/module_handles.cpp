/*
 * Hands out tokens for cached handles and runs their close or afterChange callbacks when module
 * files change.
 */
#include "modules/module_handles.h"

namespace tarvene {

ModuleHandleRegistry::Token ModuleHandleRegistry::addCached(CachedHandle handle) {
  const Token token = next_++;
  cached_.emplace(token, std::move(handle));
  return token;
}

void ModuleHandleRegistry::removeCached(Token token) { cached_.erase(token); }

QStringList ModuleHandleRegistry::cachedNames() const {
  QStringList names;
  for (const auto& [token, handle] : cached_) names << handle.name;
  return names;
}

void ModuleHandleRegistry::closeCachedHandles() {
  // Walks a copy: a callback may call removeCached, and erasing the running entry from cached_
  // itself would invalidate the loop's iterator.
  const auto handles = cached_;
  for (const auto& [token, handle] : handles)
    if (handle.close) handle.close();
}

void ModuleHandleRegistry::afterModulesChanged() {
  const auto handles = cached_;
  for (const auto& [token, handle] : handles)
    if (handle.afterChange) handle.afterChange();
}

}  // namespace tarvene
