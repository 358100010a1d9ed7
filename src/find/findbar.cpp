#include "findbar.h"

#include "boardkeys.h"
#include "displaytext.h"
#include "launchboard.h"
#include "launchbutton.h"
#include "launchicons.h"
#include "slotfinder.h"
#include "slotlist.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

namespace {

// A result names its slot by a bounded beginning of its name or launch string.
constexpr qsizetype ShownChars = 80;

constexpr int GridRows = LaunchBoard::SlotCount / LaunchBoard::Columns;

} // namespace

/// The matches as the result list shows them. The view is given them a batch at a time, as it
/// scrolls to their end: a query of one letter finds every slot of both lists, and a view lays
/// out every row it is given.
class FoundList : public QAbstractListModel {
public:
    FoundList(const SlotList *names, const SlotList *launches, LaunchIcons *icons, QObject *parent)
        : QAbstractListModel(parent)
        , m_names(names)
        , m_launches(launches)
        , m_icons(icons)
    {
        // Icons are loaded on a worker: a result shows its own once it is there.
        if (m_icons)
            connect(m_icons, &LaunchIcons::updated, this, [this] {
                if (m_given > 0)
                    emit dataChanged(index(0), index(m_given - 1), {Qt::DecorationRole});
            });
    }

    /// Lists found, those from firstSlot on for a page first. The list keeps its room from one
    /// keystroke to the next: it may hold every slot.
    void setListed(const QList<int> &found, int firstSlot)
    {
        const auto onPage = [firstSlot](int slot) {
            return slot >= firstSlot && slot < firstSlot + LaunchBoard::SlotCount;
        };
        beginResetModel();
        m_listed.clear();
        m_listed.reserve(found.size());
        std::copy_if(found.cbegin(), found.cend(), std::back_inserter(m_listed), onPage);
        std::copy_if(found.cbegin(), found.cend(), std::back_inserter(m_listed),
                     [&onPage](int slot) { return !onPage(slot); });
        m_given = int(std::min(m_listed.size(), Batch));
        endResetModel();
    }
    const QList<int> &listed() const { return m_listed; }

    /// The row of slot, given to the view if it was not yet; -1 when it is not listed.
    int rowOf(int slot)
    {
        const int row = int(m_listed.indexOf(slot));
        while (row >= m_given)
            fetchMore({});
        return row;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : m_given;
    }

    bool canFetchMore(const QModelIndex &parent) const override
    {
        return !parent.isValid() && m_given < m_listed.size();
    }

    void fetchMore(const QModelIndex &parent) override
    {
        const int more = int(std::min(m_listed.size() - m_given, Batch));
        if (parent.isValid() || more <= 0)
            return;
        beginInsertRows({}, m_given, m_given + more - 1);
        m_given += more;
        endInsertRows();
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_listed.size())
            return {};
        const int slot = m_listed.at(index.row());
        const int position = slot - 1;
        switch (role) {
        case Qt::DisplayRole:
        // The whole text where the row has no room for it.
        case Qt::ToolTipRole: {
            QString name = m_names->entry(position);
            if (name.trimmed().isEmpty())
                name = m_launches->entry(position);
            return FindBar::tr("%1 — page %2, button %3")
                .arg(DisplayText::bounded(name, ShownChars).simplified())
                .arg(position / LaunchBoard::SlotCount + 1)
                .arg(position % LaunchBoard::SlotCount + 1);
        }
        case Qt::DecorationRole:
            return m_icons ? QVariant(m_icons->iconFor(m_launches->entry(position))) : QVariant();
        case Qt::UserRole:
            return slot;
        default:
            return {};
        }
    }

private:
    static constexpr qsizetype Batch = 64;

    const SlotList *m_names;
    const SlotList *m_launches;
    LaunchIcons *m_icons;
    QList<int> m_listed;
    // How many of them the view has.
    int m_given = 0;
};

FindBar::FindBar(LaunchBoard *board, SlotFinder *finder, const SlotList *names,
                 const SlotList *launches, LaunchIcons *icons)
    : QFrame(board)
    , m_board(board)
    , m_finder(finder)
    , m_names(names)
    , m_launches(launches)
    , m_field(new QLineEdit(this))
    , m_count(new QLabel(this))
    , m_results(new QListView(this))
    , m_list(new FoundList(names, launches, icons, this))
    , m_again(new QTimer(this))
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
    m_results->setFocusPolicy(Qt::NoFocus);
    m_results->setUniformItemSizes(true);
    m_results->setIconSize(QSize(16, 16));
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setModel(m_list);
    // A long name gives way in its middle: the page and button at the end stay in sight.
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setTextElideMode(Qt::ElideMiddle);
    connect(m_field, &QLineEdit::textChanged, this, &FindBar::search);
    connect(m_results, &QListView::clicked, this, [this](const QModelIndex &index) {
        // A row of a list that is out of date may name another slot now: it is shown anew.
        if (m_again->isActive()) {
            searchAgain();
            return;
        }
        m_results->setCurrentIndex(index);
        startChosen();
    });
    connect(board, &LaunchBoard::pageChanged, this, [this] {
        if (!isVisible())
            return;
        if (m_again->isActive()) {
            searchAgain();
            return;
        }
        list(0);
        mark();
        place();
    });
    // Results found before a change may now name other entries: a slot the bar lists must hold
    // what it shows when Enter starts it.
    m_again->setSingleShot(true);
    m_again->setInterval(SearchAgainMs);
    connect(m_again, &QTimer::timeout, this, &FindBar::searchAgain);
    connect(finder, &SlotFinder::entriesChanged, this, [this] {
        if (isVisible() && !m_again->isActive())
            m_again->start();
    });
    hide();
}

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

QList<int> FindBar::listed() const
{
    return m_list->listed();
}

void FindBar::place()
{
    const int count = m_list->rowCount();
    m_results->setVisible(count > 0);
    const int rowHeight = std::max(m_results->sizeHintForRow(0), fontMetrics().height() + 2);
    const auto cell = [this](int row, int column) {
        return m_board->button(row * LaunchBoard::Columns + column + 1)->geometry();
    };
    const int width = cell(0, Columns - 1).right() - cell(0, 0).left() + 1;
    const int bottom = cell(GridRows - 1, 0).bottom() + 1;
    const QMargins margins = layout()->contentsMargins();
    const int fieldRow = std::max(m_field->sizeHint().height(), m_count->sizeHint().height());
    const int listFrame = 2 * m_results->frameWidth();
    const auto heightFor = [&](int shown) {
        return 2 * frameWidth() + margins.top() + margins.bottom() + fieldRow +
               (shown > 0 ? layout()->spacing() + shown * rowHeight + listFrame : 0);
    };
    // The marked buttons above and left of each row and column: how many a block of the grid
    // holds, whichever the block.
    std::array<std::array<int, LaunchBoard::Columns + 1>, GridRows + 1> sums{};
    for (int row = 0; row < GridRows; ++row) {
        for (int column = 0; column < LaunchBoard::Columns; ++column) {
            const auto *button = static_cast<LaunchButton *>(
                m_board->button(row * LaunchBoard::Columns + column + 1));
            sums[row + 1][column + 1] = sums[row][column + 1] + sums[row + 1][column] -
                                        sums[row][column] +
                                        (button->findMark() == LaunchButton::FindMark::Match);
        }
    }
    std::array<int, GridRows> tops;
    std::array<int, GridRows> bottoms;
    for (int row = 0; row < GridRows; ++row) {
        tops[row] = cell(row, 0).top();
        bottoms[row] = cell(row, 0).bottom();
    }

    // Where the bar hides the fewest marked buttons, showing as many results as it can there;
    // where it stands already, if that is as good as any, else the first such place from the
    // top left. The places are the grid's rows and columns, and flush with its bottom edge.
    struct Choice {
        int hidden;
        int shown;
        QPoint place;
        QRect rect;
    };
    std::optional<Choice> best;
    const int most = std::min(count, ShownResults);
    const int fewest = std::min(count, FewestShown);
    for (int shown = most; shown >= fewest; --shown) {
        const int height = heightFor(shown);
        for (int row = 0; row <= GridRows; ++row) {
            const int top = row < GridRows ? tops[row] : bottom - height;
            // On a grid too low for it, the bar stands over its first row.
            if (row > 0 && (top + height > bottom || top < tops[0]))
                continue;
            // The rows it covers, in part or whole.
            const int first =
                int(std::upper_bound(bottoms.begin(), bottoms.end(), top - 1) - bottoms.begin());
            const int end =
                int(std::lower_bound(tops.begin(), tops.end(), top + height) - tops.begin());
            for (int column = 0; column + Columns <= LaunchBoard::Columns; ++column) {
                const int last = column + Columns;
                const int hidden =
                    sums[end][last] - sums[first][last] - sums[end][column] + sums[first][column];
                const QPoint place(column, row);
                if (!best || hidden < best->hidden ||
                    (hidden == best->hidden && shown == best->shown && place == m_place &&
                     best->place != m_place))
                    best = Choice{hidden, shown, place,
                                  QRect(cell(0, column).left(), top, width, height)};
            }
        }
        // Where none is hidden, fewer results would gain nothing.
        if (best->hidden == 0)
            break;
    }
    m_place = best->place;
    if (count > 0)
        m_results->setFixedHeight(best->shown * rowHeight + listFrame);
    setGeometry(best->rect);
    raise();
}

void FindBar::open(const QString &text)
{
    if (!isVisible()) {
        QWidget *focus = QApplication::focusWidget();
        m_focusBefore = focus && !isAncestorOf(focus) ? focus : nullptr;
        m_place = {};
    }
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // A new text is searched for as it is set.
    if (m_field->text() == text)
        search();
    else
        m_field->setText(text);
    m_field->end(false);
}

void FindBar::close()
{
    m_again->stop();
    hide();
    m_found.clear();
    m_list->setListed({}, 0);
    for (int place = 1; place <= LaunchBoard::SlotCount; ++place)
        static_cast<LaunchButton *>(m_board->button(place))
            ->setFindMark(LaunchButton::FindMark::None);
    if (m_focusBefore)
        m_focusBefore->setFocus(Qt::OtherFocusReason);
}

void FindBar::search()
{
    m_again->stop();
    const QList<SlotFinder::Match> matches = m_finder->find(m_field->text());
    m_found.clear();
    m_found.reserve(matches.size());
    for (const SlotFinder::Match &match : matches)
        m_found.append(match.slot);
    list(0);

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
    mark();
    if (isVisible())
        place();
}

void FindBar::searchAgain()
{
    if (!isVisible())
        return;
    // The match chosen stays chosen while it is found.
    const int chosen = chosenSlot();
    search();
    if (const int row = m_list->rowOf(chosen); row > 0)
        m_results->setCurrentIndex(m_list->index(row));
}

void FindBar::list(int chosenSlot)
{
    m_list->setListed(m_found, m_board->slotAt(1));
    if (m_list->rowCount() > 0)
        m_results->setCurrentIndex(m_list->index(std::max(0, m_list->rowOf(chosenSlot))));
}

int FindBar::chosenSlot() const
{
    const QModelIndex current = m_results->currentIndex();
    return current.isValid() ? m_list->listed().value(current.row()) : 0;
}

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

void FindBar::startChosen()
{
    if (m_again->isActive())
        searchAgain();
    const int slot = chosenSlot();
    if (slot == 0)
        return;
    close();
    m_board->startSlot(slot);
    if (QAbstractButton *button = m_board->buttonFor(slot))
        button->setFocus(Qt::OtherFocusReason);
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    int step = 0;
    switch (key->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        startChosen();
        return true;
    case Qt::Key_Up:
        step = -1;
        break;
    case Qt::Key_Down:
        step = 1;
        break;
    case Qt::Key_PageUp:
        step = -ShownResults;
        break;
    case Qt::Key_PageDown:
        step = ShownResults;
        break;
    default:
        return false;
    }
    if (m_again->isActive())
        searchAgain();
    const int wanted = m_results->currentIndex().row() + step;
    while (wanted >= m_list->rowCount() && m_list->canFetchMore({}))
        m_list->fetchMore({});
    const int rows = m_list->rowCount();
    if (rows > 0)
        m_results->setCurrentIndex(m_list->index(std::clamp(wanted, 0, rows - 1)));
    return true;
}
