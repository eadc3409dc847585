#pragma once
// The notice shown where word meanings would be while no Strong's lexicon is
// installed; a tap opens the module manager to get one.
#include <memory>

class QWidget;

namespace tarvene {

class AppController;

QWidget* lexiconMissingCard(QWidget* context, const std::shared_ptr<AppController>& controller);

}  // namespace tarvene
