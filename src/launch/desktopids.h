#pragma once

#include <QString>
#include <QStringList>

#include <functional>

/// The desktop ids, without ".desktop", of the desktop entries that start the program file
/// program.
using DesktopIdsOf = std::function<QStringList(const QString &program)>;
