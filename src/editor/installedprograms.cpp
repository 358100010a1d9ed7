/*
 * Lists the installed applications for searching and turns the accepted row into a program choice.
 * fill() makes the rows from the catalog's last result or, with no catalog, from the application
 * folders read on the spot; it runs at construction and again at each change the catalog reports.
 * Typing passes the text to the ranking proxy between the model and the view and makes the first
 * row current. accept() asks ProgramDrop for the program at that row's file path, and the dialog
 * closes only if there is one.
 */
#include "installedprograms.h"

#include "applicationcatalog.h"
#include "catalogreader.h"
#include "desktopprogram.h"
#include "iconloader.h"
#include "programdrop.h"
#include "programicons.h"
#include "programrank.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

// Starts above Qt::UserRole, clear of the roles Qt itself uses, since data() answers both kinds.
enum Role { PathRole = Qt::UserRole + 1, SearchRole };

// The list's icons are this many points on a side.
constexpr int IconSide = 24;

} // namespace

/// The applications listed, each with the Icon value whose icon is asked for only when a view
/// shows its row.
class InstalledProgramsModel : public QAbstractListModel {
public:
    // One row, worked out in full by fill(), so that data() only hands out stored values, apart
    // from the icon.
    struct Program {
        QString name;
        QString iconValue;
        // The application's entry file. accept() uses it to get the program, and fill() to tell
        // rows apart, as shown names can be equal.
        QString path;
        // The searchable texts, one to a line. The search box holds a single line, so typed text
        // cannot match across the end of one and the start of the next.
        QString search;
        QString exec;
    };
    using IconOf = std::function<QIcon(const QString &iconValue)>;

    InstalledProgramsModel(IconOf iconOf, QObject *parent)
        : QAbstractListModel(parent)
        , m_iconOf(std::move(iconOf))
    {}

    void setPrograms(QList<Program> programs)
    {
        // The reset ends every index into the old rows, in the proxy and the view too. The row
        // lookup is rebuilt before the reset ends, so it fits the new rows by the time views ask
        // again.
        beginResetModel();
        m_programs = std::move(programs);
        m_rowsOf.clear();
        for (int row = 0; row < m_programs.size(); ++row)
            m_rowsOf[m_programs[row].iconValue].append(row);
        endResetModel();
    }

    void iconLoaded(const QString &iconValue)
    {
        // Several programs may share an icon: with the same value in rows 0 and 4, one loaded icon
        // has both drawn again. An unknown value gives an empty list and no signal.
        for (const int row : m_rowsOf.value(iconValue))
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_programs.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_programs.size())
            return {};
        const Program &program = m_programs[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return program.name;
        case Qt::DecorationRole:
            // Asked for at each request and not kept in the row; the icon source does any caching.
            return m_iconOf(program.iconValue);
        case Qt::ToolTipRole:
            return program.exec;
        case PathRole:
            return program.path;
        case SearchRole:
            return program.search;
        default:
            return {};
        }
    }

private:
    IconOf m_iconOf;
    QList<Program> m_programs;
    QHash<QString, QList<int>> m_rowsOf;
};

std::optional<ProgramChoice> chooseInstalledProgram(QWidget *parent, CatalogReader *catalog)
{
    // The dialog lives only for this call, and its choice is copied out before it goes. exec()
    // runs an event loop, so a catalog's changes still arrive while it is open.
    InstalledProgramsDialog dialog(parent, catalog);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

InstalledProgramsDialog::InstalledProgramsDialog(QWidget *parent, CatalogReader *catalog)
    : QDialog(parent)
    , m_catalog(catalog)
    , m_reading(new QLabel(tr("Reading the installed programs…"), this))
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_programs(nullptr)
    , m_shown(new RankedPrograms(this))
{
    ProgramIcons::setUpThemeLookup();
    // The model takes its icon source when it is made, so the source is settled first and
    // m_programs stays null until then.
    InstalledProgramsModel::IconOf iconOf;
    if (m_catalog) {
        // The views ask only for the rows they show; each icon follows from the worker.
        m_icons = new IconLoader(this);
        iconOf = [this](const QString &value) {
            return m_icons->icon(value, IconSide, devicePixelRatioF());
        };
    } else {
        // The cache sits behind a shared pointer, so the lambda can add to it without being
        // mutable, and copies of the function share one cache. An icon that comes back empty is
        // kept as well and is not loaded again.
        iconOf = [cache = std::make_shared<QHash<QString, QIcon>>()](const QString &value) {
            const auto known = cache->constFind(value);
            return known != cache->cend()
                       ? *known
                       : *cache->insert(value, ProgramIcons::load(value, IconSide));
        };
    }
    m_programs = new InstalledProgramsModel(std::move(iconOf), this);
    // There is no loader without a catalog: icons are then complete when returned, and no row
    // needs drawing again.
    if (m_icons)
        connect(m_icons, &IconLoader::loaded, m_programs, &InstalledProgramsModel::iconLoaded);
    m_reading->setObjectName(QStringLiteral("InstalledProgramsReading"));

    setObjectName(QStringLiteral("InstalledPrograms"));
    setWindowTitle(tr("Installed Programs"));

    auto *searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setObjectName(QStringLiteral("InstalledProgramsSearch"));
    m_search->setAccessibleName(tr("Search installed programs"));
    m_search->setClearButtonEnabled(true);
    // Sends the box's key presses through eventFilter() before the box handles them.
    m_search->installEventFilter(this);

    m_shown->setSourceModel(m_programs);
    // Filtering reads the joined search text, so a row can match on words that its visible name
    // does not contain.
    m_shown->setFilterRole(SearchRole);
    m_list->setObjectName(QStringLiteral("InstalledProgramsList"));
    m_list->setAccessibleName(tr("Installed programs"));
    m_list->setModel(m_shown);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(24, 24));
    connect(m_list, &QListView::activated, this, &InstalledProgramsDialog::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &InstalledProgramsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_search, &QLineEdit::textChanged, this, &InstalledProgramsDialog::filter);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(searchLabel);
    layout->addWidget(m_search);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_reading);
    layout->addWidget(buttons);
    resize(420, 480);

    if (m_catalog) {
        // Connected before start(), so that a change reported from within that call is not missed.
        connect(m_catalog, &CatalogReader::changed, this, &InstalledProgramsDialog::fill);
        m_catalog->start();
    }
    // Lists at once what the catalog already holds, or shows the reading note if it has no result
    // yet.
    fill();
    m_search->setFocus();
}

InstalledProgramsDialog::~InstalledProgramsDialog() = default;

void InstalledProgramsDialog::fill()
{
    // The shared pointer keeps this result alive while the loop below goes through it, even if the
    // catalog lets go of it.
    std::shared_ptr<const Catalog> read = m_catalog ? m_catalog->catalog() : nullptr;
    QList<Application> own;
    // Reads on the GUI thread, so the dialog waits here until the folders are done.
    if (!m_catalog)
        own = ApplicationCatalog::read(ApplicationCatalog::folders());
    // With a catalog that has no result yet, both sources are empty: the list shows no rows and
    // this label says why.
    m_reading->setVisible(m_catalog && !read);
    const QList<Application> &applications = read ? read->applications : own;
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const QString locale = DesktopLocale::messages();
    QList<InstalledProgramsModel::Program> programs;
    for (const Application &application : applications) {
        if (!application.listedIn(desktops))
            continue;
        const QString name = application.entry.nameFor(locale);
        // The search finds a program by its shown name, its name in English and its command.
        programs.append(
            {name, application.entry.icon, application.filePath,
             QStringList{name, application.entry.name, application.id, application.entry.exec}.join(
                 u'\n'),
             application.entry.exec});
    }
    const QString current = m_list->currentIndex().data(PathRole).toString();
    m_programs->setPrograms(std::move(programs));
    m_shown->sort(0);
    // A new read keeps the choice where it was.
    for (int row = 0; !current.isEmpty() && row < m_shown->rowCount(); ++row) {
        if (m_shown->index(row, 0).data(PathRole) == current) {
            m_list->setCurrentIndex(m_shown->index(row, 0));
            break;
        }
    }
    // The user may have typed while the catalog was being read, so the present text is applied to
    // the new rows.
    filter(m_search->text());
}

void InstalledProgramsDialog::filter(const QString &text)
{
    // Spaces at either end do not count: a search for "edit " is the same as one for "edit".
    m_shown->search(text.trimmed());
    // The best match is the one Enter chooses.
    if (m_shown->rowCount() > 0)
        m_list->setCurrentIndex(m_shown->index(0, 0));
}

bool InstalledProgramsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys in the search box move through the list, so that typing and choosing
    // need no change of focus.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        // The cast holds because the event's type was tested just before.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            // The list handles the event before this returns. Returning true then keeps the box
            // from acting on the same key; left, right, Home and End are not taken, so they still
            // move the text cursor.
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstalledProgramsDialog::accept()
{
    const QModelIndex current = m_list->currentIndex();
    // With no current row, as in an empty list, OK does nothing and the dialog stays open.
    if (!current.isValid())
        return;
    // The row's texts are taken before the message box opens, as its event loop may deliver a
    // catalog change that resets the model and ends this index.
    const QString path = current.data(PathRole).toString();
    // Exactly what dropping the entry's file on the entry box gives.
    const std::optional<ProgramChoice> choice = ProgramDrop::programAt(path);
    if (!choice) {
        const QString reason = ProgramDrop::programRefusal(path);
        QMessageBox box(QMessageBox::Information, windowTitle(),
                        tr("%1 cannot be chosen.").arg(current.data(Qt::DisplayRole).toString()),
                        QMessageBox::Ok, this);
        box.setInformativeText(reason);
        box.exec();
        return;
    }
    // Set only on success, so choice() stays empty after a refusal or Cancel.
    m_choice = choice;
    QDialog::accept();
}
