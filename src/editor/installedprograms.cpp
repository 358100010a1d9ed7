#include "installedprograms.h"

#include "applicationcatalog.h"
#include "desktopprogram.h"
#include "programdrop.h"
#include "programicons.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

enum Role { PathRole = Qt::UserRole + 1, SearchRole };

} // namespace

std::optional<ProgramChoice> chooseInstalledProgram(QWidget *parent)
{
    InstalledProgramsDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.choice();
}

InstalledProgramsDialog::InstalledProgramsDialog(QWidget *parent)
    : QDialog(parent)
    , m_search(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_programs(new QStandardItemModel(this))
    , m_shown(new QSortFilterProxyModel(this))
{
    setObjectName(QStringLiteral("InstalledPrograms"));
    setWindowTitle(tr("Installed Programs"));

    auto *searchLabel = new QLabel(tr("&Search:"), this);
    searchLabel->setBuddy(m_search);
    m_search->setObjectName(QStringLiteral("InstalledProgramsSearch"));
    m_search->setAccessibleName(tr("Search installed programs"));
    m_search->setClearButtonEnabled(true);
    m_search->installEventFilter(this);

    m_shown->setSourceModel(m_programs);
    m_shown->setFilterRole(SearchRole);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_shown->setSortCaseSensitivity(Qt::CaseInsensitive);
    m_shown->setSortLocaleAware(true);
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
    layout->addWidget(buttons);
    resize(420, 480);

    fill();
    filter({});
    m_search->setFocus();
}

void InstalledProgramsDialog::fill()
{
    ProgramIcons::setUpThemeLookup();
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP");
    const QString locale = DesktopLocale::messages();
    const QList<Application> applications = ApplicationCatalog::read(ApplicationCatalog::folders());
    for (const Application &application : applications) {
        if (!application.listedIn(desktops))
            continue;
        const QString name = application.entry.nameFor(locale);
        auto *item = new QStandardItem(ProgramIcons::load(application.entry.icon), name);
        item->setData(application.filePath, PathRole);
        // The search finds a program by its shown name, its name in English and its command.
        item->setData(
            QStringList{name, application.entry.name, application.id, application.entry.exec}.join(
                u'\n'),
            SearchRole);
        item->setToolTip(application.entry.exec);
        m_programs->appendRow(item);
    }
    m_shown->sort(0);
}

void InstalledProgramsDialog::filter(const QString &text)
{
    m_shown->setFilterFixedString(text.trimmed());
    if (m_shown->rowCount() > 0 && !m_list->selectionModel()->hasSelection())
        m_list->setCurrentIndex(m_shown->index(0, 0));
    else if (m_shown->rowCount() > 0 && !m_list->currentIndex().isValid())
        m_list->setCurrentIndex(m_shown->index(0, 0));
}

bool InstalledProgramsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow keys in the search box move through the list, so that typing and choosing
    // need no change of focus.
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
            key == Qt::Key_PageDown) {
            QCoreApplication::sendEvent(m_list, event);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void InstalledProgramsDialog::accept()
{
    const QModelIndex current = m_list->currentIndex();
    if (!current.isValid())
        return;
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
    m_choice = choice;
    QDialog::accept();
}
