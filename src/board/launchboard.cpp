/*
 * Lays a fixed grid of buttons over two lists that may be far longer, and turns pages by changing
 * one offset instead of making new buttons. A button's place plus m_offset gives its slot, and the
 * slot minus one is the entry's index in both lists. Clicks, gestures and the page bar reach the
 * board by place or slot and leave it as signals carrying slots, so receivers need not know the
 * page. Captions live in the buttons while their page is shown and in m_leftCaptions afterwards;
 * showPage moves them between the two. Changes in the lists' lengths alter the page count, not the
 * captions.
 */
#include "launchboard.h"

#include "launchbutton.h"
#include "layout.h"
#include "pagebar.h"
#include "slotgestures.h"
#include "slotlist.h"

#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QWheelEvent>

#include <algorithm>

LaunchBoard::LaunchBoard(QWidget *parent)
    : QGroupBox(tr("Data Commands"), parent)
    , m_buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("Frame1"));
    setGeometry(Layout::rect(240, 120, 11415, 5775));
    setFont(Layout::font(9.75, true));
    // Screen readers name the grid by its title, as it is seen, and say what it is in its
    // description.
    describe();

    // One font object for all the buttons: each copy of it shares its resolved font engine.
    const QFont buttonFont = Layout::defaultFont();
    // Slots fill the grid row by row: slot 10 gets column 1 and row 1, counted from 0, and so is
    // announced as row 2, column 2.
    for (int slot = 1; slot <= SlotCount; ++slot) {
        const int column = (slot - 1) % Columns;
        const int row = (slot - 1) / Columns;
        auto *button = new LaunchButton(QStringLiteral("Command%1").arg(slot), this);
        button->setObjectName(button->text());
        button->setGeometry(Layout::rect(480 + 1320 * column, 360 + 480 * row, 1095, 375));
        button->setDesignHeight(button->height());
        button->setFont(buttonFont);
        button->setPlace(row + 1, column + 1);
        // The place serves as the button's id, which idClicked hands back; slotAt turns it into a
        // slot at the time of the click, so page turns need no reconnecting.
        m_buttons->addButton(button, slot);
        m_slots[slot] = button;
        // The wheel over a button turns pages as over the frame.
        button->installEventFilter(this);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this,
            [this](int place) { emit slotClicked(slotAt(place)); });

    QList<QAbstractButton *> buttons;
    for (int place = 1; place <= SlotCount; ++place)
        buttons.append(m_slots[place]);
    m_gestures = new SlotGestures(this, buttons, [this](int place) { return slotAt(place); });
    connect(m_gestures, &SlotGestures::startRequested, this, &LaunchBoard::startSlot);
    connect(m_gestures, &SlotGestures::editRequested, this, &LaunchBoard::editRequested);
    connect(m_gestures, &SlotGestures::emptyRequested, this, &LaunchBoard::emptyRequested);
    connect(m_gestures, &SlotGestures::swapRequested, this, &LaunchBoard::swapRequested);

    m_pageBar =
        new PageBar(this, m_gestures, [this](int page) { return firstEmptySlot(page) != 0; });
    connect(m_pageBar, &PageBar::pageRequested, this, &LaunchBoard::showPage);
    connect(m_pageBar, &PageBar::moveRequested, this, [this](int slot, int page) {
        const int target = firstEmptySlot(page);
        // firstEmptySlot gives 0 for a full page, and slot itself when the slot being moved is
        // already the first empty one; neither leaves anything to swap.
        if (target == 0 || target == slot)
            return;
        // The swap is announced before the page turns, so that directly connected receivers can
        // change the lists before showPage reads the names for its captions.
        emit swapRequested(slot, target);
        showPage(page);
    });
}

// Both pointers are kept and read on later page turns, so the lists must outlive their use here.
void LaunchBoard::setLists(const SlotList *names, const SlotList *launches)
{
    m_names = names;
    m_launches = launches;
    for (const SlotList *list : {names, launches}) {
        QAbstractItemModel *model = list->model();
        connect(model, &QAbstractItemModel::rowsInserted, this, &LaunchBoard::countChanged);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &LaunchBoard::countChanged);
        connect(model, &QAbstractItemModel::modelReset, this, &LaunchBoard::countChanged);
    }
    countChanged();
}

void LaunchBoard::countChanged()
{
    const int longer = m_names ? std::max(m_names->count(), m_launches->count()) : 0;
    // Rounds up to whole pages, and counts empty lists as one page: 88 entries fill 1 page and
    // give a count of 2, 89 fill 2 and give 3.
    const int filled = std::max(1, (longer + SlotCount - 1) / SlotCount);
    const int count = m_names ? std::min(filled + 1, MaxPages) : 1;
    if (count == m_pageCount)
        return;
    m_pageCount = count;
    // When the lists shrink, the page shown stays, even past the new count; the larger number
    // keeps the bar from showing a page beyond its last.
    m_pageBar->setPage(m_page, std::max(m_page, m_pageCount));
    describe();
    emit pageCountChanged(count);
}

void LaunchBoard::describe()
{
    // Said with the group's name, and again as pages are turned.
    setAccessibleDescription(tr("Launch buttons, %1 rows of %2, page %3 of %4")
                                 .arg(SlotCount / Columns)
                                 .arg(Columns)
                                 .arg(m_page)
                                 .arg(std::max(m_page, m_pageCount)));
}

int LaunchBoard::pageCount() const
{
    return m_pageCount;
}

QAbstractButton *LaunchBoard::button(int place) const
{
    return launchButton(place);
}

QAbstractButton *LaunchBoard::buttonFor(int slot) const
{
    return launchButton(slot - m_offset);
}

// Callers also pass slot - m_offset, so the range check doubles as the test for the current page:
// at offset 88, slot 90 is place 2, while slot 80 gives -8 and nullptr.
LaunchButton *LaunchBoard::launchButton(int place) const
{
    return place >= 1 && place <= SlotCount ? m_slots[place] : nullptr;
}

QString LaunchBoard::unnamedCaption(int slot) const
{
    const int page = (slot - 1) / SlotCount + 1;
    const auto left = m_leftCaptions.constFind(page);
    if (left != m_leftCaptions.cend())
        return left->at((slot - 1) % SlotCount);
    return m_blankUnnamed ? QString() : QStringLiteral("Command%1").arg(slot);
}

QString LaunchBoard::caption(int slot) const
{
    if (const LaunchButton *b = launchButton(slot - m_offset))
        return b->caption();
    if (slot < 1)
        return {};
    // Captions kept for a left page win over the names here, but showPage puts the names over them
    // once the page is shown.
    const bool left = m_leftCaptions.contains((slot - 1) / SlotCount + 1);
    if (!left && m_names && slot - 1 < m_names->count())
        return m_names->entry(slot - 1);
    return unnamedCaption(slot);
}

void LaunchBoard::setCaption(int slot, const QString &caption)
{
    if (LaunchButton *b = launchButton(slot - m_offset)) {
        b->setCaption(caption);
        return;
    }
    if (slot < 1 || slot > MaxPages * SlotCount)
        return;
    // A page not shown keeps the caption for when it is: it is shown as it was set.
    const int page = (slot - 1) / SlotCount + 1;
    auto left = m_leftCaptions.find(page);
    if (left == m_leftCaptions.end()) {
        QStringList captions;
        const int first = (page - 1) * SlotCount + 1;
        // The whole page is captured before it is inserted, because caption() would otherwise find
        // the unfinished entry and read from it.
        for (int other = first; other < first + SlotCount; ++other)
            captions.append(this->caption(other));
        left = m_leftCaptions.insert(page, captions);
    }
    (*left)[(slot - 1) % SlotCount] = caption;
}

void LaunchBoard::clearCaptions()
{
    m_leftCaptions.clear();
    // Stays set, so pages without kept captions show unnamed slots blank from now on instead of as
    // "Command" and a number.
    m_blankUnnamed = true;
    for (int place = 1; place <= SlotCount; ++place)
        m_slots[place]->setCaption(QString());
}

void LaunchBoard::refreshCaptions(const SlotList &names)
{
    const int count = names.count();
    // With 100 names, page 2 has offset 88 and captions 12 buttons; a page past the end of the
    // names gives a negative number, clamped to 0.
    const int captioned = std::clamp(count - m_offset, 0, int(SlotCount));
    for (int place = 1; place <= captioned; ++place)
        m_slots[place]->setCaption(names.entry(m_offset + place - 1));
}

void LaunchBoard::showPage(int page)
{
    page = std::clamp(page, 1, m_pageCount);
    if (page == m_page)
        return;
    QStringList captions;
    captions.reserve(SlotCount);
    for (int place = 1; place <= SlotCount; ++place)
        captions.append(m_slots[place]->caption());
    // Must come before m_page and m_offset change, as the buttons still hold the old page's
    // captions.
    m_leftCaptions.insert(m_page, captions);
    m_page = page;
    m_offset = (page - 1) * SlotCount;
    for (int place = 1; place <= SlotCount; ++place)
        m_slots[place]->setCaption(unnamedCaption(m_offset + place));
    // Runs after the fallback captions are set, so that current names replace them where there are
    // any.
    if (m_names)
        refreshCaptions(*m_names);
    m_pageBar->setPage(m_page, std::max(m_page, m_pageCount));
    describe();
    emit pageChanged(page);
}

int LaunchBoard::firstEmptySlot(int page) const
{
    if (!m_names || page < 1 || page > MaxPages)
        return 0;
    const int first = (page - 1) * SlotCount;
    for (int position = first; position < first + SlotCount; ++position) {
        // The last page can reach past the longest list allowed, and such positions are no place
        // for an entry.
        if (position >= SlotList::MaxEntries)
            return 0;
        if (m_names->entry(position).trimmed().isEmpty() &&
            m_launches->entry(position).trimmed().isEmpty())
            return position + 1;
    }
    return 0;
}

void LaunchBoard::startSlot(int slot)
{
    if (slot < 1)
        return;
    // The page is clamped to the page count, so a slot beyond the last page has no button
    // afterwards and nothing is clicked.
    showPage((slot - 1) / SlotCount + 1);
    if (QAbstractButton *b = buttonFor(slot))
        b->click();
}

bool LaunchBoard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel && qobject_cast<LaunchButton *>(watched)) {
        wheelEvent(static_cast<QWheelEvent *>(event));
        // Consuming the event keeps the button from handling the same wheel step again.
        return true;
    }
    return QGroupBox::eventFilter(watched, event);
}

void LaunchBoard::wheelEvent(QWheelEvent *event)
{
    // One notch turns one page; a touchpad's small steps add up to one.
    m_wheel += event->angleDelta().y();
    // Division truncates toward zero and the rest is carried over: three steps of 50 make 150,
    // which turns one page and leaves 30. Positive notches lead to earlier pages.
    const int notches = m_wheel / 120;
    m_wheel -= notches * 120;
    if (notches != 0)
        showPage(std::clamp(m_page - notches, 1, m_pageCount));
    event->accept();
}
