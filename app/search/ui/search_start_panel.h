#pragma once
// The body of the search screen while no result is shown: a live preview of
// people, places and topics for the typed text, examples and other tools for
// an empty field, and the chapters read last. Built anew at every rebuild.
#include <QScrollArea>
#include <functional>

namespace tarvene {

class SearchSession;

class SearchStartPanel : public QScrollArea {
  Q_OBJECT
 public:
  // putText puts a text into the search field and runs onQueryChanged.
  SearchStartPanel(SearchSession& session, std::function<void(const QString&)> putText, QWidget* parent = nullptr);
};

}  // namespace tarvene
