#include "trayhostwatch.h"

// The tray here belongs to the desktop itself and does not start anew under a running program.
TrayHostWatch::TrayHostWatch(QObject *parent)
    : QObject(parent)
{}
