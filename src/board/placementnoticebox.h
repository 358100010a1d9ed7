#pragma once

#include "placementnotice.h"

#include <QMessageBox>
#include <QObject>

class QWidget;

/// Shows what the desktop lacks for bringing started programs up as asked, in a message box that
/// blocks nothing, and puts it right only when the user chooses to.
class PlacementNoticeBox : public QObject {
    Q_OBJECT

public:
    /// parent is the window the boxes belong to.
    explicit PlacementNoticeBox(QWidget *parent);

    /// Shows notice; the box closes by itself when its choice is made.
    void show(const PlacementNotice &notice);

private:
    void showOutcome(const QString &outcome);
    QMessageBox *newBox(const char *name, const QString &text,
                        QMessageBox::StandardButtons buttons);

    QWidget *m_window;
};
