/*
 * Drives the binders and keeps the record file in step with what they registered. set() parses the
 * keys, undoes the old registration, binds the new key and saves the record; when the new key is
 * refused it tries to put the old one back. remove() undoes and then erases. The binder that
 * undoes is picked by the way in the record, not by this session's, because the user may have
 * changed desktops in between.
 */
#include "shortcutregistration.h"

#include "globalshortcut.h"
#include "shortcutbinder.h"
#include "shortcutways.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

// Stands in for QObject::tr(), as the class is no QObject; the context name is what translations
// are looked up by.
QString tr(const char *text)
{
    return QCoreApplication::translate("ShortcutRegistration", text);
}

ShortcutRegistration::Outcome outcome(ShortcutRegistration::Outcome::Status status,
                                      const QString &message, const QString &line = {})
{
    ShortcutRegistration::Outcome result;
    result.status = status;
    result.message = message;
    result.line = line;
    return result;
}

} // namespace

ShortcutRegistration::ShortcutRegistration(const QString &recordFile, const QString &way,
                                           const QString &command, BinderFactory create)
    : m_recordFile(recordFile)
    , m_way(way)
    , m_command(command)
    , m_create(create ? std::move(create) : BinderFactory(&ShortcutWays::create))
{}

ShortcutRegistration ShortcutRegistration::forSession(const QString &recordFile,
                                                      const QString &front)
{
    const QString way = ShortcutWays::chooseAsking(
        ShortcutSession::fromEnvironment(QProcessEnvironment::systemEnvironment()));
    return ShortcutRegistration(recordFile, way, toggleCommand(front));
}

// Null for an empty way, and also when the factory knows no binder for the name, so every caller
// checks.
std::unique_ptr<ShortcutBinder> ShortcutRegistration::binderFor(const QString &way) const
{
    return way.isEmpty() ? nullptr : m_create(way);
}

ShortcutRecord ShortcutRegistration::current() const
{
    // Read from disk at each call, so a change made by another process is seen.
    return ShortcutRecord::load(m_recordFile);
}

ShortcutRegistration::Outcome ShortcutRegistration::describe() const
{
    const ShortcutRecord record = current();
    const std::unique_ptr<ShortcutBinder> binder = binderFor(record.way);
    if (!binder)
        return outcome(Outcome::Refused, tr("No shortcut is set."));
    return outcome(Outcome::Done, binder->registeredText(),
                   record.values.value(QStringLiteral("line")));
}

ShortcutRegistration::Outcome ShortcutRegistration::set(const QString &keys)
{
    QString problem;
    const GlobalShortcut shortcut = GlobalShortcut::fromText(keys, &problem);
    if (shortcut.isEmpty())
        return outcome(Outcome::Refused, problem);
    const std::unique_ptr<ShortcutBinder> binder = binderFor(m_way);
    if (!binder)
        return outcome(Outcome::Failed, tr("no desktop session to register a shortcut with"));

    // Read before anything is changed, as it is needed both to undo the old key and to restore it.
    const ShortcutRecord before = current();
    // A key that the window holds already is not asked for again: the window itself would be
    // the other program that holds it.
    if (before.way == m_way && before.keys == shortcut.text() && binder->heldByWindow())
        return outcome(Outcome::Done, binder->registeredText());
    std::unique_ptr<ShortcutBinder> old = binderFor(before.way);
    // A key the window holds is let go when the record changes, and kept when it does not.
    if (old && old->heldByWindow())
        old.reset();
    // The old key goes first, or it could stand in the way of the new one. Xfce's bind(), for one,
    // refuses any key with a command, so setting the same key twice would fail on our own entry.
    if (old) {
        const ShortcutBinder::Result undone = old->unbind(before);
        // The record is left alone here, since it still describes what is registered.
        if (!undone.done)
            return outcome(Outcome::Failed, undone.problem);
    }

    // Filled in before bind(), which adds the values that undoing will need.
    ShortcutRecord record;
    record.way = m_way;
    record.keys = shortcut.text();
    const ShortcutBinder::Result bound = binder->bind(shortcut, m_command, &record);
    if (!bound.done) {
        // The key asked for is not to be had: the one before stays.
        if (old) {
            // With A set and B refused, A has already been unbound, so it is bound again. The copy
            // lets bind() renew the values for undoing before the record is saved.
            ShortcutRecord again = before;
            const GlobalShortcut previous = GlobalShortcut::fromText(before.keys, nullptr);
            if (!previous.isEmpty() && old->bind(previous, m_command, &again).done) {
                QString ignored;
                again.save(m_recordFile, &ignored);
            } else {
                // The old key could not be restored either, so the record must not go on naming
                // it.
                ShortcutRecord::erase(m_recordFile, &problem);
            }
        }
        return outcome(Outcome::Failed, bound.problem);
    }
    // A registration that is not recorded could not be undone later, so it is taken back at once.
    // The file is erased because it may still name the old key.
    if (!record.save(m_recordFile, &problem)) {
        binder->unbind(record);
        ShortcutRecord::erase(m_recordFile, &problem);
        return outcome(Outcome::Failed,
                       tr("what was registered cannot be remembered: %1").arg(problem));
    }
    return outcome(Outcome::Done, binder->registeredText(), bound.line);
}

ShortcutRegistration::Outcome ShortcutRegistration::remove()
{
    const ShortcutRecord before = current();
    if (before.isEmpty())
        return outcome(Outcome::Done, tr("No shortcut was registered."));
    // With no binder for the recorded way, only the record is erased. If undoing fails, the record
    // stays and removal can be tried again.
    if (const std::unique_ptr<ShortcutBinder> old = binderFor(before.way)) {
        const ShortcutBinder::Result undone = old->unbind(before);
        if (!undone.done)
            return outcome(Outcome::Failed, undone.problem);
    }
    QString problem;
    if (!ShortcutRecord::erase(m_recordFile, &problem))
        return outcome(Outcome::Failed, problem);
    return outcome(Outcome::Done, tr("The shortcut was removed."));
}

// Canonical paths are compared, so a link on PATH to the front program counts as the same program
// and the short name is used. A front path that does not exist has no canonical form, and its
// absolute path serves instead.
QString ShortcutRegistration::toggleCommand(const QString &front)
{
    const QString onPath = QStandardPaths::findExecutable(QStringLiteral("pellumo"));
    const QString canonical = QFileInfo(front).canonicalFilePath();
    QString program = QStringLiteral("pellumo");
    if (onPath.isEmpty() || canonical.isEmpty() ||
        QFileInfo(onPath).canonicalFilePath() != canonical) {
        program = canonical.isEmpty() ? QFileInfo(front).absoluteFilePath() : canonical;
        // Any other character calls for single quotes: /opt/my apps/pellumo becomes '/opt/my
        // apps/pellumo'. A quote inside the path closes the quoting, is added escaped and opens it
        // again, so it's becomes 'it'\''s'.
        static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9/._+-]+$"));
        if (!plain.match(program).hasMatch())
            program = u'\'' + QString(program).replace(u'\'', QStringLiteral("'\\''")) + u'\'';
    }
    return program + QStringLiteral(" --toggle");
}
