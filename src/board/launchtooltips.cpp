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

    // Entries after the shown page's belong to no button shown; inserting or removing them
    // moves none that is.
    const auto changed = [this](int first) { changedFrom(first); };
    followRowChanges(launcher->names()->model(), this, changed);
    followRowChanges(launcher->launches()->model(), this, changed);
    // The launch list's selection is what a slot without a launch string starts.
    connect(launcher->launches()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { changedFrom(0); });
    // A desktop entry named by a launch string has been read, or has changed.
    connect(launcher, &Launcher::descriptionsChanged, this, [this] { changedFrom(0); });
    connect(board, &LaunchBoard::pageChanged, this, [this] {
        m_pending.stop();
        update();
    });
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
    if (position < m_board->slotAt(LaunchBoard::SlotCount) && !m_pending.isActive())
        m_pending.start();
}

void LaunchToolTips::update()
{
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        QAbstractButton *button = m_board->button(place);
        const QString description = m_launcher->describe(m_board->slotAt(place));
        // An unchanged tooltip is not set again, which would tell accessibility it changed.
        if (button->toolTip() == description)
            continue;
        // Screen readers hear it in the button's description.
        button->setToolTip(description);
    }
}
