#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

/// The dialog that edits one launch button: its name and its launch string, with a line that
/// tells as they are typed what a click would start. It changes nothing itself; whoever opens it
/// reads the fields once it is accepted.
class ButtonEditor : public QDialog {
    Q_OBJECT

public:
    ButtonEditor(int slot, const QString &name, const QString &launchString,
                 QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    QString name() const;
    QString launchString() const;
    /// Fills both fields, as a dropped or chosen program does.
    void setProgram(const QString &name, const QString &launchString);

    /// What a click on a button holding launchString would start, or why nothing would, in
    /// words for the user.
    static QString describeStart(const QString &launchString);

private:
    void browse();
    void chooseInstalled();
    void updateStarts();

    int m_slot;
    QLineEdit *m_name;
    QLineEdit *m_launch;
    QLabel *m_starts;
    QPushButton *m_browse;
    QPushButton *m_installed;
};
