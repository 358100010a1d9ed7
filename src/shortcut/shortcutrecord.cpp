/*
 * Keeps a ShortcutRecord as a small text file. The way and the keys have lines of fixed names, and
 * any other name lands in values, so a binder can store what it needs without a change here.
 */
#include "shortcutrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// One "name=value" a line; values are single lines (paths, ids, keys), so no quoting is needed.
constexpr char Way[] = "way";
constexpr char Keys[] = "keys";

} // namespace

ShortcutRecord ShortcutRecord::load(const QString &file)
{
    QFile in(file);
    ShortcutRecord record;
    // A missing, unreadable or oversized file gives the empty record, which callers take as no
    // shortcut set.
    if (!in.open(QIODevice::ReadOnly) || in.size() > 64 * 1024)
        return record;
    for (const QByteArray &line : in.readAll().split('\n')) {
        // Only the first '=' separates: "line=a=b" gives the value "a=b". Lines without a name,
        // such as the empty one after the last newline, are dropped.
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        const QString name = QString::fromUtf8(line.left(equals));
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (name == QLatin1String(Way))
            record.way = value;
        else if (name == QLatin1String(Keys))
            record.keys = value;
        else
            record.values.insert(name, value);
    }
    return record;
}

bool ShortcutRecord::save(const QString &file, QString *problem) const
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        *problem = out.errorString();
        return false;
    }
    const auto line = [&out](const QString &name, const QString &value) {
        // A newline inside a value would be read back as a separate entry.
        QString single = value;
        single.replace(u'\n', u' ');
        out.write((name + u'=' + single + u'\n').toUtf8());
    };
    line(QLatin1String(Way), way);
    line(QLatin1String(Keys), keys);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        line(it.key(), it.value());
    // Until the commit succeeds, the earlier file stays as it was; errors of the writes above
    // surface here too.
    if (!out.commit()) {
        *problem = out.errorString();
        return false;
    }
    return true;
}

bool ShortcutRecord::erase(const QString &file, QString *problem)
{
    QFile existing(file);
    if (!existing.exists() || existing.remove())
        return true;
    *problem = existing.errorString();
    return false;
}
