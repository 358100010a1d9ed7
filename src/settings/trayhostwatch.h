#pragma once

#include <QObject>

/// Tells when a panel's tray host starts anew (a panel restarted), so that an icon shown
/// before is offered to it again.
class TrayHostWatch : public QObject {
    Q_OBJECT

public:
    explicit TrayHostWatch(QObject *parent = nullptr);

signals:
    void hostStarted();
};
