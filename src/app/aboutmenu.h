#pragma once

#include <QMenu>

/// The About menu: how to use the window, and the product box with the support address.
class AboutMenu : public QMenu {
    Q_OBJECT

public:
    AboutMenu(const QString &supportEmail, QWidget *parent = nullptr);

    void showUsage();
    void showProduct();

private:
    void showBox(const QString &text);

    QString m_supportEmail;
};
