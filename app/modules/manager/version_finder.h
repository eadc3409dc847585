#pragma once
// Matching of the version finder: a typed name or abbreviation against a
// version's id, names and aliases.
#include <QString>
#include <QStringList>

namespace tarvene {

// Lower case without blanks, "-", "_", ".", "(", ")", "·" or "/".
QString normalizeVersionQuery(const QString& text);
// query already normalised; an empty one matches nothing.
bool versionMatches(const QString& query, const QString& id, const QStringList& names,
                    const QStringList& aliases = {});

}  // namespace tarvene
