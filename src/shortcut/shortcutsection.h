#pragma once

#include "shortcutregistration.h"

#include <QWidget>

class QKeySequenceEdit;
class QLabel;
class QLineEdit;
class QPushButton;

/// The settings' part for the key that shows and hides the window: the key, Set and Remove,
/// and how the desktop got it, or the line for the user to add to its configuration.
class ShortcutSection : public QWidget {
    Q_OBJECT

public:
    explicit ShortcutSection(ShortcutRegistration registration, QWidget *parent = nullptr);

private:
    void set();
    void remove();
    void tell(const ShortcutRegistration::Outcome &outcome);

    ShortcutRegistration m_registration;
    QKeySequenceEdit *m_keys;
    QPushButton *m_remove;
    QLabel *m_status;
    QLineEdit *m_line;
    QPushButton *m_copy;
};
