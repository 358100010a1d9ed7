/*
 * Binds the key by writing a property to Xfce's shortcut channel: the property's name carries the
 * key, its value the command. Every step is one run of xfconf-query through xfconf(), which waits
 * for the tool and turns its result into output or a message. bind() lists the channel, refuses a
 * key in use, then writes the property and notes its name in the record. unbind() works from that
 * name alone, so it can run in another process than bind() did.
 */
#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QProcess>

namespace {

constexpr char Channel[] = "xfce4-keyboard-shortcuts";
constexpr char CustomCommands[] = "/commands/custom/";
// The name bind() stores the property under and unbind() looks for; records already saved depend
// on it.
constexpr char PropertyValue[] = "xfce-property";
// Milliseconds, counted separately for starting and for finishing, so a single call can block for
// longer than this.
constexpr int AnswerMs = 1000;

// Xfce's keyboard shortcuts, through xfconf-query and the xfconfd that every Xfce session runs:
// a custom command named by its key, as the keyboard settings write one.
class XfceShortcutBinder : public ShortcutBinder {
public:
    QString registeredText() const override
    {
        return tr("Registered with Xfce's keyboard shortcuts");
    }

    Result bind(const GlobalShortcut &shortcut, const QString &command,
                ShortcutRecord *record) override
    {
        Result result;
        QString all;
        if (!xfconf({QStringLiteral("-l"), QStringLiteral("-v")}, &all, &result.problem)) {
            // A channel that holds nothing yet is no error.
            if (!result.problem.contains(QLatin1String("does not exist")))
                return result;
            result.problem.clear();
        }
        // Each property ends in the key it binds; a default and a custom one alike take it.
        for (const QString &line : all.split(u'\n', Qt::SkipEmptyParts)) {
            // The name ends at the first space and the padding before the value is trimmed:
            // "/commands/custom/<Super>p   foo --bar" gives the value "foo --bar".
            const QString property = line.section(u' ', 0, 0);
            const QString value = line.section(u' ', 1).trimmed();
            // The key follows the last slash. "/commands/custom/<Super>p" has the three slashes
            // asked for below, while "/commands/custom" has two and is passed over. Keys are
            // compared parsed, not as text, and a property without a value does not block one.
            const QString key = property.section(u'/', -1);
            if (property.count(u'/') >= 3 && GlobalShortcut::fromAccelerator(key) == shortcut &&
                !value.isEmpty()) {
                result.problem =
                    tr("the key is already used by '%1' in Xfce's keyboard shortcuts").arg(value);
                return result;
            }
        }
        const QString property = QLatin1String(CustomCommands) + shortcut.xfceText();
        // -n creates the property if it is not there yet; -t and -s give its type and value.
        if (!xfconf({QStringLiteral("-p"), property, QStringLiteral("-n"), QStringLiteral("-t"),
                     QStringLiteral("string"), QStringLiteral("-s"), command},
                    nullptr, &result.problem))
            return result;
        // Noted only after the write succeeded, so the record never names a property that was not
        // set.
        record->values.insert(QLatin1String(PropertyValue), property);
        result.done = true;
        return result;
    }

    Result unbind(const ShortcutRecord &record) override
    {
        Result result;
        const QString property = record.values.value(QLatin1String(PropertyValue));
        // Without a property under the custom commands there is nothing of ours to undo, and the
        // reset below cannot reach any other setting.
        if (!property.startsWith(QLatin1String(CustomCommands))) {
            result.done = true;
            return result;
        }
        QString absent;
        // Reads the property first, to tell one that is gone from a real failure.
        if (!xfconf({QStringLiteral("-p"), property}, nullptr, &absent)) {
            // Gone already, taken away in the keyboard settings: nothing left to undo.
            result.done = absent.contains(QLatin1String("does not exist"));
            if (!result.done)
                result.problem = absent;
            return result;
        }
        if (!xfconf({QStringLiteral("-p"), property, QStringLiteral("-r")}, nullptr,
                    &result.problem))
            return result;
        result.done = true;
        return result;
    }

private:
    // output may be null when the caller needs none; problem is written on every failure and must
    // not be.
    bool xfconf(QStringList arguments, QString *output, QString *problem)
    {
        // Prepended in reverse: the arguments end up as -c, the channel, then the caller's own.
        arguments.prepend(QLatin1String(Channel));
        arguments.prepend(QStringLiteral("-c"));
        QProcess process;
        // The arguments go as a list, with no shell between, so a command with spaces or quotes
        // arrives whole as one value.
        process.start(QStringLiteral("xfconf-query"), arguments);
        if (!process.waitForStarted(AnswerMs)) {
            *problem = tr("Xfce's settings cannot be changed: xfconf-query cannot be run (%1)")
                           .arg(process.errorString());
            return false;
        }
        if (!process.waitForFinished(AnswerMs)) {
            process.kill();
            // Waits for the killed tool to end before the QProcess is destroyed.
            process.waitForFinished(AnswerMs);
            *problem = tr("Xfce's settings service (xfconfd) does not answer");
            return false;
        }
        // The tool's own words go into the message, where bind() and unbind() search for "does not
        // exist".
        const QString errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            *problem = tr("Xfce's settings cannot be changed: %1")
                           .arg(errors.isEmpty() ? tr("xfconf-query failed") : errors);
            return false;
        }
        if (output)
            *output = QString::fromUtf8(process.readAllStandardOutput());
        return true;
    }
};

} // namespace

std::unique_ptr<ShortcutBinder> createXfceShortcutBinder()
{
    return std::make_unique<XfceShortcutBinder>();
}
