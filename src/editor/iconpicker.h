#pragma once

#include <QDialog>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

class IconLoader;
class IconNameModel;
class QLabel;
class QLineEdit;
class QListView;
class QSortFilterProxyModel;
struct IconSearch;

/// Picks a button's icon: an icon of the desktop's theme by its name, from a list filtered as
/// one types, or an image file. The theme's folders are read on a worker thread, and the list
/// fills as they are read; the icons in it are loaded on a worker too.
class IconPicker : public QDialog {
    Q_OBJECT

public:
    explicit IconPicker(const QString &current, QWidget *parent = nullptr);
    /// Stops the reading of the theme's folders at its next file, and waits only for that.
    ~IconPicker() override;

    /// The theme icon's name or the image file's path chosen.
    QString chosen() const { return m_chosen; }
    QLineEdit *filterBox() const { return m_filter; }
    QListView *list() const { return m_list; }
    /// Whether the theme's folders are still being read.
    bool isReading() const { return m_reading; }

    /// The most names listed.
    static constexpr int MaxNames = 20000;
    /// The most folder entries looked at in all; a theme has a few tens of thousands.
    static constexpr int MaxEntries = 400000;

    /// Finds the names of the icons of the theme search names, its fallback and hicolor, at
    /// most limit of them, and hands them to found in pieces, each sorted; stops early once
    /// cancelled is set. Reads folders: never on the GUI thread.
    static void findThemeIconNames(const IconSearch &search,
                                   const std::function<void(const QStringList &)> &found,
                                   const std::atomic_bool &cancelled, int limit = MaxNames);

    void accept() override;

signals:
    /// The theme's folders have all been read.
    void readingFinished();

private:
    void arrived(const QStringList &names);
    void finished();
    void chooseFile();

    QLineEdit *m_filter;
    QListView *m_list;
    QLabel *m_status;
    IconNameModel *m_names;
    QSortFilterProxyModel *m_shown;
    IconLoader *m_icons;
    QString m_chosen;
    bool m_reading = true;
    std::shared_ptr<std::atomic_bool> m_cancelled;
    QThreadPool m_worker;
};
