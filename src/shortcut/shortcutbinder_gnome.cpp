#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

namespace {

constexpr char ListSchema[] = "org.gnome.settings-daemon.plugins.media-keys";
constexpr char ListKey[] = "custom-keybindings";
constexpr char EntrySchema[] = "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
constexpr char EntryFolder[] = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/";
constexpr char PathValue[] = "gnome-path";
// Settings that hold GNOME's own keys, each checked when they are installed.
constexpr const char *OwnKeySchemas[] = {
    "org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
    "org.gnome.mutter.keybindings", "org.gnome.mutter.wayland.keybindings",
    "org.gnome.settings-daemon.plugins.media-keys"};
// The settings service answers at once or not at all: the user is told within a second.
constexpr int AnswerMs = 1000;

// The quoted strings of a GVariant text, such as "['a', 'b']" or "@as []".
QStringList quotedStrings(const QString &text)
{
    QStringList strings;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar quote = text[i];
        if (quote != u'\'' && quote != u'"')
            continue;
        QString value;
        for (++i; i < text.size() && text[i] != quote; ++i) {
            if (text[i] == u'\\' && i + 1 < text.size())
                ++i;
            value += text[i];
        }
        strings << value;
    }
    return strings;
}

QString quoted(const QString &value)
{
    QString escaped = value;
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + escaped + u'\'';
}

QString listText(const QStringList &paths)
{
    QStringList items;
    for (const QString &path : paths)
        items << quoted(path);
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

// GNOME's keyboard settings through the gsettings tool, which writes through dconf as GNOME
// Settings does: the settings daemon sees the change at once.
class GnomeShortcutBinder : public ShortcutBinder {
public:
    QString registeredText() const override
    {
        return tr("Registered with GNOME's keyboard settings");
    }

    Result bind(const GlobalShortcut &shortcut, const QString &command,
                ShortcutRecord *record) override
    {
        Result result;
        QString text;
        if (!gsettings({QStringLiteral("get"), QLatin1String(ListSchema), QLatin1String(ListKey)},
                       &text, &result.problem))
            return result;
        const QStringList paths = quotedStrings(text);
        if (const QString user = userOf(shortcut, paths); !user.isEmpty()) {
            result.problem = user;
            return result;
        }
        QString path;
        for (int n = 1; path.isEmpty() || paths.contains(path); ++n)
            path = QLatin1String(EntryFolder) + QStringLiteral("pellumo") +
                   (n > 1 ? QString::number(n) : QString()) + u'/';
        const bool written =
            setEntry(path, QStringLiteral("name"), QStringLiteral("Pellumo"), &result.problem) &&
            setEntry(path, QStringLiteral("command"), command, &result.problem) &&
            setEntry(path, QStringLiteral("binding"), shortcut.gnomeText(), &result.problem) &&
            gsettings({QStringLiteral("set"), QLatin1String(ListSchema), QLatin1String(ListKey),
                       listText(paths + QStringList{path})},
                      nullptr, &result.problem);
        if (!written) {
            resetEntry(path);
            return result;
        }
        record->values.insert(QLatin1String(PathValue), path);
        result.done = true;
        return result;
    }

    Result unbind(const ShortcutRecord &record) override
    {
        Result result;
        const QString path = record.values.value(QLatin1String(PathValue));
        if (!path.startsWith(QLatin1String(EntryFolder))) {
            result.done = true;
            return result;
        }
        QString text;
        if (!gsettings({QStringLiteral("get"), QLatin1String(ListSchema), QLatin1String(ListKey)},
                       &text, &result.problem))
            return result;
        QStringList paths = quotedStrings(text);
        if (paths.removeAll(path) > 0) {
            // An empty list is the default: reset, it leaves the settings as they were before
            // the first entry was added.
            const QStringList arguments =
                paths.isEmpty() ? QStringList{QStringLiteral("reset"), QLatin1String(ListSchema),
                                              QLatin1String(ListKey)}
                                : QStringList{QStringLiteral("set"), QLatin1String(ListSchema),
                                              QLatin1String(ListKey), listText(paths)};
            if (!gsettings(arguments, nullptr, &result.problem))
                return result;
        }
        resetEntry(path);
        result.done = true;
        return result;
    }

private:
    // Who has shortcut already, in words for the user; empty when nobody has.
    QString userOf(const GlobalShortcut &shortcut, const QStringList &paths)
    {
        for (const QString &path : paths) {
            QString binding, name, ignored;
            if (gsettings({QStringLiteral("get"), entrySchema(path), QStringLiteral("binding")},
                          &binding, &ignored) &&
                GlobalShortcut::fromAccelerator(quotedStrings(binding).value(0)) == shortcut) {
                gsettings({QStringLiteral("get"), entrySchema(path), QStringLiteral("name")}, &name,
                          &ignored);
                return tr("the key is already used by '%1' in GNOME's keyboard settings")
                    .arg(quotedStrings(name).value(0));
            }
        }
        for (const char *schema : OwnKeySchemas) {
            QString all, ignored;
            if (!gsettings({QStringLiteral("list-recursively"), QLatin1String(schema)}, &all,
                           &ignored))
                continue;
            for (const QString &line : all.split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList fields = line.split(u' ');
                if (fields.size() < 3)
                    continue;
                for (const QString &accelerator : quotedStrings(fields.mid(2).join(u' '))) {
                    if (GlobalShortcut::fromAccelerator(accelerator) == shortcut)
                        return tr("the key is already used by GNOME itself for '%1'")
                            .arg(fields[1]);
                }
            }
        }
        return {};
    }

    static QString entrySchema(const QString &path)
    {
        return QLatin1String(EntrySchema) + u':' + path;
    }

    bool setEntry(const QString &path, const QString &key, const QString &value, QString *problem)
    {
        return gsettings({QStringLiteral("set"), entrySchema(path), key, quoted(value)}, nullptr,
                         problem);
    }

    void resetEntry(const QString &path)
    {
        QString ignored;
        for (const char *key : {"name", "command", "binding"})
            gsettings({QStringLiteral("reset"), entrySchema(path), QLatin1String(key)}, nullptr,
                      &ignored);
    }

    bool gsettings(const QStringList &arguments, QString *output, QString *problem)
    {
        QProcess process;
        process.start(QStringLiteral("gsettings"), arguments);
        if (!process.waitForStarted(AnswerMs)) {
            *problem = tr("GNOME's settings cannot be changed: gsettings cannot be run (%1)")
                           .arg(process.errorString());
            return false;
        }
        if (!process.waitForFinished(AnswerMs)) {
            process.kill();
            process.waitForFinished(AnswerMs);
            *problem = tr("GNOME's settings service does not answer");
            return false;
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Without dconf, GSettings keeps what is written in memory, where nobody sees it.
        if (errors.contains(QLatin1String("'memory' GSettings backend"))) {
            *problem = tr("GNOME's settings service (dconf) is not there");
            return false;
        }
        // A write that dconf's service did not take is only warned about, with success.
        const bool writes =
            arguments.value(0) != u"get" && arguments.value(0) != u"list-recursively";
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
            (writes && !errors.isEmpty())) {
            *problem = tr("GNOME's settings cannot be changed: %1")
                           .arg(errors.isEmpty() ? tr("gsettings failed") : errors);
            return false;
        }
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return true;
    }
};

} // namespace

std::unique_ptr<ShortcutBinder> createGnomeShortcutBinder()
{
    return std::make_unique<GnomeShortcutBinder>();
}
