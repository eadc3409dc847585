#pragma once
// A small facts module with every field the readers use: Korean and English
// names, kin ids of which one names nobody, a place without a longitude, two
// events, mentions in Genesis 23 and Luke 2, one land outline.
#include <QString>
#include <functional>

namespace tarvene::db {
class Database;
}

namespace tarvene::test {

// Writes the module file at path (which must not exist); change runs on the
// open database before it closes, to spoil or add what a test needs.
void writeFactsFixture(const QString& path, const QString& id = QStringLiteral("facts-fixture"),
                       const std::function<void(db::Database&)>& change = {});

// Ids of the fixture's records.
namespace facts {
inline constexpr int abraham = 1, isaac = 2, sarah = 3, jesus = 4, mary = 5, symbols = 6, servant = 7;
inline constexpr int missingPerson = 99;
inline constexpr int hebron = 1, bethlehem = 2, machpelah = 3, nazareth = 4;
inline constexpr int sarahsDeath = 1, birthOfJesus = 2;
}  // namespace facts

}  // namespace tarvene::test
