/*
 * Keeps the one learning generator in the controller's typed state; a fresh generator is seeded by
 * one draw from it, so after a seed the order of calls decides every later sequence.
 */
#include "learning/learning_random.h"

#include "core/app_controller.h"

namespace tarvene {

namespace {

struct LearningRandomState {
  QRandomGenerator generator = QRandomGenerator::securelySeeded();
};

}  // namespace

QRandomGenerator& learningRandom(AppController& controller) {
  return controller.state<LearningRandomState>().generator;
}

void seedLearningRandom(AppController& controller, quint32 seed) { learningRandom(controller).seed(seed); }

QRandomGenerator freshLearningRandom(AppController& controller) {
  return QRandomGenerator(learningRandom(controller).generate());
}

}  // namespace tarvene
