#pragma once
// Screen sets: the reader's arrangement (current version, parallels, text scale
// and three display switches) saved under a name in the setting "layouts", and
// restored with one tap.
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace tarvene {

class AppController;

struct ScreenSet {
  QString name;  // also its identity: saving under an existing name replaces it
  std::optional<QString> bible;
  QStringList parallels;
  bool showGuide = true;
  double fontScale = 1.0;
  bool showRuby = true;
  bool showStickies = true;
  bool operator==(const ScreenSet&) const = default;
};

// The stored form: a JSON list of objects with their members in a fixed order.
QString encodeScreenSets(const std::vector<ScreenSet>& sets);
// Every set of the text, or none at all when the text or any element is malformed.
std::vector<ScreenSet> decodeScreenSets(const QString& text);

std::vector<ScreenSet> savedScreenSets(AppController& controller);
// Stores the list (without waiting for the write) and notifies.
void saveScreenSets(AppController& controller, const std::vector<ScreenSet>& sets);
// Saves the current arrangement under the name, as the last set.
void saveCurrentScreenSet(AppController& controller, const QString& name);
// Restores the switches and scale, then the Bible (emptying the parallels first
// when it is open as one), then the parallels; notifies.
void applyScreenSet(AppController& controller, const ScreenSet& set);
void deleteScreenSet(AppController& controller, const QString& name);

// The sheet's subtitle: the Bible's title, "+ " and each parallel's, the scale in per cent.
QString screenSetSubtitle(AppController& controller, const ScreenSet& set);

}  // namespace tarvene
