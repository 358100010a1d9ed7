/*
 * Turns what happens to the list files into messages on the shared bar, whose buttons call back
 * into the follower or the history, and puts the overwrite question in a modal box. LauncherWindow
 * connects the slots to signals of the follower and the Data menu, and hands askOverwrite to the
 * store as its callback. The two paths meet in the text and file names kept by showChangedOnDisk:
 * askOverwrite compares them with its own files and with the bar to see whether its answer settles
 * that message too.
 */
#include "disknotices.h"

#include "listfollower.h"
#include "listhistory.h"
#include "messagebar.h"

#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

DiskNotices::DiskNotices(MessageBar *bar, ListFollower *follower, ListHistory *history,
                         QWidget *window, const QString &title)
    : QObject(window)
    , m_bar(bar)
    , m_follower(follower)
    , m_history(history)
    , m_window(window)
    , m_title(title)
{}

void DiskNotices::showChangedOnDisk(const QStringList &fileNames, bool deleted)
{
    const QString files = fileNames.join(tr(" and "));
    const QString what =
        deleted ? (fileNames.size() > 1 ? tr("%1 were deleted by another program.")
                                        : tr("%1 was deleted by another program."))
                : (fileNames.size() > 1 ? tr("%1 were changed on disk by another program.")
                                        : tr("%1 was changed on disk by another program."));
    // Kept whole, since askOverwrite later recognises this message on the bar by its exact text.
    m_changedText = what.arg(files) + u' ' +
                    tr("Read Again replaces the window's lists, and the edits not saved are lost; "
                       "Keep Mine keeps them.");
    m_changedFiles = fileNames;
    m_bar->showMessage(m_changedText, {{tr("Read Again"), [this] { m_follower->readFilesAgain(); }},
                                       {tr("Keep Mine"), [this] { m_follower->keepMine(); }}});
}

void DiskNotices::showReadAgain(const QStringList &fileNames)
{
    m_bar->showMessage(
        tr("The button lists were read again: %1 changed on disk").arg(fileNames.join(tr(" and "))),
        {}, 5000);
}

void DiskNotices::offerUndoClear()
{
    // Only the step that Clear recorded is taken back, and only while it is the last one.
    if (!m_history->canUndo() || m_history->undoText() != tr("Clear"))
        return;
    // The bar does not block, so the lists can be edited while the offer stands. The step's id is
    // captured now and compared at the click: after another edit the ids differ and the click does
    // nothing, where a plain undo would take back that edit instead.
    const quint64 step = m_history->undoId();
    m_bar->showMessage(tr("Both list files deleted."),
                       {{tr("Undo"),
                         [this, step] {
                             if (m_history->undoId() == step)
                                 m_history->undo();
                         }}},
                       10000);
}

ListStore::Unseen DiskNotices::askOverwrite(const QStringList &fileNames)
{
    const QString text =
        fileNames.size() > 1
            ? tr("%1 were changed by another program since they were read. Overwrite them with "
                 "the window's lists?")
                  .arg(fileNames.join(tr(" and ")))
            : tr("%1 was changed by another program since it was read. Overwrite it with the "
                 "window's lists?")
                  .arg(fileNames.value(0));
    QMessageBox box(QMessageBox::Warning, m_title, text, QMessageBox::NoButton, m_window);
    box.setObjectName(QStringLiteral("overwriteQuestion"));
    QPushButton *overwrite = box.addButton(tr("Overwrite"), QMessageBox::AcceptRole);
    QPushButton *readAgain = box.addButton(tr("Read Again"), QMessageBox::ActionRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // The custom buttons are told apart by pointer. Whatever is neither of the two, Escape
    // included, counts as Cancel.
    const ListStore::Unseen answer = box.clickedButton() == overwrite ? ListStore::Unseen::Overwrite
                                     : box.clickedButton() == readAgain
                                         ? ListStore::Unseen::ReadAgain
                                         : ListStore::Unseen::Cancel;
    // Overwriting the files or reading them again answers what the bar asks about the same files
    // too; a cancelled save leaves it as true as it was.
    const bool sameFiles =
        std::any_of(fileNames.cbegin(), fileNames.cend(),
                    [this](const QString &name) { return m_changedFiles.contains(name); });
    // One shared file name is enough. The text is compared because the bar may by now show
    // something else, such as the offer to undo a Clear, which must stay.
    if (answer != ListStore::Unseen::Cancel && sameFiles && m_bar->text() == m_changedText)
        m_bar->dismiss();
    return answer;
}
