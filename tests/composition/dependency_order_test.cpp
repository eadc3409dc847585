// The libraries' include direction on the source tree: a library includes the
// headers of another only when it names that library among its DEPENDS (or
// gets it through them), and never of a subsystem later in the dependency
// order of app/CMakeLists.txt. The one way back is a seam's header-only
// *_links.h. A cycle between libraries fails here before it fails to link.
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <map>
#include <set>

#include "support/test_support.h"

namespace tarvene {
namespace {

QString readSourceFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

struct OrderLibrary {
  QString folder;  // "reader", "modules/actions"
  QString name;    // "reader", "modules_actions"
  QStringList depends;
};

// Every app/ folder with a CMakeLists.txt of its own, with its DEPENDS.
std::vector<OrderLibrary> orderLibraries(const QString& app) {
  std::vector<OrderLibrary> libraries;
  static const QRegularExpression call(QStringLiteral(R"(tarvene_subsystem\(\s*(\w+)([^)]*)\))"));
  QDirIterator it(app, {QStringLiteral("CMakeLists.txt")}, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const auto m = call.match(readSourceFile(path));
    if (!m.hasMatch()) continue;
    OrderLibrary library;
    library.folder = QDir(app).relativeFilePath(QFileInfo(path).path());
    library.name = m.captured(1);
    const QStringList words = m.captured(2).split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    bool inDepends = false;
    for (const QString& word : words) {
      if (word == QLatin1String("DEPENDS") || word == QLatin1String("LIBS"))
        inDepends = word == QLatin1String("DEPENDS");
      else if (inDepends)
        library.depends << word;
    }
    libraries.push_back(library);
  }
  return libraries;
}

// The library a path under app/ belongs to: the one of the longest folder.
const OrderLibrary* orderLibraryOf(const std::vector<OrderLibrary>& libraries, const QString& path) {
  const OrderLibrary* best = nullptr;
  for (const OrderLibrary& library : libraries)
    if (path.startsWith(library.folder + QLatin1Char('/')) && (!best || library.folder.size() > best->folder.size()))
      best = &library;
  return best;
}

TEST(DependencyOrder, EachLibraryIncludesOnlyWhatItDependsOnAndNothingLater) {
  const QString app = test::sourceDir() + QStringLiteral("/app");
  const auto order = [&] {
    static const QRegularExpression list(QStringLiteral(R"(set\(TARVENE_SUBSYSTEMS([^)]*)\))"));
    return list.match(readSourceFile(app + QStringLiteral("/CMakeLists.txt")))
        .captured(1)
        .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
  }();
  ASSERT_FALSE(order.isEmpty());
  const auto libraries = orderLibraries(app);
  ASSERT_GT(libraries.size(), 10u);
  std::map<QString, const OrderLibrary*> byName;
  for (const OrderLibrary& library : libraries) byName[library.name] = &library;
  // A nested library (modules/actions) takes its parent's place in the order.
  const auto rank = [&](const OrderLibrary& library) {
    return order.indexOf(library.folder.section(QLatin1Char('/'), 0, 0));
  };
  const auto reachable = [&](const OrderLibrary& from) {
    std::set<QString> seen;
    std::vector<QString> todo(from.depends.begin(), from.depends.end());
    while (!todo.empty()) {
      const QString name = todo.back();
      todo.pop_back();
      if (!seen.insert(name).second || !byName.contains(name)) continue;
      for (const QString& next : byName.at(name)->depends) todo.push_back(next);
    }
    return seen;
  };

  for (const OrderLibrary& library : libraries) {
    SCOPED_TRACE(library.name.toStdString());
    ASSERT_GE(rank(library), 0) << "not in the dependency order";
    const std::set<QString> allowed = reachable(library);
    EXPECT_FALSE(allowed.contains(library.name)) << "depends on itself through its DEPENDS";
    for (const QString& dep : library.depends) {
      if (!byName.contains(dep)) continue;
      EXPECT_LE(rank(*byName.at(dep)), rank(library)) << "depends on the later " << dep.toStdString();
    }
    static const QRegularExpression include(QStringLiteral(R"re(#include "([a-z_/]+\.h)")re"));
    QDirIterator files(app + QLatin1Char('/') + library.folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
      const QString file = QDir(app).relativeFilePath(files.next());
      if (orderLibraryOf(libraries, file) != &library) continue;  // a nested library's own file
      auto matches = include.globalMatch(readSourceFile(app + QLatin1Char('/') + file));
      while (matches.hasNext()) {
        const QString header = matches.next().captured(1);
        if (header.endsWith(QLatin1String("_links.h"))) continue;  // a seam: may point back
        const OrderLibrary* target = orderLibraryOf(libraries, header);
        if (!target || target == &library) continue;
        EXPECT_TRUE(allowed.contains(target->name)) << file.toStdString() << " includes " << header.toStdString()
                                                    << " without depending on " << target->name.toStdString();
        EXPECT_LE(rank(*target), rank(library)) << file.toStdString() << " includes the later " << header.toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace tarvene
