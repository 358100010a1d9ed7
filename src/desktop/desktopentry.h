#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// The keys of a desktop entry file's [Desktop Entry] group that say what program it starts,
/// with the string escapes (\s, \n, \t, \r, \\) of their values undone.
struct DesktopEntry {
    QString type;
    QString name;
    QString exec;
};

/// Reads the [Desktop Entry] group of a desktop entry file's text; nothing when the text has no
/// such group.
std::optional<DesktopEntry> parseDesktopEntry(QStringView text);

/// Splits an Exec value into the program and its arguments, undoing its quoting and removing its
/// field codes; %% stands for one %. Nothing when the value names no program, leaves a quote
/// open or holds a field code the standard does not know.
std::optional<QStringList> execArguments(QStringView exec);
