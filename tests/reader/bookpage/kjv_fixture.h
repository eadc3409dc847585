#pragma once
// The bundled King James Version installed once for a whole test program: the
// controller holds the core module and the version as the reader's current one.
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <memory>

#include "core/app_controller.h"
#include "reader/data/book_list.h"
#include "reader/data/reader_services.h"
#include "reader/data/reader_versions.h"
#include "reader/reader_state.h"
#include "support/bundled_library.h"

namespace tarvene::test {

struct BundledKjv {
  QTemporaryDir dir;
  QNetworkAccessManager http;
  std::shared_ptr<AppController> controller;

  // Null when the module library was not built.
  static BundledKjv* get() {
    static std::unique_ptr<BundledKjv> kjv = [] {
      auto k = std::make_unique<BundledKjv>();
      k->controller = bundledController(k->http, k->dir.path());
      if (!k->controller) return std::unique_ptr<BundledKjv>();
      attachReader(*k->controller);
      if (!installBundled(*k->controller, {"en-kjv"})) return std::unique_ptr<BundledKjv>();
      openCoreModule(*k->controller);
      openBibleVersion(*k->controller, QStringLiteral("en-kjv"));
      if (!k->controller->state<ReaderState>().currentVersion) return std::unique_ptr<BundledKjv>();
      return k;
    }();
    return kjv.get();
  }
  ReaderState& state() { return controller->state<ReaderState>(); }
};

}  // namespace tarvene::test
