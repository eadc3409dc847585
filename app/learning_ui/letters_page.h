#pragma once
// The letters chart of Greek or Hebrew: each letter with its name,
// romanisation and nearest Korean sound, in two sections. It only shows; its
// tiles do nothing when tapped.
#include <QString>
#include <QWidget>
#include <memory>

#include "core/routes.h"

namespace tarvene {

class AppController;

// floor(width / 118) within 3…7.
int letterGridColumns(int width);

class LettersPage : public QWidget {
 public:
  LettersPage(std::shared_ptr<AppController> controller, const QString& languageCode, QWidget* parent = nullptr);
  bool isGreek() const { return greek_; }

 private:
  bool greek_;
};

QWidget* makeLettersPage(const std::shared_ptr<AppController>& controller, const RouteArgs& args);

}  // namespace tarvene
