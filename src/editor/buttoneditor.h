#pragma once

#include <QDialog>

struct ButtonEntry;
class QCheckBox;
class CatalogReader;
class IconLoader;
class QLabel;
class QLineEdit;
class QPushButton;

/// The dialog that edits one launch button: its name and its launch string, with a line that
/// tells as they are typed what a click would start, and where the program starts, whether in a
/// terminal, with which icon and whether maximized. A button that needs any of those is kept as
/// a desktop entry of its own, which OK writes as a new file when it changed; the lists it
/// changes not itself: whoever opens it reads launchString() once it is accepted.
class ButtonEditor : public QDialog {
    Q_OBJECT

public:
    ButtonEditor(int slot, const QString &name, const QString &launchString,
                 QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    QString name() const;
    /// The launch string the button holds after OK: the command itself, or the path of the
    /// button's own desktop entry.
    QString launchString() const;
    /// The button's own entry file that it held when opened, or empty.
    QString ownEntry() const { return m_entryPath; }
    /// Fills both fields, as a dropped or chosen program does.
    void setProgram(const QString &name, const QString &launchString);
    /// The installed programs offered; without it they are read when asked for.
    void setCatalog(CatalogReader *catalog) { m_catalog = catalog; }

    /// What a click on a button holding launchString would start, or why nothing would, in
    /// words for the user.
    static QString describeStart(const QString &launchString);

    void accept() override;
    /// Where Browse… opens when the launch string names no file by its path: the folder of
    /// the last program browsed to while the program runs, else the home folder.
    static QString programsFolder();

private:
    ButtonEntry entry() const;
    void browse();
    void browseFolder();
    void chooseIcon();
    void updateIcon();
    void chooseInstalled();
    void updateStarts();

    int m_slot;
    CatalogReader *m_catalog = nullptr;
    QLineEdit *m_name;
    QLineEdit *m_launch;
    QLabel *m_starts;
    QPushButton *m_browse;
    QPushButton *m_installed;
    QLineEdit *m_folder;
    QPushButton *m_browseFolder;
    QCheckBox *m_terminal;
    QLineEdit *m_icon;
    QPushButton *m_chooseIcon;
    QLabel *m_iconShown;
    IconLoader *m_iconLoader = nullptr;
    QCheckBox *m_maximized;
    QString m_entryPath;
    QString m_result;
    QPushButton *m_ok;
};
