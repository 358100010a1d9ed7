#pragma once

#include <QDialog>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

/// Picks a button's icon: an icon of the desktop's theme by its name, from a list filtered as
/// one types, or an image file.
class IconPicker : public QDialog {
    Q_OBJECT

public:
    explicit IconPicker(const QString &current, QWidget *parent = nullptr);

    /// The theme icon's name or the image file's path chosen.
    QString chosen() const { return m_chosen; }
    QLineEdit *filterBox() const { return m_filter; }
    QListView *list() const { return m_list; }

    /// The names of the icons of the current theme and those it falls back on, sorted; at most
    /// limit of them.
    static QStringList themeIconNames(int limit = 20000);

    void accept() override;

private:
    void chooseFile();

    QLineEdit *m_filter;
    QListView *m_list;
    QStandardItemModel *m_names;
    QSortFilterProxyModel *m_shown;
    QString m_chosen;
};
