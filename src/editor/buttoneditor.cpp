#include "buttoneditor.h"

#include "buttonentry.h"
#include "commandline.h"
#include "desktoplaunch.h"
#include "displaytext.h"
#include "iconloader.h"
#include "iconpicker.h"
#include "installedprograms.h"
#include "onelinevalidator.h"
#include "programcheck.h"
#include "programdrop.h"
#include "programicons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QLineEdit *oneLineField(QWidget *parent, const char *name, const QString &text)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setValidator(new OneLineValidator(field));
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setText(text);
    return field;
}

// An argument as the line shows it: blanks and all, between typographic quotes that no launch
// string uses, and cut short where a tooltip would cut it.
QString shownArgument(const QString &argument)
{
    return u'“' + DisplayText::bounded(argument) + u'”';
}

// Browse…'s folder of the last program chosen; kept for the whole run, so that filling several
// buttons from one folder opens there each time.
QString &lastBrowsedFolder()
{
    static QString folder;
    return folder;
}

} // namespace

ButtonEditor::ButtonEditor(int slot, const QString &name, const QString &launchString,
                           QWidget *parent)
    : QDialog(parent)
    , m_slot(slot)
    , m_name(oneLineField(this, "name", name))
    , m_launch(oneLineField(this, "launchString", launchString))
    , m_starts(new QLabel(this))
    , m_browse(new QPushButton(tr("&Browse…"), this))
    , m_installed(new QPushButton(tr("&Installed programs…"), this))
    , m_folder(oneLineField(this, "workingFolder", QString()))
    , m_browseFolder(new QPushButton(tr("B&rowse…"), this))
    , m_terminal(new QCheckBox(tr("Run in a &terminal"), this))
    , m_icon(oneLineField(this, "icon", QString()))
    , m_chooseIcon(new QPushButton(tr("I&con…"), this))
    , m_iconShown(new QLabel(this))
    , m_maximized(new QCheckBox(tr("Open &maximized"), this))
{
    m_terminal->setObjectName(QStringLiteral("terminal"));
    m_maximized->setObjectName(QStringLiteral("maximized"));
    m_maximized->setChecked(true);
    // A button of its own entry is edited as what it holds.
    if (ButtonEntry::isOwn(launchString)) {
        if (const std::optional<ButtonEntry> own = ButtonEntry::read(launchString)) {
            m_entryPath = launchString;
            m_launch->setText(joinCommandLine(own->words));
            m_folder->setText(own->workingFolder);
            m_terminal->setChecked(own->terminal);
            m_icon->setText(own->icon);
            m_maximized->setChecked(own->maximized);
        }
    }
    setObjectName(QStringLiteral("buttonEditor"));
    setWindowTitle(tr("Edit Button %1").arg(slot));
    m_browse->setObjectName(QStringLiteral("browse"));
    m_installed->setObjectName(QStringLiteral("installedPrograms"));
    m_starts->setObjectName(QStringLiteral("starts"));
    m_starts->setWordWrap(true);
    m_starts->setTextFormat(Qt::PlainText);
    m_starts->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_launch->setMinimumWidth(m_launch->fontMetrics().averageCharWidth() * 60);

    auto *fields = new QFormLayout;
    fields->addRow(tr("&Name:"), m_name);
    fields->addRow(tr("&Launch string:"), m_launch);
    auto *choosers = new QHBoxLayout;
    choosers->addWidget(m_browse);
    choosers->addWidget(m_installed);
    choosers->addStretch();
    fields->addRow(choosers);
    fields->addRow(m_starts);
    auto *folderRow = new QHBoxLayout;
    m_browseFolder->setObjectName(QStringLiteral("browseFolder"));
    m_folder->setPlaceholderText(tr("where the launcher runs"));
    folderRow->addWidget(m_folder, 1);
    folderRow->addWidget(m_browseFolder);
    auto *folderLabel = new QLabel(tr("&Working folder:"), this);
    folderLabel->setBuddy(m_folder);
    fields->addRow(folderLabel, folderRow);
    auto *iconRow = new QHBoxLayout;
    m_chooseIcon->setObjectName(QStringLiteral("chooseIcon"));
    m_icon->setPlaceholderText(tr("the program's own"));
    m_iconShown->setObjectName(QStringLiteral("iconShown"));
    m_iconShown->setFixedSize(24, 24);
    iconRow->addWidget(m_iconShown);
    iconRow->addWidget(m_icon, 1);
    iconRow->addWidget(m_chooseIcon);
    auto *iconLabel = new QLabel(tr("Ic&on:"), this);
    iconLabel->setBuddy(m_icon);
    fields->addRow(iconLabel, iconRow);
    fields->addRow(m_terminal);
    fields->addRow(m_maximized);
    connect(m_browseFolder, &QPushButton::clicked, this, &ButtonEditor::browseFolder);
    connect(m_chooseIcon, &QPushButton::clicked, this, &ButtonEditor::chooseIcon);
    connect(m_icon, &QLineEdit::textChanged, this, &ButtonEditor::updateIcon);
    updateIcon();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(buttons);

    // A program dropped onto either field fills both.
    for (QLineEdit *field : {m_name, m_launch}) {
        ProgramDrop::forSlot(field, [this](const ProgramChoice &program) {
            setProgram(program.name, program.launchString);
        });
    }

    connect(buttons, &QDialogButtonBox::accepted, this, &ButtonEditor::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, &ButtonEditor::browse);
    connect(m_installed, &QPushButton::clicked, this, &ButtonEditor::chooseInstalled);
    connect(m_launch, &QLineEdit::textChanged, this, &ButtonEditor::updateStarts);
    updateStarts();
    m_name->setFocus();
}

QString ButtonEditor::name() const
{
    return m_name->text();
}

QString ButtonEditor::launchString() const
{
    return m_result.isNull() ? m_launch->text() : m_result;
}

ButtonEntry ButtonEditor::entry() const
{
    ButtonEntry own;
    own.name = m_name->text().trimmed().isEmpty() ? tr("Button %1").arg(m_slot) : m_name->text();
    own.words = splitCommandLine(m_launch->text());
    own.workingFolder = m_folder->text().trimmed();
    own.terminal = m_terminal->isChecked();
    own.icon = m_icon->text().trimmed();
    own.maximized = m_maximized->isChecked();
    return own;
}

void ButtonEditor::accept()
{
    const ButtonEntry own = entry();
    // Plain commands stay plain strings; a launch string of nothing but an entry's name stays
    // that name.
    if (own.isPlain() || own.words.isEmpty() || DesktopLaunch::isEntryName(m_launch->text())) {
        m_result = m_launch->text();
        QDialog::accept();
        return;
    }
    // An entry file is never changed: the lists' history may hold launch strings that name it,
    // and an undo is to find it as it was. The same entry keeps its file; any other is written
    // anew, and the old file goes once saved lists no longer name it.
    if (!m_entryPath.isEmpty()) {
        const std::optional<ButtonEntry> before = ButtonEntry::read(m_entryPath);
        if (before && before->text() == own.text()) {
            m_result = m_entryPath;
            QDialog::accept();
            return;
        }
    }
    QString error;
    const QString path = own.write(&error);
    if (path.isEmpty()) {
        QMessageBox::warning(this, windowTitle(),
                             tr("The button's settings cannot be saved: %1").arg(error));
        return;
    }
    m_result = path;
    QDialog::accept();
}

void ButtonEditor::browseFolder()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, tr("Working Folder for Button %1").arg(m_slot), m_folder->text());
    if (!folder.isEmpty())
        m_folder->setText(folder);
}

void ButtonEditor::chooseIcon()
{
    IconPicker picker(m_icon->text(), this);
    if (picker.exec() == QDialog::Accepted)
        m_icon->setText(picker.chosen());
}

void ButtonEditor::updateIcon()
{
    // Shown as the button will show it, and loaded aside as there: the field may name a file
    // that never answers, or a picture too large to decode while a letter is typed.
    if (!m_iconLoader) {
        ProgramIcons::setUpThemeLookup();
        m_iconLoader = new IconLoader(this);
        connect(m_iconLoader, &IconLoader::loaded, this, [this](const QString &value) {
            if (value == m_icon->text().trimmed())
                updateIcon();
        });
    }
    const QSize side = m_iconShown->size();
    const QIcon icon =
        m_iconLoader->icon(m_icon->text().trimmed(), side.height(), devicePixelRatioF());
    m_iconShown->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(side, devicePixelRatioF()));
}

void ButtonEditor::setProgram(const QString &name, const QString &launchString)
{
    // Each field as one edit, so that undo brings its old text back.
    m_name->selectAll();
    m_name->insert(name);
    m_launch->selectAll();
    m_launch->insert(launchString);
}

QString ButtonEditor::describeStart(const QString &launchString)
{
    if (DesktopLaunch::isEntryName(launchString)) {
        const DesktopLaunch entry = DesktopLaunch::read(launchString);
        if (!entry.refusal.isEmpty())
            return tr("A click starts nothing: %1.").arg(DisplayText::bounded(entry.refusal));
        return tr("A click starts the desktop entry %1 (%2).")
            .arg(shownArgument(entry.name), DisplayText::bounded(entry.filePath));
    }
    const QStringList words = splitCommandLine(launchString);
    const QString program = words.value(0);
    const ProgramLookup found = lookUpProgram(program);
    if (!found.problem.isEmpty()) {
        if (program.isEmpty())
            return tr("A click starts nothing: %1.").arg(found.problem);
        return tr("A click starts nothing: %1: %2.").arg(shownArgument(program), found.problem);
    }
    QString text = found.file == program
                       ? tr("A click starts %1").arg(shownArgument(program))
                       : tr("A click starts %1 (%2)").arg(shownArgument(program), found.file);
    const QStringList arguments = words.mid(1);
    if (arguments.isEmpty())
        return tr("%1 without arguments.").arg(text);
    if (arguments.size() == 1)
        return tr("%1 with one argument: %2.").arg(text, shownArgument(arguments.first()));
    // The line is rebuilt at every keystroke: the arguments are shown as far as a tooltip shows
    // an entry, not a launch string of any length quoted whole.
    QString shown;
    for (const QString &argument : arguments) {
        if (!shown.isEmpty())
            shown += QStringLiteral(", ");
        if (shown.size() >= DisplayText::MaxChars) {
            shown += u'…';
            break;
        }
        shown += shownArgument(argument);
    }
    return tr("%1 with %2 arguments: %3.").arg(text, QString::number(arguments.size()), shown);
}

void ButtonEditor::updateStarts()
{
    const QString text = describeStart(m_launch->text());
    m_starts->setText(text);
    // Screen readers read it with the field it is about.
    m_launch->setAccessibleDescription(text);
    // A desktop entry brings its own folder, terminal, icon and window state.
    const bool own = !DesktopLaunch::isEntryName(m_launch->text());
    // Browse… and Icon… with the fields they fill.
    for (QWidget *field :
         {static_cast<QWidget *>(m_folder), static_cast<QWidget *>(m_browseFolder),
          static_cast<QWidget *>(m_terminal), static_cast<QWidget *>(m_icon),
          static_cast<QWidget *>(m_chooseIcon), static_cast<QWidget *>(m_maximized)})
        field->setEnabled(own);
}

QString ButtonEditor::programsFolder()
{
    const QString last = lastBrowsedFolder();
    return !last.isEmpty() && QFileInfo(last).isDir() ? last : QDir::homePath();
}

void ButtonEditor::browse()
{
    // Starts where the current program is, when the launch string names it by its path: a
    // program found on PATH would open a system folder that is seldom what is looked for.
    const QString program = splitCommandLine(m_launch->text()).value(0);
    const QFileInfo current(program.contains(u'/') ? lookUpProgram(program).file : QString());
    QFileDialog dialog(this, tr("Choose a Program for Button %1").arg(m_slot),
                       current.isFile() ? current.absolutePath() : programsFolder());
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().first();
    lastBrowsedFolder() = QFileInfo(path).absolutePath();
    // Enter now accepts what was chosen.
    m_ok->setFocus();
    if (const std::optional<ProgramChoice> program = ProgramDrop::programAt(path)) {
        // A desktop entry or a program, as a drop gives it; a name already typed stays.
        setProgram(m_name->text().isEmpty() ? program->name : m_name->text(),
                   program->launchString);
    } else {
        // What the user picked, even a file that cannot run: the line under the fields says so.
        m_launch->selectAll();
        m_launch->insert(joinCommandLine({QFileInfo(path).absoluteFilePath()}));
    }
}

void ButtonEditor::chooseInstalled()
{
    const std::optional<ProgramChoice> choice = chooseInstalledProgram(this, m_catalog);
    if (!choice)
        return;
    setProgram(choice->name, choice->launchString);
    // Enter now accepts the choice, rather than opening the list again.
    m_ok->setFocus();
}
