// Closing a window whose icon loader is decoding a large drawing: how long the window's thread
// waits in the loader's destructor, against the decode itself measured in the same run. Prints,
// in nanoseconds, medians of RUNS closes:
//   CLOSE DECODE
// Usage: pellumo_iconclose_bench [RUNS]

#include "iconloader.h"
#include "programicons.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <cstdio>

namespace {

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// An SVG just under the largest icon file read, of small squares that each cost the renderer
// a little.
bool writeDrawing(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"48\" height=\"48\" "
                      "viewBox=\"0 0 1000 1000\">\n";
    const QByteArray end = "</svg>\n";
    for (int i = 0; text.size() < ProgramIcons::MaxFileSize - 128 - end.size(); ++i)
        text += "<rect x=\"" + QByteArray::number(i % 997) + "\" y=\"" +
                QByteArray::number(i % 991) + "\" width=\"3\" height=\"3\" fill=\"#" +
                QByteArray::number(0x100000 + i % 0xeffff, 16) + "\"/>\n";
    text += end;
    return file.write(text) == text.size();
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    QTemporaryDir dir;
    const QString drawing = dir.filePath(QStringLiteral("large.svg"));
    if (!dir.isValid() || !writeDrawing(drawing)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(drawing));
        return 1;
    }

    QList<qint64> closes;
    QList<qint64> decodes;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer clock;
        clock.start();
        if (ProgramIcons::readPicture(drawing, 48).isNull()) {
            std::fprintf(stderr, "the drawing was not read\n");
            return 1;
        }
        decodes.append(clock.nsecsElapsed());

        auto *loader = new IconLoader;
        loader->icon(drawing, 48);
        // Well into the decode.
        QThread::msleep(200);
        clock.restart();
        delete loader;
        closes.append(clock.nsecsElapsed());
        // The decode left behind ends before the next run measures one.
        QThreadPool::globalInstance()->waitForDone();
    }
    std::printf("%lld %lld\n", median(closes), median(decodes));
    return 0;
}
