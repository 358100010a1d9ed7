/*
 * Turns a file dropped on a widget into text for an entry box or for a whole slot. An event filter
 * on the target takes the drag events and puts the file's path to three callbacks: whether it is
 * taken, why not, and what to do with it. The entry box and the slot differ only in those
 * callbacks, which rest on textFor and programAt. A drag enter settles whether the moves after it
 * are answered here, while the drop judges the file afresh.
 */
#include "programdrop.h"

#include "commandline.h"
#include "desktoplaunch.h"
#include "desktopprogram.h"
#include "launchfeedback.h"

#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>

namespace {

bool isOneLine(const QString &text)
{
    return !text.contains(u'\n') && !text.contains(u'\r');
}

// Goes by the last suffix in exact case: "org.app.desktop" is an entry, "app.Desktop" is not.
bool isDesktopEntry(const QFileInfo &info)
{
    return info.isFile() && info.suffix() == u"desktop";
}

// What a desktop entry gives for field, or why it gives nothing.
std::pair<QString, QString> fromDesktopEntry(const QString &path, ProgramDrop::Field field)
{
    const DesktopProgram program = DesktopProgram::fromFile(path);
    if (field == ProgramDrop::Field::Name) {
        // A name is given even when the entry has a refusal, which is passed on here only if the
        // name is missing.
        if (program.name.isEmpty())
            return {{},
                    program.refusal.isEmpty() ? ProgramDrop::tr("The desktop entry has no name.")
                                              : program.refusal};
        return {program.name, {}};
    }
    return {program.launchString, program.refusal};
}

} // namespace

// Being target's child, the object goes when target does, so the raw pointer to it needs no check.
ProgramDrop::ProgramDrop(QWidget *target, std::function<bool(const QString &)> accepts,
                         std::function<QString(const QString &)> refusal,
                         std::function<void(const QString &)> take)
    : QObject(target)
    , m_target(target)
    , m_accepts(std::move(accepts))
    , m_refusal(std::move(refusal))
    , m_take(std::move(take))
{
    // Without this Qt would send the widget no drag events, and the filter would see none.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

ProgramDrop::ProgramDrop(QLineEdit *entry, std::function<Field()> wanted)
    : ProgramDrop(
          entry, [wanted](const QString &path) { return textFor(path, wanted()).has_value(); },
          [wanted](const QString &path) { return refusalFor(path, wanted()); },
          [entry, wanted](const QString &path) {
              // Worked out anew, as the file or the wanted field may have changed since accepts
              // was asked.
              const std::optional<QString> text = textFor(path, wanted());
              if (!text)
                  return;
              // The whole box is replaced as one edit, so that undo brings the old text back.
              entry->selectAll();
              entry->insert(*text);
              entry->setFocus(Qt::OtherFocusReason);
          })
{}

ProgramDrop *ProgramDrop::forSlot(QWidget *target, std::function<void(const ProgramChoice &)> take)
{
    return new ProgramDrop(
        target, [](const QString &path) { return programAt(path).has_value(); }, &programRefusal,
        [take = std::move(take)](const QString &path) {
            if (const std::optional<ProgramChoice> program = programAt(path))
                take(*program);
        });
}

std::optional<QString> ProgramDrop::textFor(const QString &path, Field field)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    // Comes before the test for an executable: a desktop entry may carry that permission too, and
    // its own path would then become the launch string.
    if (isDesktopEntry(info)) {
        const QString text = fromDesktopEntry(path, field).first;
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    // A path with a line break is refused for both fields, since file names may hold one but a
    // slot's text is one line.
    if (!info.isExecutable() || !isOneLine(path))
        return std::nullopt;
    if (field == Field::LaunchString)
        return joinCommandLine({info.absoluteFilePath()});
    // What the file is called, without the ending that only says what kind of file it is.
    const QString name = info.completeBaseName();
    // "setup.v2.run" gives "setup.v2"; ".run" has nothing before its ending, so the whole file
    // name is used.
    return name.isEmpty() ? info.fileName() : name;
}

QString ProgramDrop::refusalFor(const QString &path, Field field)
{
    // Empty for a file other than a desktop entry, even one that textFor turns down; eventFilter
    // then leaves the drop to the widget.
    return isDesktopEntry(QFileInfo(path)) ? fromDesktopEntry(path, field).second : QString();
}

std::optional<ProgramChoice> ProgramDrop::programAt(const QString &path)
{
    // A program that needs its own folder or a terminal is started from its entry, which the
    // launch string then names.
    const QFileInfo info(path);
    if (isDesktopEntry(info)) {
        const QString entryName = DesktopLaunch::nameFor(info.absoluteFilePath());
        const DesktopLaunch launch = DesktopLaunch::read(info.absoluteFilePath());
        // A terminal installed later serves as well.
        const bool startable = launch.refusal.isEmpty() || launch.lacksTerminal;
        // The entry itself is named only if it needs a terminal or a folder and both texts fit on
        // one line. Otherwise the code below tries its plain name and command.
        if (startable && (launch.terminal || !launch.workingFolder.isEmpty()) &&
            !launch.name.isEmpty() && isOneLine(entryName) && isOneLine(launch.name))
            return ProgramChoice{launch.name, entryName};
    }
    // Both texts or none: without a name the launch string is not even looked up.
    std::optional<QString> name = textFor(path, Field::Name);
    std::optional<QString> launch = name ? textFor(path, Field::LaunchString) : std::nullopt;
    if (!launch)
        return std::nullopt;
    return ProgramChoice{std::move(*name), std::move(*launch)};
}

QString ProgramDrop::programRefusal(const QString &path)
{
    const QString launch = refusalFor(path, Field::LaunchString);
    // The launch string's refusal comes first; the name's is shown only when the launch string has
    // none.
    return launch.isEmpty() ? refusalFor(path, Field::Name) : launch;
}

QString ProgramDrop::droppedFile(const QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    if (!data || !data->hasUrls() || data->urls().size() != 1 ||
        !data->urls().first().isLocalFile())
        return {};
    // The file is referred to, never taken: a source asked to move it would delete it.
    if (!(event->possibleActions() & (Qt::LinkAction | Qt::CopyAction)))
        return {};
    return data->urls().first().toLocalFile();
}

// Returning true keeps the event from the target; false lets the target handle it as if no filter
// were there, such as text dragged into an entry box.
bool ProgramDrop::eventFilter(QObject *watched, QEvent *event)
{
    const auto accept = [](QDropEvent *drop) {
        // Sets the action itself rather than taking the proposed one, which could be a move.
        // droppedFile has already made sure that a link or a copy is on offer.
        drop->setDropAction(drop->possibleActions() & Qt::LinkAction ? Qt::LinkAction
                                                                     : Qt::CopyAction);
        drop->accept();
    };
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        const QString path = droppedFile(drag);
        // A program that cannot be taken is still let in, so that its drop can say why.
        m_dragging = !path.isEmpty() && (m_accepts(path) || !m_refusal(path).isEmpty());
        if (!m_dragging)
            return false;
        accept(drag);
        return true;
    }
    // Relies on the answer from the drag enter, so that desktop entries are not read again at each
    // mouse movement.
    case QEvent::DragMove:
        if (!m_dragging)
            return false;
        accept(static_cast<QDragMoveEvent *>(event));
        return true;
    case QEvent::DragLeave:
        m_dragging = false;
        return false;
    case QEvent::Drop: {
        // No leave event follows a drop, so the flag is cleared here as well.
        m_dragging = false;
        auto *drop = static_cast<QDropEvent *>(event);
        const QString path = droppedFile(drop);
        if (path.isEmpty())
            return false;
        if (!m_accepts(path)) {
            const QString refusal = m_refusal(path);
            if (refusal.isEmpty())
                return false;
            // Nothing was taken: the source is told so, the target stays as it was.
            drop->setDropAction(Qt::IgnoreAction);
            drop->ignore();
            // Made at the first refusal and then reused; the QPointer turns null if it is deleted
            // meanwhile, and a new one is made.
            if (!m_feedback)
                m_feedback = new LaunchFeedback(m_target->window());
            m_feedback->showAt(m_target, refusal);
            return true;
        }
        accept(drop);
        m_take(path);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
