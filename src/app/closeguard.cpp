#include "closeguard.h"

#include "datamenu.h"
#include "liststore.h"
#include "unsavedchanges.h"
#include "windownotices.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QWidget>

#include <utility>

CloseGuard::CloseGuard(QWidget *window, ListStore *store, UnsavedChanges *changes, DataMenu *data,
                       WindowNotices *notices, const QString &title)
    : QObject(window)
    , m_window(window)
    , m_store(store)
    , m_changes(changes)
    , m_data(data)
    , m_notices(notices)
    , m_title(title)
{
    // Data, Exit has saved both lists: it closes without a question.
    connect(data, &DataMenu::exitRequested, this, &CloseGuard::closeWithoutAsking);
#ifndef QT_NO_SESSIONMANAGER
    connect(qApp, &QGuiApplication::commitDataRequest, this, &CloseGuard::commitData);
#endif
}

bool CloseGuard::mayClose()
{
    if (m_withoutAsking)
        return true;
    const Answer answer = m_changes->isModified() ? askToSave() : Answer::Discard;
    if (answer == Answer::Cancel)
        return false;
    if (m_store->isReading()) {
        // Discarding stops the read at once; saving lets it end and saves what it read.
        m_closeAfterRead = answer;
        if (answer == Answer::Discard)
            m_store->stopReading();
        return false;
    }
    return answer != Answer::Save || saveLists();
}

void CloseGuard::closeWithoutAsking()
{
    m_withoutAsking = true;
    m_ending = true;
    m_window->close();
}

bool CloseGuard::hidesOnClose() const
{
    return !m_ending && m_keepRunning && m_keepRunning();
}

bool CloseGuard::quit()
{
    m_ending = true;
    // A hidden window asks in front of the user, where a question can be answered.
    if (m_changes->isModified() && m_window->isHidden())
        m_window->show();
    const bool closed = m_window->close();
    // Cancelled, or waiting for a read that then closes it: until then a close hides again.
    if (!closed && !m_closeAfterRead)
        m_ending = false;
    return closed;
}

bool CloseGuard::readEnded()
{
    if (!m_closeAfterRead)
        return false;
    const Answer answer = *std::exchange(m_closeAfterRead, std::nullopt);
    if (answer == Answer::Save && !saveLists())
        return true;
    closeWithoutAsking();
    return true;
}

CloseGuard::Answer CloseGuard::askToSave()
{
    QMessageBox box(QMessageBox::Question, m_title,
                    tr("Save the changes to the button lists before closing?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, m_window);
    // Enter must destroy nothing: Save can drop entries a read left out, Discard drops edits.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Answer::Save;
    case QMessageBox::Discard:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

bool CloseGuard::saveLists()
{
    // Data, Save is refused while a read runs, and a refused save saved nothing.
    if (m_store->isReading()) {
        m_notices->showStillReading();
        return false;
    }
    // Exactly what Data, Save does, its failure message included. Not overwriting a file
    // changed on disk leaves the window open, as a failed write does.
    return m_data->save();
}

bool CloseGuard::askBeforeSessionEnds()
{
    if (!m_changes->isModified())
        return true;
    const Answer answer = askToSave();
    if (answer == Answer::Cancel || (answer == Answer::Save && !saveLists()))
        return false;
    m_withoutAsking = true;
    return true;
}

void CloseGuard::commitData(QSessionManager &manager)
{
    // A log-out: ask where the session lets programs ask; else nothing is saved, as on any
    // close but Data, Exit.
    // The session ends: the window closes with it, even where a close only hides it.
    if (!m_changes->isModified() || !manager.allowsInteraction()) {
        m_ending = true;
        return;
    }
    if (!askBeforeSessionEnds())
        manager.cancel();
    else
        m_ending = true;
    manager.release();
}
