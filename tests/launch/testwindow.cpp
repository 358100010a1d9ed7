// A small window program that accepts input, for the tests that start programs under X11.
// Usage: pellumo_testwindow TITLE
#include <QApplication>
#include <QLineEdit>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QLineEdit window;
    window.setWindowTitle(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("test"));
    window.resize(320, 120);
    window.show();
    return app.exec();
}
