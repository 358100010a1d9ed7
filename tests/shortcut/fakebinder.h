/*
 * Stands in for a desktop's keyboard settings so that registration can be tested without a
 * session. A registration made here asks its factory for a binder, and the binder changes a
 * FakeDesktop that the test holds and inspects afterwards.
 */
#pragma once

#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutrecord.h"
#include "shortcutregistration.h"

#include <QMap>
#include <QStringList>

// A desktop's keyboard settings, kept in memory: bind adds an entry, unbind removes the one the
// record names. A key in "taken" belongs to another program.
struct FakeDesktop {
    QMap<QString, QString> entries;
    QStringList taken;
    // Counts up and is never reused, so a replaced entry gets a new id.
    int next = 1;
};

class FakeBinder : public ShortcutBinder {
public:
    // The desktop is borrowed: it has to outlive the binder and the registration.
    explicit FakeBinder(FakeDesktop *desktop)
        : m_desktop(desktop)
    {}
    QString registeredText() const override { return QStringLiteral("Registered in the fake"); }
    Result bind(const GlobalShortcut &shortcut, const QString &command,
                ShortcutRecord *record) override
    {
        Result result;
        // Checked before anything changes, so a refusal leaves the desktop, the counter and the
        // record as they were.
        if (m_desktop->taken.contains(shortcut.text())) {
            result.problem = QStringLiteral("taken");
            return result;
        }
        const QString id = QString::number(m_desktop->next++);
        m_desktop->entries.insert(id, shortcut.text() + u' ' + command);
        record->values.insert(QStringLiteral("id"), id);
        result.done = true;
        return result;
    }
    // An id that is not there removes nothing and still counts as done.
    Result unbind(const ShortcutRecord &record) override
    {
        m_desktop->entries.remove(record.values.value(QStringLiteral("id")));
        Result result;
        result.done = true;
        return result;
    }

private:
    FakeDesktop *m_desktop;
};

inline ShortcutRegistration fakeRegistration(const QString &file, FakeDesktop *desktop)
{
    return ShortcutRegistration(file, QStringLiteral("fake"), QStringLiteral("pellumo --toggle"),
                                [desktop](const QString &way) -> std::unique_ptr<ShortcutBinder> {
                                    // A null pointer says that there is no binder for that way.
                                    if (way != u"fake")
                                        return nullptr;
                                    return std::make_unique<FakeBinder>(desktop);
                                });
}
