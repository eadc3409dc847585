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

}  // namespace tarvene
