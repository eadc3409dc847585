#pragma once
// The learning screens draw their random choices (a quiz's order, its wrong
// answers, the blank of a question) from one generator on the controller, so
// a test that seeds it sees the same choices on every run. A screen that needs
// a source of its own takes a fresh generator seeded from this one.
#include <QRandomGenerator>

namespace tarvene {

class AppController;

// Securely seeded until someone seeds it.
QRandomGenerator& learningRandom(AppController& controller);
void seedLearningRandom(AppController& controller, quint32 seed);
// A new generator for one run (a quiz), seeded from the controller's.
QRandomGenerator freshLearningRandom(AppController& controller);

}  // namespace tarvene
