#pragma once

#include "programdrop.h"

#include <QDialog>
#include <QString>

#include <optional>

class CatalogReader;
class IconLoader;
class InstalledProgramsModel;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class RankedPrograms;

/// Shows the searchable list of the desktop's applications; nothing on Cancel. The list is
/// catalog's, or without one read now.
std::optional<ProgramChoice> chooseInstalledProgram(QWidget *parent,
                                                    CatalogReader *catalog = nullptr);

/// The dialog behind chooseInstalledProgram: the applications the desktop's menus list, by
/// name in the user's language with their icons, filtered as the search box is typed in.
/// With a catalog it lists what that has read, once it has, and loads the icons of the rows in
/// view on a worker thread; without one it reads the folders and each icon shown itself.
class InstalledProgramsDialog : public QDialog {
    Q_OBJECT

public:
    explicit InstalledProgramsDialog(QWidget *parent = nullptr, CatalogReader *catalog = nullptr);
    ~InstalledProgramsDialog() override;

    /// The program chosen when the dialog was accepted.
    std::optional<ProgramChoice> choice() const { return m_choice; }

    QLineEdit *searchBox() const { return m_search; }
    QListView *list() const { return m_list; }

    void accept() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fill();
    void filter(const QString &text);

    CatalogReader *m_catalog;
    IconLoader *m_icons = nullptr;
    QLabel *m_reading;
    QLineEdit *m_search;
    QListView *m_list;
    InstalledProgramsModel *m_programs;
    RankedPrograms *m_shown;
    std::optional<ProgramChoice> m_choice;
};
