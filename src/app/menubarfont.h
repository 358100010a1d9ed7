#pragma once

#include <QObject>

class QMenuBar;
class QWidget;

/// Keeps a menu bar's titles at the size of the controls' texts, which follow the client's
/// width against the width it was designed at.
class MenuBarFont : public QObject {
    Q_OBJECT

public:
    MenuBarFont(QMenuBar *bar, QWidget *client, int designWidth, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMenuBar *m_bar;
    QWidget *m_client;
    int m_designWidth;
};
