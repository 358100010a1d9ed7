#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"
#include "shortcutwaynames.h"

#include <QCoreApplication>

namespace {

// Compositors that take their keys from their configuration file alone: the user adds the
// line, which the launcher never writes into a file of theirs.
class ConfigLineShortcutBinder : public ShortcutBinder {
public:
    explicit ConfigLineShortcutBinder(const QString &compositor)
        : m_compositor(compositor)
    {}

    QString registeredText() const override
    {
        if (m_compositor == QLatin1String(ShortcutWays::Sway))
            return tr("sway takes its keys from its configuration file: add this line to it");
        if (m_compositor == QLatin1String(ShortcutWays::Hyprland))
            return tr("Hyprland takes its keys from its configuration file: add this line to "
                      "it");
        return tr("This desktop lets no program register a key: bind the key to this command "
                  "in its keyboard settings");
    }

    Result bind(const GlobalShortcut &shortcut, const QString &command,
                ShortcutRecord *record) override
    {
        Result result;
        result.done = true;
        if (m_compositor == QLatin1String(ShortcutWays::Sway))
            result.line = QStringLiteral("bindsym %1 exec %2").arg(shortcut.swayText(), command);
        else if (m_compositor == QLatin1String(ShortcutWays::Hyprland))
            result.line =
                QStringLiteral("bind = %1, exec, %2").arg(shortcut.hyprlandText(), command);
        else
            result.line = command;
        record->values.insert(QStringLiteral("line"), result.line);
        return result;
    }

    Result unbind(const ShortcutRecord &) override
    {
        Result result;
        result.done = true;
        return result;
    }

private:
    QString m_compositor;
};

} // namespace

std::unique_ptr<ShortcutBinder> createConfigLineShortcutBinder(const QString &compositor)
{
    return std::make_unique<ConfigLineShortcutBinder>(compositor);
}
