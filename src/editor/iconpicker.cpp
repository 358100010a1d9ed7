#include "iconpicker.h"

#include <QDialogButtonBox>
#include <QDirIterator>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// Draws each icon only when its row is shown: a theme has thousands.
class IconNameModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole)
            return QIcon::fromTheme(index.data(Qt::DisplayRole).toString());
        return QStandardItemModel::data(index, role);
    }
};

} // namespace

QStringList IconPicker::themeIconNames(int limit)
{
    QStringList themes{QIcon::themeName(), QIcon::fallbackThemeName(), QStringLiteral("hicolor")};
    themes.removeAll(QString());
    themes.removeDuplicates();
    QSet<QString> names;
    const QStringList suffixes{QStringLiteral("png"), QStringLiteral("svg"), QStringLiteral("svgz"),
                               QStringLiteral("xpm")};
    for (const QString &base : QIcon::themeSearchPaths()) {
        for (const QString &theme : themes) {
            QDirIterator files(base + u'/' + theme, QDir::Files, QDirIterator::Subdirectories);
            while (files.hasNext() && names.size() < limit) {
                const QFileInfo file(files.next());
                if (suffixes.contains(file.suffix()))
                    names.insert(file.completeBaseName());
            }
        }
    }
    QStringList sorted(names.cbegin(), names.cend());
    sorted.sort();
    return sorted;
}

IconPicker::IconPicker(const QString &current, QWidget *parent)
    : QDialog(parent)
    , m_filter(new QLineEdit(this))
    , m_list(new QListView(this))
    , m_names(new IconNameModel(this))
    , m_shown(new QSortFilterProxyModel(this))
    , m_chosen(current)
{
    setObjectName(QStringLiteral("iconPicker"));
    setWindowTitle(tr("Choose an Icon"));
    m_filter->setObjectName(QStringLiteral("iconFilter"));
    m_filter->setPlaceholderText(tr("Type part of an icon's name"));
    m_filter->setClearButtonEnabled(true);
    auto *label = new QLabel(tr("&Theme icons:"), this);
    label->setBuddy(m_filter);

    for (const QString &name : themeIconNames())
        m_names->appendRow(new QStandardItem(name));
    m_shown->setSourceModel(m_names);
    m_shown->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_list->setModel(m_shown);
    m_list->setUniformItemSizes(true);
    m_list->setIconSize(QSize(24, 24));
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_filter, &QLineEdit::textChanged, m_shown,
            &QSortFilterProxyModel::setFilterFixedString);
    connect(m_list, &QListView::activated, this, &IconPicker::accept);
    const QModelIndexList found =
        m_shown->match(m_shown->index(0, 0), Qt::DisplayRole, current, 1, Qt::MatchExactly);
    if (!found.isEmpty())
        m_list->setCurrentIndex(found.first());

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
    layout->addWidget(buttons);
    resize(380, 460);
    m_filter->setFocus();
}

void IconPicker::accept()
{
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
    const QString path = QFileDialog::getOpenFileName(
        this, tr("Choose an Image File"), QFileInfo(m_chosen).isAbsolute() ? m_chosen : QString(),
        tr("Images (%1)").arg(patterns.join(u' ')));
    if (path.isEmpty())
        return;
    m_chosen = QFileInfo(path).absoluteFilePath();
    QDialog::done(QDialog::Accepted);
}
