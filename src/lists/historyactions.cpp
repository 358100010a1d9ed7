/*
 * Keeps two actions in step with a ListHistory: triggering them runs its undo or redo, and its
 * changed() signal refreshes their texts and enabled states. A line edit can share the keys, with
 * an event filter on it deciding at each key press who gets them.
 */
#include "historyactions.h"

#include "listhistory.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The platform's keys besides the first; a key given twice would be ambiguous and do nothing.
QList<QKeySequence> withPlatformKeys(const QKeySequence &first, QKeySequence::StandardKey standard)
{
    // The given key leads because QAction takes the head of the list as its primary shortcut, the
    // one menus show.
    QList<QKeySequence> all{first};
    for (const QKeySequence &key : QKeySequence::keyBindings(standard))
        if (!all.contains(key))
            all.append(key);
    return all;
}

bool isShortcutOf(const QAction *action, QKeyCombination combination)
{
    // A key event carries one combination, so a shortcut of several strokes cannot match.
    for (const QKeySequence &shortcut : action->shortcuts())
        if (shortcut.count() == 1 && shortcut[0] == combination)
            return true;
    return false;
}

} // namespace

HistoryActions::HistoryActions(ListHistory *history, QObject *parent)
    : QObject(parent)
    , m_history(history)
    , m_undo(new QAction(this))
    , m_redo(new QAction(this))
{
    m_undo->setObjectName(QStringLiteral("undoLists"));
    m_redo->setObjectName(QStringLiteral("redoLists"));
    m_undo->setShortcuts(withPlatformKeys(QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence::Undo));
    m_redo->setShortcuts(
        withPlatformKeys(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence::Redo));
    connect(m_undo, &QAction::triggered, m_history, &ListHistory::undo);
    connect(m_redo, &QAction::triggered, m_history, &ListHistory::redo);
    connect(m_history, &ListHistory::changed, this, &HistoryActions::update);
    // The history may hold steps already, and changed() tells only of later ones.
    update();
}

void HistoryActions::shareKeysWith(QLineEdit *edit)
{
    m_edit = edit;
    edit->installEventFilter(this);
}

void HistoryActions::setReading(bool reading)
{
    m_reading = reading;
    update();
}

void HistoryActions::update()
{
    const QString undo = m_history->undoText();
    const QString redo = m_history->redoText();
    m_undo->setText(undo.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(undo));
    m_redo->setText(redo.isEmpty() ? tr("&Redo") : tr("&Redo %1").arg(redo));
    m_undo->setEnabled(!m_reading && m_history->canUndo());
    m_redo->setEnabled(!m_reading && m_history->canRedo());
}

bool HistoryActions::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends ShortcutOverride to the focused widget before it tries shortcuts, and a widget that
    // accepts it gets the key as ordinary input. With typing left to undo, Ctrl+Z goes on to the
    // edit; with none, the event stops here.
    if (watched == m_edit && event->type() == QEvent::ShortcutOverride) {
        const QKeyCombination combination = static_cast<QKeyEvent *>(event)->keyCombination();
        if ((isShortcutOf(m_undo, combination) && !m_edit->isUndoAvailable()) ||
            (isShortcutOf(m_redo, combination) && !m_edit->isRedoAvailable()))
            return true; // not accepted: the actions' shortcut takes the key
    }
    return QObject::eventFilter(watched, event);
}
