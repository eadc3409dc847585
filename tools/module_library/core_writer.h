#pragma once
// The core module: the book list with chapter counts and the book names in
// Korean, English and Chinese that every reader, picker and reference parser uses.
#include "module_library/module_writer.h"

namespace tarvene::library {

class CoreWriter : public ModuleWriter {
 public:
  std::string id() const override { return "core"; }
  std::string kind() const override { return "core"; }
  ModuleDescription write(const std::string& path) const override;
};

}  // namespace tarvene::library
