/*
 * Searches the buttons as the user types and shows the matches twice: as a short list under the
 * field and as marks on the buttons of the current page. Opening the bar or changing the text runs
 * search(), which asks the finder, fills the list and then updates icons, size and marks. A page
 * change renews only the marks, and newly loaded icons only the pictures. Choosing a result closes
 * the bar before the slot starts. The found slots, counted from 1, are the state that the list,
 * the count and the marks are drawn from.
 */
#include "findbar.h"

#include "boardkeys.h"
#include "displaytext.h"
#include "launchboard.h"
#include "launchbutton.h"
#include "launchicons.h"
#include "slotfinder.h"
#include "slotlist.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>

namespace {

// A result names its slot by a bounded beginning of its name or launch string.
constexpr qsizetype ShownChars = 80;

} // namespace

FindBar::FindBar(LaunchBoard *board, SlotFinder *finder, const SlotList *names,
                 const SlotList *launches, LaunchIcons *icons)
    : QFrame(board)
    , m_board(board)
    , m_finder(finder)
    , m_names(names)
    , m_launches(launches)
    , m_icons(icons)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_results(new QListWidget(this))
{
    setObjectName(QStringLiteral("findBar"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setFont(board->button(1)->font());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->addWidget(m_field, 1);
    row->addWidget(m_count);
    layout->addLayout(row);
    layout->addWidget(m_results);

    m_field->setObjectName(QStringLiteral("findField"));
    m_field->setPlaceholderText(tr("Find a button: name, program or kind"));
    m_field->setAccessibleName(tr("Find a button"));
    // No clear button: Escape gives the grid back, and the button's picture, looked up in the
    // icon theme, would double what the first keystroke waits for.
    m_field->installEventFilter(this);
    m_count->setObjectName(QStringLiteral("findCount"));
    m_results->setObjectName(QStringLiteral("findResults"));
    m_results->setAccessibleName(tr("Buttons found"));
    // A click on a result must not take the focus from the field, which handles the keys for the
    // list too.
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setUniformItemSizes(true);
    m_results->setIconSize(QSize(16, 16));
    // A long name gives way in its middle: the page and button at the end stay in sight.
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setTextElideMode(Qt::ElideMiddle);
    connect(m_field, &QLineEdit::textChanged, this, &FindBar::search);
    connect(m_results, &QListWidget::itemClicked, this, &FindBar::startChosen);
    connect(board, &LaunchBoard::pageChanged, this, [this] {
        if (isVisible())
            mark();
    });
    // Icons are loaded on a worker: a result shows its own once it is there.
    if (m_icons)
        connect(m_icons, &LaunchIcons::updated, this, &FindBar::showIcons);
    hide();
}

// The bar is built at the first request, not at startup. Both connections copy the lambda, so the
// pointer to the bar is shared between the copies; otherwise the key and the shortcut would each
// build a bar of their own. If the bar is destroyed, the QPointer turns null and the next request
// builds another.
void FindBar::installOn(LaunchBoard *board, BoardKeys *keys, SlotFinder *finder,
                        const SlotList *names, const SlotList *launches, LaunchIcons *icons)
{
    const auto open = [=, bar = std::make_shared<QPointer<FindBar>>()](const QString &text) {
        if (!*bar)
            *bar = new FindBar(board, finder, names, launches, icons);
        (*bar)->open(text);
    };
    connect(keys, &BoardKeys::findRequested, board, open);
    // Anywhere in the window; the shortcut lives on the board, which is always shown.
    auto *findKey = new QShortcut(QKeySequence::Find, board);
    findKey->setContext(Qt::WindowShortcut);
    connect(findKey, &QShortcut::activated, board, [open] { open(QString()); });
}

void FindBar::place()
{
    // Over the grid's first rows, as wide as its left five columns: the rest stays in sight.
    const QRect first = m_board->button(1)->geometry();
    const QRect fifth = m_board->button(5)->geometry();
    const int rows = std::clamp(int(m_results->count()), 1, ShownResults);
    // The list is hidden or shown and its height fixed before sizeHint() is asked, so that an
    // empty list takes no room in the bar.
    m_results->setVisible(m_results->count() > 0);
    // Without rows sizeHintForRow() gives -1, and the font's height stands in.
    const int rowHeight = std::max(m_results->sizeHintForRow(0), fontMetrics().height() + 2);
    m_results->setFixedHeight(rows * rowHeight + 2 * m_results->frameWidth());
    const int height = sizeHint().height();
    // QRect::right() is the last pixel inside, hence the 1: from left 10 to right 509 is a width
    // of 500.
    setGeometry(first.left(), first.top(), fifth.right() - first.left() + 1, height);
    raise();
}

void FindBar::open(const QString &text)
{
    // Only a bar that was hidden notes the focus. Opened again while it shows, it would find the
    // focus in its own field and lose the widget to go back to.
    if (!isVisible()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBefore = focus && !isAncestorOf(focus) ? focus : nullptr;
    }
    m_field->setText(text);
    show();
    place();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // The cursor goes behind the text with nothing selected, so that the next letter typed follows
    // the one that opened the bar.
    m_field->end(false);
    // setText() signals no change when the text is the same as last time, yet close() has emptied
    // the found slots, so the search is run here in any case.
    search();
}

// Hiding comes first, so a page change from here on sets no new marks. The field and the result
// rows keep their contents until the next open().
void FindBar::close()
{
    hide();
    m_found.clear();
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place)
        static_cast<LaunchButton *>(m_board->button(place))
            ->setFindMark(LaunchButton::FindMark::None);
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

// All matches go into m_found, for the count and the marks; the list shows only the first
// ShownResults, in the finder's order. The first row is made current, so Enter starts it without
// any arrow key.
void FindBar::search()
{
    const QList<SlotFinder::Match> matches = m_finder->find(m_field->text());
    m_found.clear();
    m_found.reserve(matches.size());
    for (const SlotFinder::Match &match : matches)
        m_found.append(match.slot);

    m_results->clear();
    const int shown = std::min(int(m_found.size()), ShownResults);
    for (int i = 0; i < shown; ++i) {
        const int slot = m_found.at(i);
        const int position = slot - 1;
        QString name = m_names->entry(position);
        const QString launch = m_launches->entry(position);
        if (name.trimmed().isEmpty())
            name = launch;
        // If a page had 50 slots, slot 50 would be page 1, button 50, and slot 51 page 2, button
        // 1.
        const int page = (slot - 1) / LaunchBoard::SlotCount + 1;
        const int place = (slot - 1) % LaunchBoard::SlotCount + 1;
        auto *item =
            new QListWidgetItem(tr("%1 — page %2, button %3")
                                    .arg(DisplayText::bounded(name, ShownChars).simplified())
                                    .arg(page)
                                    .arg(place),
                                m_results);
        // The row carries the slot itself, counted from 1, for showIcons() and startChosen(); the
        // lists count from 0, hence the 1 taken off for a lookup.
        item->setData(Qt::UserRole, slot);
        // The whole text where the row has no room for it.
        item->setToolTip(item->text());
    }
    showIcons();
    if (shown > 0)
        m_results->setCurrentRow(0);

    const int total = int(m_found.size());
    const QString count = m_field->text().isEmpty() ? QString()
                          : total == 0              ? tr("No match")
                          : total == 1              ? tr("1 match")
                                                    : tr("%1 matches").arg(total);
    m_count->setText(count);
    // Read out by screen readers as the field changes.
    m_field->setAccessibleDescription(count);
    QAccessibleEvent changed(m_field, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&changed);
    // The number of rows may have changed, and the bar's height with it. While it is still hidden,
    // open() places it after showing it.
    if (isVisible())
        place();
    mark();
}

void FindBar::showIcons()
{
    if (!m_icons)
        return;
    for (int row = 0; row < m_results->count(); ++row) {
        QListWidgetItem *item = m_results->item(row);
        const QIcon icon =
            m_icons->iconFor(m_launches->entry(item->data(Qt::UserRole).toInt() - 1));
        // An icon that is already set is left alone, so that an update does not change every row
        // again.
        if (item->icon().cacheKey() != icon.cacheKey())
            item->setIcon(icon);
    }
}

// With an empty field no button is marked; otherwise each button on the page is either a match or
// one of the others. Index 0 of the array stays unused, as places count from 1: on a page that
// begins at slot 51, slot 53 sets index 3.
void FindBar::mark()
{
    const bool searching = !m_field->text().isEmpty();
    // The current page's matches, looked up among the found slots once.
    std::array<bool, LaunchBoard::SlotCount + 1> onPage{};
    const int first = m_board->slotAt(1);
    for (const int slot : std::as_const(m_found)) {
        if (slot >= first && slot < first + LaunchBoard::SlotCount)
            onPage[slot - first + 1] = true;
    }
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place) {
        auto *button = static_cast<LaunchButton *>(m_board->button(place));
        button->setFindMark(!searching      ? LaunchButton::FindMark::None
                            : onPage[place] ? LaunchButton::FindMark::Match
                                            : LaunchButton::FindMark::Other);
    }
}

// With nothing found the bar stays open. Otherwise close() first gives the focus back to where it
// was, and only then does the started slot's button take it, if the board has one for it; the
// other way round the old widget would end up with the focus.
void FindBar::startChosen()
{
    const QListWidgetItem *item = m_results->currentItem();
    if (!item && m_results->count() > 0)
        item = m_results->item(0);
    if (!item)
        return;
    const int slot = item->data(Qt::UserRole).toInt();
    close();
    m_board->startSlot(slot);
    if (QAbstractButton *button = m_board->buttonFor(slot))
        button->setFocus(Qt::OtherFocusReason);
}

// The keys are taken before the field sees them, so the focus stays in the field while the arrows
// move through the list. Other keys go on to the field as text or editing.
bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        startChosen();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down: {
        const int rows = m_results->count();
        // Without rows the upper bound below would be -1, under the lower one, which std::clamp
        // does not allow.
        if (rows == 0)
            return true;
        const int step = key->key() == Qt::Key_Down ? 1 : -1;
        // The choice stops at the first and last row instead of wrapping round.
        m_results->setCurrentRow(std::clamp(m_results->currentRow() + step, 0, rows - 1));
        return true;
    }
    default:
        return false;
    }
}
