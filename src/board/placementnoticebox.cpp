/*
 * Builds message boxes that stay open beside the window while the program goes on. A notice with
 * both a text and a function for its action gets a button that runs it; the action reports back
 * through a callback, possibly later, and a report that is not empty opens a second box.
 */
#include "placementnoticebox.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

PlacementNoticeBox::PlacementNoticeBox(QWidget *parent)
    : QObject(parent)
    , m_window(parent)
{}

void PlacementNoticeBox::show(const PlacementNotice &notice)
{
    QMessageBox *box = newBox("placementNotice", notice.text, QMessageBox::NoButton);
    if (!notice.command.isEmpty())
        box->setInformativeText(tr("Or run this command yourself:") + QStringLiteral("\n\n") +
                                notice.command);
    QPushButton *act = nullptr;
    if (!notice.actionText.isEmpty() && notice.action) {
        act = box->addButton(notice.actionText, QMessageBox::AcceptRole);
        act->setObjectName(QStringLiteral("placementNoticeAction"));
        box->addButton(tr("Not now"), QMessageBox::RejectRole);
    } else {
        box->addButton(QMessageBox::Close);
    }
    // Copied because the click comes after show() has returned, when notice may be gone.
    const auto action = notice.action;
    connect(box, &QMessageBox::buttonClicked, this, [this, box, act, action](auto *button) {
        if (button != act || !act)
            return;
        // The action may report after this object is destroyed; the guarded pointer then drops the
        // outcome.
        const QPointer<PlacementNoticeBox> self(this);
        action([self](const QString &outcome) {
            if (self && !outcome.isEmpty())
                self->showOutcome(outcome);
        });
        box->close();
    });
    box->show();
}

void PlacementNoticeBox::showOutcome(const QString &outcome)
{
    newBox("placementOutcome", outcome, QMessageBox::Close)->show();
}

QMessageBox *PlacementNoticeBox::newBox(const char *name, const QString &text,
                                        QMessageBox::StandardButtons buttons)
{
    auto *box =
        new QMessageBox(QMessageBox::Information, QObject::tr("Pellumo"), text, buttons, m_window);
    box->setObjectName(QLatin1String(name));
    // Never in the way of the click that led to it: the user answers when it suits them.
    box->setWindowModality(Qt::NonModal);
    // Each box frees itself when closed, so its pointer must not be kept past that.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return box;
}
