#include "launchtooltips.h"

#include "launchboard.h"
#include "launcher.h"
#include "rowchanges.h"
#include "slotlist.h"

#include <QAbstractButton>
#include <QItemSelectionModel>

LaunchToolTips::LaunchToolTips(LaunchBoard *board, const Launcher *launcher, QObject *parent)
    : QObject(parent)
    , m_board(board)
    , m_launcher(launcher)
{
    m_pending.setSingleShot(true);
    m_pending.setInterval(0);
    connect(&m_pending, &QTimer::timeout, this, &LaunchToolTips::update);

    // Entries from position 88 on belong to no button; inserting or removing them moves none
    // that does.
    const auto changed = [this](int first) { changedFrom(first); };
    followRowChanges(launcher->names()->model(), this, changed);
    followRowChanges(launcher->launches()->model(), this, changed);
    // The launch list's selection is what a slot without a launch string starts.
    connect(launcher->launches()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { changedFrom(0); });
    // A desktop entry named by a launch string has been read, or has changed.
    connect(launcher, &Launcher::descriptionsChanged, this, [this] { changedFrom(0); });
    update();
}

void LaunchToolTips::flush()
{
    if (m_pending.isActive()) {
        m_pending.stop();
        update();
    }
}

void LaunchToolTips::changedFrom(int position)
{
    if (position < LaunchBoard::SlotCount && !m_pending.isActive())
        m_pending.start();
}

void LaunchToolTips::update()
{
    for (int slot = 1; slot <= LaunchBoard::SlotCount; ++slot) {
        QAbstractButton *button = m_board->button(slot);
        const QString description = m_launcher->describe(slot);
        // An unchanged tooltip is not set again, which would tell accessibility it changed.
        if (button->toolTip() == description)
            continue;
        button->setToolTip(description);
        // A description of its own hides the tooltip from screen readers: it is said with it.
        button->setAccessibleDescription(LaunchBoard::position(slot) + u'\n' + description);
    }
}
