#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>

namespace {

// The launcher's desktop entry and its Toggle action: kglobalaccel runs the action's command
// itself, and System Settings lists the key under the application.
constexpr char Component[] = PELLUMO_APP_ID ".desktop";
constexpr char Action[] = "Toggle";
// kglobalaccel's flags: the key is active now, and the one given, not one stored before.
constexpr uint SetPresent = 2;
constexpr uint NoAutoloading = 4;
constexpr int AnswerMs = 1000;

// KDE Plasma's global shortcuts, through kglobalaccel's own D-Bus service, which keeps them in
// kglobalshortcutsrc across restarts.
class KdeShortcutBinder : public ShortcutBinder {
public:
    KdeShortcutBinder() { qDBusRegisterMetaType<QList<int>>(); }

    QString registeredText() const override { return tr("Registered with KDE's global shortcuts"); }

    Result bind(const GlobalShortcut &shortcut, const QString &, ShortcutRecord *record) override
    {
        Result result;
        const QStringList id = actionId();
        // Who has the key already: another program's binding is never taken from it.
        const QDBusReply<QStringList> holder = call(QStringLiteral("action"), {shortcut.kdeKey()});
        if (!holder.isValid()) {
            result.problem = unanswered(holder.error().message());
            return result;
        }
        if (holder.value().size() >= 4 && holder.value().value(0) != id.value(0)) {
            result.problem = tr("the key is already used by %1 for '%2'")
                                 .arg(holder.value().value(2), holder.value().value(3));
            return result;
        }
        const QDBusMessage registered = call(QStringLiteral("doRegister"), {id});
        if (registered.type() == QDBusMessage::ErrorMessage) {
            result.problem = unanswered(registered.errorMessage());
            return result;
        }
        const QDBusReply<QList<int>> set = call(
            QStringLiteral("setShortcut"),
            {id, QVariant::fromValue(QList<int>{shortcut.kdeKey()}), SetPresent | NoAutoloading});
        if (!set.isValid() || !set.value().contains(shortcut.kdeKey())) {
            call(QStringLiteral("unregister"), {id.value(0), id.value(1)});
            result.problem = set.isValid() ? tr("KDE did not take the key %1").arg(shortcut.text())
                                           : unanswered(set.error().message());
            return result;
        }
        record->values.insert(QStringLiteral("kde-component"), id.value(0));
        record->values.insert(QStringLiteral("kde-action"), id.value(1));
        result.done = true;
        return result;
    }

    Result unbind(const ShortcutRecord &record) override
    {
        Result result;
        const QString component = record.values.value(QStringLiteral("kde-component"));
        const QString action = record.values.value(QStringLiteral("kde-action"));
        if (component.isEmpty() || action.isEmpty()) {
            result.done = true;
            return result;
        }
        const QDBusReply<bool> removed = call(QStringLiteral("unregister"), {component, action});
        if (!removed.isValid()) {
            result.problem = unanswered(removed.error().message());
            return result;
        }
        result.done = true;
        return result;
    }

private:
    static QStringList actionId()
    {
        return {QLatin1String(Component), QLatin1String(Action), QStringLiteral("Pellumo"),
                tr("Show and hide Pellumo")};
    }

    static QDBusMessage call(const QString &method, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createMethodCall(
            QStringLiteral("org.kde.kglobalaccel"), QStringLiteral("/kglobalaccel"),
            QStringLiteral("org.kde.KGlobalAccel"), method);
        message.setArguments(arguments);
        return QDBusConnection::sessionBus().call(message, QDBus::Block, AnswerMs);
    }

    static QString unanswered(const QString &error)
    {
        return tr("KDE's shortcut service (kglobalaccel) does not answer: %1").arg(error);
    }
};

} // namespace

std::unique_ptr<ShortcutBinder> createKdeShortcutBinder()
{
    return std::make_unique<KdeShortcutBinder>();
}
