#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QProcess>

#include <vector>

namespace {

// Where a desktop that keeps its keys in GSettings has its custom keybindings: a list naming
// each, or each folder below entryFolder, and a relocatable schema for each one's name, command
// and binding.
struct GsettingsDesktop {
    const char *name;
    /// Null where the desktop takes every folder below entryFolder as an entry.
    const char *listSchema;
    const char *listKey;
    const char *entrySchema;
    const char *entryFolder;
    /// Whether the list names each entry by its whole path, or by its folder's name.
    bool listsPaths;
    /// Whether an entry's binding is a list of keys, or one.
    bool bindingList;
    /// Settings that hold the desktop's own keys, each checked when it is installed.
    std::vector<const char *> ownKeySchemas;
    const char *commandKey = "command";
};

const GsettingsDesktop Gnome{"GNOME",
                             "org.gnome.settings-daemon.plugins.media-keys",
                             "custom-keybindings",
                             "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding",
                             "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/",
                             true,
                             false,
                             {"org.gnome.desktop.wm.keybindings", "org.gnome.shell.keybindings",
                              "org.gnome.mutter.keybindings",
                              "org.gnome.mutter.wayland.keybindings",
                              "org.gnome.settings-daemon.plugins.media-keys"}};

const GsettingsDesktop Cinnamon{"Cinnamon",
                                "org.cinnamon.desktop.keybindings",
                                "custom-list",
                                "org.cinnamon.desktop.keybindings.custom-keybinding",
                                "/org/cinnamon/desktop/keybindings/custom-keybindings/",
                                false,
                                true,
                                {"org.cinnamon.desktop.keybindings.wm",
                                 "org.cinnamon.desktop.keybindings.media-keys",
                                 "org.cinnamon.desktop.keybindings"}};

const GsettingsDesktop Mate{"MATE",
                            nullptr,
                            nullptr,
                            "org.mate.control-center.keybinding",
                            "/org/mate/desktop/keybindings/",
                            false,
                            false,
                            {"org.mate.Marco.global-keybindings",
                             "org.mate.Marco.window-keybindings",
                             "org.mate.SettingsDaemon.plugins.media-keys"},
                            "action"};

constexpr char PathValue[] = "gsettings-path";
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

// GNOME's, Cinnamon's and MATE's keyboard settings through the gsettings tool, which writes through
// dconf as their settings do: the settings daemon sees the change at once.
class GsettingsShortcutBinder : public ShortcutBinder {
public:
    explicit GsettingsShortcutBinder(const GsettingsDesktop &desktop)
        : m_desktop(desktop)
    {}

    QString registeredText() const override
    {
        return tr("Registered with %1's keyboard settings").arg(desktopName());
    }

    Result bind(const GlobalShortcut &shortcut, const QString &command,
                ShortcutRecord *record) override
    {
        Result result;
        QStringList items;
        if (!entries(&items, &result.problem))
            return result;
        QStringList paths;
        for (const QString &item : items)
            paths << pathOf(item);
        if (const QString user = userOf(shortcut, paths); !user.isEmpty()) {
            result.problem = user;
            return result;
        }
        QString path;
        for (int n = 1; path.isEmpty() || paths.contains(path); ++n)
            path = QLatin1String(m_desktop.entryFolder) + QStringLiteral("pellumo") +
                   (n > 1 ? QString::number(n) : QString()) + u'/';
        const QString binding = m_desktop.bindingList ? u'[' + quoted(shortcut.gnomeText()) + u']'
                                                      : quoted(shortcut.gnomeText());
        const bool written =
            setEntry(path, QStringLiteral("name"), quoted(QStringLiteral("Pellumo")),
                     &result.problem) &&
            setEntry(path, QLatin1String(m_desktop.commandKey), quoted(command), &result.problem) &&
            setEntry(path, QStringLiteral("binding"), binding, &result.problem) &&
            setEntries(items + QStringList{itemOf(path)}, &result.problem) &&
            taken(items + QStringList{itemOf(path)}, &result.problem);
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
        if (!path.startsWith(QLatin1String(m_desktop.entryFolder))) {
            result.done = true;
            return result;
        }
        QStringList items;
        if (!entries(&items, &result.problem))
            return result;
        if (!m_desktop.listSchema) {
            // The entry is gone once none of its keys is set.
            resetEntry(path);
            items.removeAll(itemOf(path));
            result.done = taken(items, &result.problem);
            return result;
        }
        if (items.removeAll(itemOf(path)) > 0) {
            // An empty list is the default: reset, it leaves the settings as they were before
            // the first entry was added.
            const QStringList arguments =
                items.isEmpty()
                    ? QStringList{QStringLiteral("reset"), QLatin1String(m_desktop.listSchema),
                                  QLatin1String(m_desktop.listKey)}
                    : QStringList{QStringLiteral("set"), QLatin1String(m_desktop.listSchema),
                                  QLatin1String(m_desktop.listKey), listText(items)};
            if (!gsettings(arguments, nullptr, &result.problem) || !taken(items, &result.problem))
                return result;
        }
        resetEntry(path);
        result.done = true;
        return result;
    }

private:
    // The entries as the desktop finds them: named in its list, or each folder of its own.
    bool entries(QStringList *items, QString *problem)
    {
        QString text;
        if (m_desktop.listSchema) {
            if (!gsettings({QStringLiteral("get"), QLatin1String(m_desktop.listSchema),
                            QLatin1String(m_desktop.listKey)},
                           &text, problem))
                return false;
            *items = quotedStrings(text);
            return true;
        }
        // GSettings cannot list the paths of a relocatable schema; dconf lists its folders.
        if (!run(QStringLiteral("dconf"),
                 {QStringLiteral("list"), QLatin1String(m_desktop.entryFolder)}, &text, problem))
            return false;
        items->clear();
        for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
            if (line.endsWith(u'/'))
                *items << line.chopped(1);
        }
        return true;
    }

    bool setEntries(const QStringList &items, QString *problem)
    {
        if (!m_desktop.listSchema)
            return true;
        return gsettings({QStringLiteral("set"), QLatin1String(m_desktop.listSchema),
                          QLatin1String(m_desktop.listKey), listText(items)},
                         nullptr, problem);
    }

    // Who has shortcut already, in words for the user; empty when nobody has.
    QString userOf(const GlobalShortcut &shortcut, const QStringList &paths)
    {
        for (const QString &path : paths) {
            QString binding, name, ignored;
            if (gsettings({QStringLiteral("get"), entrySchema(path), QStringLiteral("binding")},
                          &binding, &ignored) &&
                bound(quotedStrings(binding), shortcut)) {
                gsettings({QStringLiteral("get"), entrySchema(path), QStringLiteral("name")}, &name,
                          &ignored);
                return tr("the key is already used by '%1' in %2's keyboard settings")
                    .arg(quotedStrings(name).value(0), desktopName());
            }
        }
        for (const char *schema : m_desktop.ownKeySchemas) {
            QString all, ignored;
            if (!gsettings({QStringLiteral("list-recursively"), QLatin1String(schema)}, &all,
                           &ignored))
                continue;
            for (const QString &line : all.split(u'\n', Qt::SkipEmptyParts)) {
                const QStringList fields = line.split(u' ');
                if (fields.size() < 3)
                    continue;
                if (bound(quotedStrings(fields.mid(2).join(u' ')), shortcut))
                    return tr("the key is already used by %1 itself for '%2'")
                        .arg(desktopName(), fields[1]);
            }
        }
        return {};
    }

    // Whether the list reads back as written: dconf's client may warn of a write that its
    // service never got, or say nothing at all when it could not reach the service.
    bool taken(const QStringList &items, QString *problem)
    {
        QStringList now;
        if (!entries(&now, problem))
            return false;
        if (now == items)
            return true;
        *problem = tr("%1's settings service (dconf) did not take the change").arg(desktopName());
        return false;
    }

    static bool bound(const QStringList &accelerators, const GlobalShortcut &shortcut)
    {
        for (const QString &accelerator : accelerators) {
            if (GlobalShortcut::fromAccelerator(accelerator) == shortcut)
                return true;
        }
        return false;
    }

    QString desktopName() const { return QLatin1String(m_desktop.name); }

    // An entry's path as the list names it, and back.
    QString itemOf(const QString &path) const
    {
        return m_desktop.listsPaths ? path : path.section(u'/', -2, -2);
    }

    QString pathOf(const QString &item) const
    {
        return m_desktop.listsPaths ? item : QLatin1String(m_desktop.entryFolder) + item + u'/';
    }

    QString entrySchema(const QString &path) const
    {
        return QLatin1String(m_desktop.entrySchema) + u':' + path;
    }

    // value in GVariant's text.
    bool setEntry(const QString &path, const QString &key, const QString &value, QString *problem)
    {
        return gsettings({QStringLiteral("set"), entrySchema(path), key, value}, nullptr, problem);
    }

    void resetEntry(const QString &path)
    {
        QString ignored;
        for (const char *key : {"name", m_desktop.commandKey, "binding"})
            gsettings({QStringLiteral("reset"), entrySchema(path), QLatin1String(key)}, nullptr,
                      &ignored);
    }

    bool gsettings(const QStringList &arguments, QString *output, QString *problem)
    {
        return run(QStringLiteral("gsettings"), arguments, output, problem);
    }

    bool run(const QString &program, const QStringList &arguments, QString *output,
             QString *problem)
    {
        QProcess process;
        process.start(program, arguments);
        if (!process.waitForStarted(AnswerMs)) {
            *problem = tr("%1's settings cannot be changed: %2 cannot be run (%3)")
                           .arg(desktopName(), program, process.errorString());
            return false;
        }
        if (!process.waitForFinished(AnswerMs)) {
            process.kill();
            process.waitForFinished(AnswerMs);
            *problem = tr("%1's settings service does not answer").arg(desktopName());
            return false;
        }
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        // Without dconf, GSettings keeps what is written in memory, where nobody sees it.
        if (errors.contains(QLatin1String("'memory' GSettings backend"))) {
            *problem = tr("%1's settings service (dconf) is not there").arg(desktopName());
            return false;
        }
        // A write that dconf's service did not take is only warned about, with success.
        const bool writes = arguments.value(0) != u"get" &&
                            arguments.value(0) != u"list-recursively" &&
                            arguments.value(0) != u"list";
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 ||
            (writes && !errors.isEmpty())) {
            *problem =
                tr("%1's settings cannot be changed: %2")
                    .arg(desktopName(), errors.isEmpty() ? tr("%1 failed").arg(program) : errors);
            return false;
        }
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
        return true;
    }

    const GsettingsDesktop &m_desktop;
};

} // namespace

std::unique_ptr<ShortcutBinder> createGnomeShortcutBinder()
{
    return std::make_unique<GsettingsShortcutBinder>(Gnome);
}

std::unique_ptr<ShortcutBinder> createCinnamonShortcutBinder()
{
    return std::make_unique<GsettingsShortcutBinder>(Cinnamon);
}

std::unique_ptr<ShortcutBinder> createMateShortcutBinder()
{
    return std::make_unique<GsettingsShortcutBinder>(Mate);
}
