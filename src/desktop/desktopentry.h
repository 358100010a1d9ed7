#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

/// The keys of a desktop entry file's [Desktop Entry] group that say what program it starts and
/// how it is shown, with the string escapes (\s, \n, \t, \r, \\) of their values undone.
struct DesktopEntry {
    QString type;
    QString name;
    /// Name[locale] by its locale ("de_DE", "de", "sr@latin").
    QHash<QString, QString> localizedNames;
    /// GenericName and Keywords (its ';'-separated list as written), each by locale as names
    /// are.
    QString genericName;
    QHash<QString, QString> localizedGenericNames;
    QString keywords;
    QHash<QString, QString> localizedKeywords;
    QString exec;
    /// False when the Exec value was not UTF-8: its text then names no file it meant.
    bool execIsText = true;
    QString tryExec;
    QString icon;
    QString path;
    bool terminal = false;
    bool noDisplay = false;
    bool hidden = false;
    QStringList onlyShowIn;
    QStringList notShowIn;
    /// X-Pellumo-Maximized: whether the launcher brings its window up maximized.
    bool maximized = true;

    /// Name in the language of locale (such as "de_DE.UTF-8@euro"): Name[ll_CC@mod],
    /// Name[ll_CC], Name[ll@mod], Name[ll], then Name.
    QString nameFor(const QString &locale) const;
    QString genericNameFor(const QString &locale) const;
    QString keywordsFor(const QString &locale) const;
    /// Whether a desktop whose XDG_CURRENT_DESKTOP is desktops (colon-separated) shows it in
    /// its menus.
    bool shownIn(const QString &desktops) const;
};

/// Reads the [Desktop Entry] group of a desktop entry file's text; nothing when the text has no
/// such group.
std::optional<DesktopEntry> parseDesktopEntry(QStringView text);
/// The same for the file's bytes, each line decoded by itself.
std::optional<DesktopEntry> parseDesktopEntry(QByteArrayView bytes);

/// What the field codes that stand for the entry itself put in an Exec line.
struct ExecFields {
    /// %i: the Icon value, given as "--icon" and itself; nothing when empty.
    QString icon;
    /// %c: the entry's name in the user's language.
    QString name;
    /// %k: the entry file's path.
    QString file;
};

/// Splits an Exec value into the program and its arguments, undoing its quoting and expanding
/// its field codes once: %i, %c and %k to what fields holds, each value passed as it is; %% to
/// one %; the codes for files and URLs to nothing. An argument that was field codes only and
/// expands to nothing is dropped. Nothing when the value names no program, leaves a quote open
/// or holds a field code the standard does not know.
std::optional<QStringList> execArguments(QStringView exec, const ExecFields &fields = {});

/// One argument as an Exec value writes it, so that execArguments() reads it back as it is:
/// quoted where it is empty or holds a blank or a character the format reserves, % doubled.
QString execQuoted(const QString &argument);

/// The program that words (an Exec's or a launch string's) start: a leading `env` and its
/// VAR=value assignments and options are passed over. Empty when there is none.
QString programOf(const QStringList &words);
