/*
 * Builds the message boxes that stand over the window, in two ways: showNotice leaves its box open
 * and returns, while showWarning runs its box until it is answered. The other warnings differ only
 * in their text and end in showWarning. The two about a read go through showReadWarning, which may
 * put them off until the event loop runs.
 */
#include "windownotices.h"

#include "slotlist.h"

#include <QMessageBox>
#include <QTimer>

WindowNotices::WindowNotices(QWidget *window, const QString &title)
    : QObject(window)
    , m_window(window)
    , m_title(title)
{}

void WindowNotices::showNotice(const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Information, m_title, text, QMessageBox::Ok, m_window);
    box->setObjectName(QStringLiteral("notice"));
    // Nothing keeps a pointer to the box once show() has returned, so closing it must delete it;
    // otherwise it would stay in memory as long as the window.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void WindowNotices::showWarning(const QString &text, const QStringList &details)
{
    // The box can live on the stack because exec() returns only after it is closed. Its nested
    // event loop still runs timers and slots meanwhile.
    QMessageBox box(QMessageBox::Warning, m_title, text, QMessageBox::Ok, m_window);
    box.setInformativeText(details.join(u'\n'));
    box.exec();
}

void WindowNotices::showWriteFailures(const QStringList &failures)
{
    showWarning(tr("The lists could not be saved."), failures);
}

void WindowNotices::showStillReading()
{
    showWarning(tr("The lists could not be saved."),
                {tr("They are still being read. Save them once the read has ended.")});
}

void WindowNotices::showEntriesLeftOut(const QStringList &files)
{
    const QString text = tr("A list holds at most %1 entries. The entries of these files that "
                            "did not fit were left out, and saving will not keep them:")
                             .arg(SlotList::MaxEntries);
    showReadWarning(text, files);
}

void WindowNotices::showFilesChanged(const QStringList &files)
{
    showReadWarning(tr("Another program changed these list files while they were read. The "
                       "entries read before the change were kept, none after it:"),
                    files);
}

void WindowNotices::showRestoreFailed(const QStringList &files)
{
    showWarning(tr("These list files could not be written back:"), files);
}

// The lambda copies text and details, since the caller's may be gone when it runs.
void WindowNotices::showReadWarning(const QString &text, const QStringList &details)
{
    // At startup the lists are read before the window shows; the message waits for it.
    if (m_window->isVisible())
        showWarning(text, details);
    else
        QTimer::singleShot(0, this, [this, text, details] { showWarning(text, details); });
}
