#pragma once

#include "programdrop.h"

#include <QDialog>
#include <QString>

#include <optional>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

/// Shows the searchable list of the desktop's applications; nothing on Cancel.
std::optional<ProgramChoice> chooseInstalledProgram(QWidget *parent);

/// The dialog behind chooseInstalledProgram: the applications the desktop's menus list, by
/// name in the user's language with their icons, filtered as the search box is typed in.
class InstalledProgramsDialog : public QDialog {
    Q_OBJECT

public:
    explicit InstalledProgramsDialog(QWidget *parent = nullptr);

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

    QLineEdit *m_search;
    QListView *m_list;
    QStandardItemModel *m_programs;
    QSortFilterProxyModel *m_shown;
    std::optional<ProgramChoice> m_choice;
};
