#pragma once
// The merged translation tables of every subsystem, parsed once on first use.
#include <QHash>
#include <QString>

namespace tarvene {

struct TranslationTables {
  QHash<QString, QString> en;
  QHash<QString, QString> zh;
};

const TranslationTables& translationTables();
// Adds one entry over the built-in tables (tests; an empty text means "not in that table").
void addTranslationForTesting(const QString& key, const QString& en, const QString& zh);

}  // namespace tarvene
