/*
 * Offers the theme's icon names in a dialog while a worker thread is still reading the folders.
 * The worker hands over batches of names by queued calls, and on the GUI thread the model appends
 * them and a proxy sorts and filters them for the view. Icons take another path: the view asks the
 * model for a row's icon, the model asks the loader, and the loader's later signal has the row
 * drawn again. The shared cancel flag and the wait in the destructor keep the worker from
 * outliving the dialog it calls.
 */
#include "iconpicker.h"

#include "iconloader.h"
#include "programicons.h"

#include <QAbstractListModel>
#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QVBoxLayout>

namespace {

// Names are handed over in pieces, so that the list fills while a large theme is read.
constexpr qsizetype PieceSize = 1000;
// The side of the icons in the list.
constexpr int IconSide = 24;

} // namespace

/// The icon names read so far; each icon is asked for only when its row is shown, and is
/// loaded aside: a theme has thousands, and any of them may be a file that never answers.
class IconNameModel : public QAbstractListModel {
public:
    using IconOf = std::function<QIcon(const QString &name)>;

    IconNameModel(IconOf iconOf, QObject *parent)
        : QAbstractListModel(parent)
        , m_iconOf(std::move(iconOf))
    {}

    int rowCount(const QModelIndex &parent) const override
    {
        return parent.isValid() ? 0 : int(m_names.size());
    }

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_names.size())
            return {};
        const QString &name = m_names.at(index.row());
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return name;
        // The icon is not kept here. The view asks again after dataChanged, which is how a row
        // gets its icon once that is loaded.
        if (role == Qt::DecorationRole)
            return m_iconOf(name);
        return {};
    }

    void append(const QStringList &names)
    {
        // With no names the last row would come before the first, a range beginInsertRows does not
        // take. With 1000 rows held and 3 names added, the range is 1000 to 1002.
        if (names.isEmpty())
            return;
        beginInsertRows({}, int(m_names.size()), int(m_names.size() + names.size() - 1));
        for (const QString &name : names) {
            // The size before the append is the row the name is about to get.
            m_rows.insert(name, int(m_names.size()));
            m_names.append(name);
        }
        endInsertRows();
    }

    void iconLoaded(const QString &name)
    {
        // A name that is not listed gives -1 and no signal.
        const int row = m_rows.value(name, -1);
        if (row >= 0)
            emit dataChanged(index(row), index(row), {Qt::DecorationRole});
    }

private:
    IconOf m_iconOf;
    QStringList m_names;
    // Rows of this model, not of the sorted view. They stay right because names are only ever
    // appended, and the search hands over each name once.
    QHash<QString, int> m_rows;
};

void IconPicker::findThemeIconNames(const IconSearch &search,
                                    const std::function<void(const QStringList &)> &found,
                                    const std::atomic_bool &cancelled, int limit)
{
    QStringList themes{search.theme, search.fallbackTheme, QStringLiteral("hicolor")};
    // An empty theme name would leave just the base folder and walk every theme in it; a repeated
    // one would be walked twice.
    themes.removeAll(QString());
    themes.removeDuplicates();
    const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"),
                               QStringLiteral("xpm")};
    // Shared by all folders and themes, so an icon present in several sizes or themes is handed
    // over once.
    QSet<QString> names;
    QStringList piece;
    // Counts every file met, icon or not, over all folders together, so a tree with few icons in
    // it still comes to an end.
    qint64 looked = 0;
    const auto handOver = [&] {
        piece.sort();
        found(piece);
        piece.clear();
    };
    for (const QString &base : search.themePaths) {
        for (const QString &theme : std::as_const(themes)) {
            // Links to folders are not followed: a link to a folder above would never end.
            QDirIterator files(base + u'/' + theme, QDir::Files | QDir::System,
                               QDirIterator::Subdirectories);
            while (files.hasNext() && names.size() < limit && looked < MaxEntries) {
                // A cancelled search drops the names gathered since the last piece.
                if (cancelled)
                    return;
                ++looked;
                const QString name = files.nextFileInfo().fileName();
                // The last dot splits the name: edit.copy.png has it at 9 and gives edit.copy. A
                // file without a dot (-1) or with nothing before it (0) is passed over, and
                // suffixes match in lower case only.
                const qsizetype dot = name.lastIndexOf(u'.');
                if (dot <= 0 || !suffixes.contains(QStringView(name).sliced(dot + 1)))
                    continue;
                const QString icon = name.first(dot);
                if (names.contains(icon))
                    continue;
                names.insert(icon);
                piece.append(icon);
                if (piece.size() >= PieceSize)
                    handOver();
            }
        }
    }
    // Hands over the remainder: 2300 names go out as two pieces of 1000 and this one of 300.
    if (!piece.isEmpty())
        handOver();
}

IconPicker::IconPicker(const QString &current, QWidget *parent)
    : QDialog(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_status(new QLabel(tr("Reading the theme's icons…"), this))
    , m_shown(new QSortFilterProxyModel(this))
    , m_chosen(current)
    , m_cancelled(std::make_shared<std::atomic_bool>(false))
{
    setObjectName(QStringLiteral("iconPicker"));
    setWindowTitle(tr("Choose an Icon"));
    ProgramIcons::setUpThemeLookup();
    m_icons = new IconLoader(this);
    m_names = new IconNameModel(
        [this](const QString &name) { return m_icons->icon(name, IconSide, devicePixelRatioF()); },
        this);
    // IconNameModel has no Q_OBJECT macro; this form of connect takes an ordinary member function
    // as the receiver.
    connect(m_icons, &IconLoader::loaded, m_names, &IconNameModel::iconLoaded);

    m_filter->setObjectName(QStringLiteral("iconFilter"));
    m_filter->setPlaceholderText(tr("Type part of an icon's name"));
    m_filter->setClearButtonEnabled(true);
    auto *label = new QLabel(tr("&Theme icons:"), this);
    label->setBuddy(m_filter);
    m_status->setObjectName(QStringLiteral("iconsReading"));

    m_shown->setSourceModel(m_names);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    // The pieces arrive each sorted; the list is kept sorted as they come in.
    m_shown->sort(0);
    m_list->setModel(m_shown);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(IconSide, IconSide));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The text is matched literally anywhere in a name, so characters such as a dot or a star have
    // no special meaning.
    connect(m_filter, &QLineEdit::textChanged, m_shown,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_list, &QListView::activated, this, &IconPicker::accept);

    auto *file = new QPushButton(tr("&Image file…"), this);
    file->setObjectName(QStringLiteral("imageFile"));
    connect(file, &QPushButton::clicked, this, &IconPicker::chooseFile);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->addButton(file, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &IconPicker::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_filter);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
    resize(380, 460);
    m_filter->setFocus();

    // A theme's folders may hold hundreds of thousands of files, on a slow disk: the dialog
    // is there and answers while they are read.
    m_worker.setMaxThreadCount(1);
    // The search settings are read here on the GUI thread and copied into the task, as is the
    // pointer to the flag; the worker does not read these from the dialog.
    m_worker.start([this, search = IconSearch::current(), cancelled = m_cancelled] {
        findThemeIconNames(
            search,
            [this](const QStringList &names) {
                // The destructor waits for this task, so the call is queued before this
                // object goes.
                QMetaObject::invokeMethod(
                    this, [this, names] { arrived(names); }, Qt::QueuedConnection);
            },
            *cancelled);
        // Queued from the same thread as the pieces and to the same object, so it runs after every
        // arrived() call.
        QMetaObject::invokeMethod(this, &IconPicker::finished, Qt::QueuedConnection);
    });
}

IconPicker::~IconPicker()
{
    *m_cancelled = true;
    // The flag has to be set before this wait, or the wait would last for the whole walk. Calls
    // still queued for this object are discarded when it is destroyed.
    m_worker.waitForDone();
}

void IconPicker::arrived(const QStringList &names)
{
    m_names->append(names);
    // The icon the button has now is chosen, unless another one has been meanwhile.
    if (m_list->currentIndex().isValid() || !names.contains(m_chosen))
        return;
    // The search goes through the proxy, since the view needs an index of that model; it finds
    // nothing while the filter hides the name.
    const QModelIndexList found =
        m_shown->match(m_shown->index(0, 0), Qt::DisplayRole, m_chosen, 1, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentIndex(found.first());
}

void IconPicker::finished()
{
    // Cleared before the signal, so that a slot asking isReading() gets false.
    m_reading = false;
    m_status->hide();
    emit readingFinished();
}

void IconPicker::accept()
{
    // With no current row the value given at construction stays, and the dialog is accepted with
    // it.
    const QModelIndex current = m_list->currentIndex();
    if (current.isValid())
        m_chosen = current.data(Qt::DisplayRole).toString();
    QDialog::accept();
}

void IconPicker::chooseFile()
{
    QStringList patterns;
    for (const QByteArray &format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    // The file dialog starts at the present image only if that is an absolute path; a theme icon's
    // name is not one.
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Choose an Image File"), QFileInfo(m_chosen).isAbsolute() ? m_chosen : QString(),
        tr("Images (%1)").arg(patterns.join(u' ')));
    // Cancelling the file dialog leaves this one open and the choice unchanged.
    if (path.isEmpty())
        return;
    m_chosen = QFileInfo(path).absoluteFilePath();
    // accept() would replace the path with the name of the list's current row, so the dialog is
    // ended directly.
    QDialog::done(QDialog::Accepted);
}
