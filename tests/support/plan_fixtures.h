#pragma once
// Small reading-plan module files for tests: a few days, verses and topics,
// written exactly as given (readings are stored as their JSON text).
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvene::test {

struct PlanFixtureDay {
  int day = 0;
  int month = 0;
  int dom = 0;
  QString readings;  // the JSON array as stored
};

struct PlanFixtureTopic {
  int id = 0;
  QString title;
  std::optional<int> book;
  int chapter = 1;
  std::optional<int> verse;
};

struct PlanFixture {
  QString id = QStringLiteral("plan-fixture");
  QString titleJson = QStringLiteral(R"({"ko":"시험 읽기표","en":"Test plan","zh":"测试读经"})");
  std::vector<PlanFixtureDay> days;
  std::vector<std::optional<QString>> verses;
  std::vector<PlanFixtureTopic> topics;
  bool withTitle = true;
  bool withReadingTable = true;
};

// Writes the module file (replacing one that is there).
void writePlanModule(const QString& path, const PlanFixture& plan);

// Three days from 1 January with readings in Korean text, English text and the object form, two verses and two topics.
PlanFixture shortPlanFixture();
// A plan with its tables but no day at all.
PlanFixture emptyPlanFixture();

}  // namespace tarvene::test
