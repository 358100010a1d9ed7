/*
 * Chooses the text, command and button label of a notice from what the shell reports about the
 * extension. States that enabling cannot mend are sorted out first, then an extension the shell
 * knows, then one found only on disk, then one not there at all. The label is set only at the end,
 * so the branches that return early offer no button.
 */
#include "extensionnotice.h"

#include <QObject>

namespace {

// The shell's states of an extension: one that runs, one that failed, and one made for other
// versions of the shell.
constexpr int ExtensionEnabled = 1;
constexpr int ExtensionError = 3;
constexpr int ExtensionOutOfDate = 4;

} // namespace

PlacementNotice extensionNotice(const QString &uuid, const QVariantMap &info, bool installedOnDisk)
{
    PlacementNotice notice;
    notice.command = QStringLiteral("gnome-extensions enable %1").arg(uuid);
    const QString need =
        QObject::tr("Programs started here open maximized on GNOME only with the launcher's "
                    "GNOME Shell extension \"Pellumo window placer\" (%1).")
            .arg(uuid);
    // A missing state reads as 0, which matches none of the constants and so falls under
    // "installed but not enabled".
    const int state = info.value(QStringLiteral("state")).toInt();
    if (!info.isEmpty() && (state == ExtensionError || state == ExtensionOutOfDate)) {
        // Enabling cannot help: the shell will not run this version of it.
        const QString error = info.value(QStringLiteral("error")).toString().trimmed();
        // The shell's own error is added only for a failed extension, after a colon and cut to 300
        // characters, so that a long one cannot swamp the notice.
        notice.text =
            need + u' ' +
            (state == ExtensionOutOfDate
                 ? QObject::tr("It is installed, but this version of GNOME Shell does not take "
                               "it (its state is OUT_OF_DATE): a newer version of the launcher "
                               "is needed.")
                 : QObject::tr("It is installed, but GNOME Shell could not run it (its state is "
                               "ERROR%1): a newer version of the launcher is needed.")
                       .arg(error.isEmpty() ? QString() : QStringLiteral(": ") + error.left(300)));
        // Without the command the notice does not suggest a step that would change nothing.
        notice.command.clear();
        return notice;
    }
    if (!info.isEmpty()) {
        // The shell knows it: enabling takes effect at once.
        notice.text = need + u' ' +
                      (state == ExtensionEnabled
                           ? QObject::tr("It is enabled but does not answer; enabling it again "
                                         "may help.")
                           : QObject::tr("It is installed but not enabled. Enable it now?"));
    } else if (installedOnDisk) {
        // The shell's answer is empty here, so the files on disk are the only sign of the
        // extension.
        notice.text = need + u' ' +
                      QObject::tr("It is installed, but on Wayland GNOME Shell sees a newly "
                                  "installed extension only after the next log-in. Enable it "
                                  "now, and it takes effect once you have logged out and in "
                                  "again.");
    } else {
        // The command stays in the notice, as it is the last of the steps the text names.
        notice.text = need + u' ' +
                      QObject::tr("It is not installed: install the launcher's package, log out "
                                  "and in again, then enable it.");
        return notice;
    }
    // Reached only where the shell knows the extension or its files are on disk, so there is
    // something to enable.
    notice.actionText = QObject::tr("Enable");
    return notice;
}
