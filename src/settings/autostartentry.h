#pragma once

#include <QString>

/// The XDG autostart entry that starts the launcher in the background with the session. Only an
/// entry that carries this program's mark is ever replaced or removed: one of the same name that
/// the user or another program wrote is left as it is.
class AutostartEntry {
public:
    enum class State {
        /// No entry of that name.
        Absent,
        /// The entry this program wrote.
        Ours,
        /// An entry of that name that this program did not write.
        Foreign,
    };

    /// The entry fileName in folder runs command; folder must not be a link that leads out of
    /// home.
    AutostartEntry(QString folder, QString fileName, QString command, QString home);

    State state() const;
    /// Writes the entry, atomically; false with problem() when the folder is unfit or the
    /// writing failed. Whether the folder had to be made is told by madeFolder().
    bool write();
    /// Removes the entry when it is ours; false with problem() when it could not be.
    bool remove();
    /// Why the folder is unfit for the entry now; empty when it is fit, or only missing.
    QString folderProblem() const;
    QString problem() const { return m_problem; }
    bool madeFolder() const { return m_madeFolder; }
    QString path() const;
    QString folder() const { return m_folder; }

    /// $XDG_CONFIG_HOME/autostart, or ~/.config/autostart without it.
    static QString folderFromEnvironment();
    /// The command line that starts front in the background: by its name where the front found
    /// on PATH (onPath, empty when none is) is the same program, otherwise by its whole path,
    /// quoted as desktop entries quote.
    static QString commandFor(const QString &front, const QString &onPath);
    /// The line that marks an entry as this program's.
    static constexpr char Mark[] = "X-Pellumo-Autostart=true";

private:
    QString m_folder;
    QString m_fileName;
    QString m_command;
    QString m_home;
    QString m_problem;
    bool m_madeFolder = false;
};
