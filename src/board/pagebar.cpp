/*
 * Builds a strip with two arrows and a page label, and turns clicks and drops on the arrows into
 * requests. It changes no page itself: pageRequested and moveRequested go out, and the label, the
 * arrows' enabled state and the page numbers follow once setPage is called. Drags reach it through
 * an event filter on the arrows, which asks SlotGestures for the slot carried and the hasRoom
 * callback for space on the target page.
 */
#include "pagebar.h"

#include "layout.h"
#include "slotgestures.h"

#include <QDropEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace {

// Beside the board rather than inside it where it can: screen readers then find in the grid's
// group its 88 buttons alone.
QWidget *holderOf(QWidget *board)
{
    return board->parentWidget() ? board->parentWidget() : board;
}

} // namespace

PageBar::PageBar(QWidget *board, const SlotGestures *gestures,
                 std::function<bool(int page)> hasRoom)
    : QWidget(holderOf(board))
    , m_gestures(gestures)
    , m_hasRoom(std::move(hasRoom))
    , m_previous(new QToolButton(this))
    , m_label(new QLabel(this))
    , m_next(new QToolButton(this))
{
    setObjectName(QStringLiteral("pageBar"));
    // Over the frame's line, right of its caption and above the last column's buttons: it
    // interrupts the line as the caption does.
    QRect place = Layout::rect(8760, 0, 2055, 330);
    // The rectangle is measured from the board's corner. A sibling of the board needs it in the
    // parent's coordinates; a child of the board has it right already.
    if (parentWidget() != board)
        place.translate(board->pos());
    setGeometry(place);
    setAutoFillBackground(true);
    setFont(Layout::defaultFont());
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addStretch();
    for (QToolButton *arrow : {m_previous, m_next}) {
        arrow->setAutoRaise(true);
        // A click on an arrow leaves the keyboard focus where it was.
        arrow->setFocusPolicy(Qt::NoFocus);
        arrow->setAcceptDrops(true);
        arrow->installEventFilter(this);
    }
    m_previous->setObjectName(QStringLiteral("previousPage"));
    m_previous->setText(QStringLiteral("‹"));
    m_previous->setToolTip(tr("Previous page (Ctrl+Page Up)"));
    m_previous->setAccessibleName(tr("Previous page"));
    m_next->setObjectName(QStringLiteral("nextPage"));
    m_next->setText(QStringLiteral("›"));
    m_next->setToolTip(tr("Next page (Ctrl+Page Down)"));
    m_next->setAccessibleName(tr("Next page"));
    m_label->setObjectName(QStringLiteral("pageNumber"));
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_previous);
    layout->addWidget(m_label);
    layout->addWidget(m_next);
    // m_page is read at the click, so one connection serves every page.
    connect(m_previous, &QToolButton::clicked, this, [this] { emit pageRequested(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { emit pageRequested(m_page + 1); });
    setPage(1, 1);
}

void PageBar::setPage(int page, int count)
{
    m_page = page;
    m_count = count;
    m_label->setText(tr("%1 / %2").arg(page).arg(count));
    m_label->setAccessibleName(tr("Page %1 of %2").arg(page).arg(count));
    m_previous->setEnabled(page > 1);
    m_next->setEnabled(page < count);
}

QString PageBar::text() const
{
    return m_label->text();
}

// The page an arrow leads to, or 0 past either end: on page 2 of 5 the arrows give 1 and 3, on
// page 5 of 5 the next one gives 6 and so 0.
int PageBar::targetPage(QObject *arrow) const
{
    const int page = arrow == m_previous ? m_page - 1 : m_page + 1;
    return page >= 1 && page <= m_count ? page : 0;
}

bool PageBar::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    const int slot = m_gestures->slotIn(drop->mimeData());
    // hasRoom is asked last, so it sees only pages from 1 to m_count.
    const int page = targetPage(watched);
    // Refused where the page has no room: the pointer shows it before the drop.
    if (slot == 0 || page == 0 || !m_hasRoom(page)) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::MoveAction);
    drop->accept();
    if (type == QEvent::Drop)
        emit moveRequested(slot, page);
    return true;
}
