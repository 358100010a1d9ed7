// A small window program for the tests that start programs on Wayland: writes down the
// activation token it was given, its window state, whether it is active, its size and the
// screen's free area, to REPORT, again whenever they change. With "activate" it asks to be
// activated once shown, as many programs do. Usage: pellumo_reportwindow REPORT [activate]
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

int main(int argc, char *argv[])
{
    // Read before the toolkit takes it.
    const QByteArray token = qgetenv("XDG_ACTIVATION_TOKEN");
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString report = QString::fromLocal8Bit(argv[1]);
    const bool activate = argc > 2 && qstrcmp(argv[2], "activate") == 0;

    QLineEdit window;
    window.setWindowTitle(QStringLiteral("report window"));
    window.resize(320, 200);
    window.show();
    if (activate)
        QTimer::singleShot(200, &window, [&window] { window.activateWindow(); });

    QByteArray written;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const QSize screenSize =
            window.screen() ? window.screen()->availableGeometry().size() : QSize();
        const QByteArray text = "pid=" + QByteArray::number(QCoreApplication::applicationPid()) +
                                "\ntoken=" + (token.isEmpty() ? "(none)" : token) +
                                "\nmaximized=" + (window.isMaximized() ? "1" : "0") +
                                "\nactive=" + (window.isActiveWindow() ? "1" : "0") +
                                "\nwidth=" + QByteArray::number(window.width()) +
                                "\nheight=" + QByteArray::number(window.height()) +
                                "\nscreenwidth=" + QByteArray::number(screenSize.width()) +
                                "\nscreenheight=" + QByteArray::number(screenSize.height()) + '\n';
        if (text == written)
            return;
        QFile file(report + QStringLiteral(".part"));
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return;
        file.close();
        // Renamed into place whole, so that the test never reads half a file.
        QFile::remove(report);
        if (file.rename(report))
            written = text;
    });
    timer.start(50);
    return app.exec();
}
