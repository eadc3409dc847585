#pragma once
// Precompiled for every subsystem: the Qt and library headers most files use,
// not whole Qt modules (under GCC a module-wide header costs every file more to
// load than it saves; Clang takes the longer list of pch_lazy.h). Files still
// include what they use.
#include <QByteArray>
#include <QColor>
#include <QCoroTask>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>
#ifdef __clang__
#include "core/pch_lazy.h"
#endif
