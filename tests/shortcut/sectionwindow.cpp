// The settings' shortcut part alone in a window, for a look at it under a window manager.
// Usage: pellumo_shortcutsection RECORD WAY [KEYS]: registers KEYS first when given.
#include "shortcutregistration.h"
#include "shortcutsection.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ShortcutRegistration registration(QString::fromLocal8Bit(argv[1]),
                                      QString::fromLocal8Bit(argv[2]),
                                      QStringLiteral("pellumo --toggle"));
    if (argc > 3)
        registration.set(QString::fromLocal8Bit(argv[3]));
    ShortcutSection section(registration);
    section.setWindowTitle(QStringLiteral("Shortcut"));
    section.setContentsMargins(12, 12, 12, 12);
    section.resize(480, section.sizeHint().height());
    section.show();
    return app.exec();
}
