#pragma once
// The cards under the study panel's language grid, for the chosen language:
// the chapter vocabulary of the reader's chapter, the vocabulary still to
// come, the ancient-language course, the review of the vocabulary book, the
// study tools and the language's Bibles. Each card reads the registry, the reader and the vocabulary book
// when it is built; an entry whose screen is not part of the build is left out.
#include <QWidget>
#include <memory>
#include <vector>

#include "learning/study_languages.h"

namespace tarvene {

class AppController;

// The frame every card of the panel sits in: 18 px inside, 16 px corners on
// the side-panel colour, 16 px margins at the sides and 18 px below.
class PanelCard : public QWidget {
 public:
  explicit PanelCard(QWidget* content, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

std::vector<QWidget*> studyPanelCards(const std::shared_ptr<AppController>& controller,
                                      const StudyLanguage& language, const StudyLanguageResources& resources);

}  // namespace tarvene
