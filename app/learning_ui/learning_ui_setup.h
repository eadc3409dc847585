#pragma once
// The learning screens' set-up, called by the composition root (app/app_library.cpp)
// in dependency order.
namespace tarvene {

class AppComposition;

// Registers the chapter vocabulary page's route.
void linkLearningUi(AppComposition& app);

}  // namespace tarvene
