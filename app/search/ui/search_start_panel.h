#pragma once
// The body of the search screen while no result is shown: a live preview of
// people, places and topics for the typed text, examples and other tools for
// an empty field, and the chapters read last. Built anew at every rebuild.
#include <functional>

#include "core/ui/shown_scroll_area.h"

namespace tarvene {

class SearchSession;

class SearchStartPanel : public ShownScrollArea {
  Q_OBJECT
 public:
  // putText puts a text into the search field and runs onQueryChanged.
  SearchStartPanel(SearchSession& session, std::function<void(const QString&)> putText, QWidget* parent = nullptr);
};

}  // namespace tarvene
