#pragma once
// Small summary and article-library module files, and a registry of their own
// to install them into (no server: the records are put in place).
#include <QString>

namespace tarvene {
class AppController;
}

namespace tarvene::test {

// A summary module with Genesis 1 and 2; a null id, title or language leaves that row out.
void writeSummaryFixture(const QString& path, const char* id, const char* titleJson, const char* language);

// Categories: Doctrine (1, a root with Grace 2 and Faith 3 below it), Notices
// (4, a root without children), Deep (5, below Grace). Articles: 1 "On grace"
// (Grace, 2024-05-01, "50%", a link "→ 2 The second", John 3:16), 2 "Faith and
// works" (Grace, same date, "grace alone", "a_b"), 3 "Grace abounding" (Faith,
// 2023), 4 "Root article" (Doctrine, "50 percent"), 5 "Notice" (Notices, no
// summary, "wow! axb"), 6 "깊은 글" (Deep, "은혜").
void writeLibraryFixture(const QString& path, const char* id, const char* title = "Test library");

// Settings in memory and a registry over <dir>/modules.
void attachFixtureRegistry(AppController& controller, const QString& dir);
void installSummaryFixture(AppController& controller, const char* id);
void installLibraryFixture(AppController& controller, const char* id, const char* title = "Test library");

}  // namespace tarvene::test
