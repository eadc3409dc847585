#pragma once
// How plan readings and topics are named on screen.
#include <QString>

#include "plans/plan_module.h"

namespace tarvene {

class AppController;

// "창세기 1장", "창세기 1~3장" (the book's name from the book list, else its number).
QString planReadingLabel(AppController& controller, const PlanReading& reading);
// The home card's chip, not localised: "창 1", "창 1-3" (the abbreviation, else the number).
QString planReadingChipLabel(AppController& controller, const PlanReading& reading);
// "창 1:1".
QString planTopicSubtitle(AppController& controller, const PlanTopic& topic);

}  // namespace tarvene
