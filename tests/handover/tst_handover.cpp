/*
 * Checks the pieces that the front and the window must agree on, without starting either program.
 * Command lines go through Arguments::parse and are compared by action, value and message.
 * Requests are encoded to bytes and decoded again, and answers are read back in the light of the
 * request they belong to. The digest and the socket name that the front computes without Qt are
 * held against what Qt and SingleInstance give for the same input. The tests share no state and
 * can run in any order.
 */
#include "arguments.h"
#include "localchannel.h"
#include "protocol.h"
#include "sha256.h"
#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Action = Arguments::Invocation::Action;

class TestHandover : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void requestsRoundTrip_data();
    void requestsRoundTrip();
    void olderAndNewerStarts();
    void unansweredMarkOfThisProcessOnly();
    void repliesOfEveryKind();
    void escapes_data();
    void escapes();
    void qtOptionsFound_data();
    void qtOptionsFound();
    void digestAsQtComputesIt();
    void socketNameAsTheWindowComputesIt();
};

// Each row gives a command line without the program's name, the action it should yield, the value
// handed on and the exact message. Rows with the action Wrong expect an empty value, the others an
// empty message.
void TestHandover::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("problem");

    QTest::newRow("none") << QStringList() << int(Action::Open) << ""
                          << "";
    QTest::newRow("toggle") << QStringList{"--toggle"} << int(Action::Toggle) << ""
                            << "";
    QTest::newRow("start by number") << QStringList{"--start", "88"} << int(Action::Start) << "88"
                                     << "";
    QTest::newRow("start by name")
        << QStringList{"--start", "Web Browser"} << int(Action::Start) << "Web Browser"
        << "";
    QTest::newRow("start joined") << QStringList{"--start=7"} << int(Action::Start) << "7"
                                  << "";
    QTest::newRow("page") << QStringList{"--page", "2"} << int(Action::Page) << "2"
                          << "";
    QTest::newRow("list") << QStringList{"--list"} << int(Action::List) << ""
                          << "";
    // The command line is read from left to right, and the first mistake counts: a later --help
    // does not hide it.
    QTest::newRow("unknown option before help")
        << QStringList{"--bogus-free", "--help"} << int(Action::Wrong) << ""
        << "unknown option '--bogus-free'";
    // Help is no second command beside --start. It wins over the one already read and drops its
    // value.
    QTest::newRow("help after start")
        << QStringList{"--start", "3", "--help"} << int(Action::Help) << ""
        << "";
    QTest::newRow("version") << QStringList{"--version"} << int(Action::Version) << ""
                             << "";
    // The parser has to know which of Qt's options take a value. If it did not skip "offscreen"
    // and "x" with their options, they would be reported as unexpected arguments.
    QTest::newRow("Qt's options pass")
        << QStringList{"-platform", "offscreen", "-style=fusion", "--reverse",
                       "-session",  "x",         "--toggle"}
        << int(Action::Toggle) << ""
        << "";
    // Two dashes: ours. Qt's X11 colour option keeps its one-dash spelling and its value.
    QTest::newRow("background") << QStringList{"--background"} << int(Action::Background) << ""
                                << "";
    QTest::newRow("Qt's one-dash background colour")
        << QStringList{"-background", "red", "--toggle"} << int(Action::Toggle) << ""
        << "";
    // The two spellings must not mix: with two dashes and a joined value this is neither our
    // command nor Qt's colour.
    QTest::newRow("background takes no value")
        << QStringList{"--background=red"} << int(Action::Wrong) << ""
        << "option '--background' takes no value";
    QTest::newRow("settings") << QStringList{"--settings"} << int(Action::Settings) << ""
                              << "";
    // The message names both options in the order given.
    QTest::newRow("background and toggle")
        << QStringList{"--background", "--toggle"} << int(Action::Wrong) << ""
        << "options '--background' and '--toggle' cannot be given together";
    QTest::newRow("Qt's option without its value")
        << QStringList{"-platform"} << int(Action::Wrong) << ""
        << "option '-platform' needs a value";
    QTest::newRow("unknown option") << QStringList{"--launch", "7"} << int(Action::Wrong) << ""
                                    << "unknown option '--launch'";
    QTest::newRow("unknown short option") << QStringList{"-x"} << int(Action::Wrong) << ""
                                          << "unknown option '-x'";
    QTest::newRow("stray argument") << QStringList{"7"} << int(Action::Wrong) << ""
                                    << "unexpected argument '7'";
    QTest::newRow("missing value") << QStringList{"--start"} << int(Action::Wrong) << ""
                                   << "option '--start' needs a value";
    // An empty value is not a missing one, so it gets a message of its own.
    QTest::newRow("empty name") << QStringList{"--start", ""} << int(Action::Wrong) << ""
                                << "option '--start' needs a button number or name";
    QTest::newRow("button 0") << QStringList{"--start", "0"} << int(Action::Wrong) << ""
                              << "button 0 is out of range: the buttons are 1 to 32767";
    // A page holds 88 buttons, so 89 is the first of page 2. The highest button, 32767, gives the
    // last page: 372 pages hold 32736 buttons, so it lies on page 373, the limit the page rows
    // below expect.
    QTest::newRow("button 89, on page 2")
        << QStringList{"--start", "89"} << int(Action::Start) << "89"
        << "";
    QTest::newRow("the last button")
        << QStringList{"--start", "32767"} << int(Action::Start) << "32767"
        << "";
    QTest::newRow("button 32768") << QStringList{"--start", "32768"} << int(Action::Wrong) << ""
                                  << "button 32768 is out of range: the buttons are 1 to 32767";
    // A number is a number however many zeros it starts with; it is handed on without them.
    QTest::newRow("button with leading zeros")
        << QStringList{"--start", "0000001"} << int(Action::Start) << "1"
        << "";
    // The text has 9002 characters, far over the 3072 bytes allowed to a name, yet it is accepted:
    // whether it is a number is settled first, and the zeros are dropped.
    QTest::newRow("button 89 with 9000 leading zeros")
        << QStringList{"--start", QString(9000, u'0') + "89"} << int(Action::Start) << "89"
        << "";
    // Nothing but zeros is button 0, not a name. The message repeats the number as it was typed.
    QTest::newRow("button of zeros") << QStringList{"--start", "0000"} << int(Action::Wrong) << ""
                                     << "button 0000 is out of range: the buttons are 1 to 32767";
    // What the window reads of a request has an end: a name that cannot reach it is refused
    // before anything is sent.
    QTest::newRow("the longest name") << QStringList{"--start", QString(3072, u'\t')}
                                      << int(Action::Start) << QString(3072, u'\t') << "";
    // The same limit as in the row above, now exceeded. Checking it here lets the front give the
    // reason without a window.
    QTest::newRow("a name of 9000 bytes")
        << QStringList{"--start", QString(9000, u'n')} << int(Action::Wrong) << ""
        << "the button name is too long: at most 3072 bytes";
    // Twenty digits do not fit in 64 bits, whose highest value is 18446744073709551615. The number
    // must be refused as out of range and not wrap round to a valid button.
    QTest::newRow("huge button") << QStringList{"--start", "99999999999999999999"}
                                 << int(Action::Wrong) << ""
                                 << "button 99999999999999999999 is out of range: the buttons "
                                    "are 1 to 32767";
    // Pages have no names, so what is not a number is an error here, while --start would take it
    // as a button's name.
    QTest::newRow("page no number") << QStringList{"--page", "two"} << int(Action::Wrong) << ""
                                    << "page 'two' is no page number";
    // A minus sign is no digit, so this is refused as no number at all and not as a number out of
    // range.
    QTest::newRow("page negative") << QStringList{"--page=-1"} << int(Action::Wrong) << ""
                                   << "page '-1' is no page number";
    QTest::newRow("page 0") << QStringList{"--page", "0"} << int(Action::Wrong) << ""
                            << "page 0 is out of range: the pages are 1 to 373 at most";
    QTest::newRow("the last page") << QStringList{"--page", "373"} << int(Action::Page) << "373"
                                   << "";
    QTest::newRow("page with leading zeros")
        << QStringList{"--page=0002"} << int(Action::Page) << "2"
        << "";
    QTest::newRow("page 374") << QStringList{"--page", "374"} << int(Action::Wrong) << ""
                              << "page 374 is out of range: the pages are 1 to 373 at most";
    QTest::newRow("two commands") << QStringList{"--toggle", "--list"} << int(Action::Wrong) << ""
                                  << "options '--toggle' and '--list' cannot be given together";
    // The front's mark to the window program is no option anyone may give.
    QTest::newRow("the front's mark")
        << QStringList{"--pellumo-unanswered=1"} << int(Action::Wrong) << ""
        << "unknown option '--pellumo-unanswered=1'";
    QTest::newRow("value where none is taken")
        << QStringList{"--toggle=yes"} << int(Action::Wrong) << ""
        << "option '--toggle' takes no value";
    // The keys are read by the window program, which has Qt to read them.
    QTest::newRow("shortcut") << QStringList{"--shortcut", "Ctrl+Alt+Space"}
                              << int(Action::Shortcut) << "Ctrl+Alt+Space"
                              << "";
    QTest::newRow("shortcut joined")
        << QStringList{"--shortcut=none"} << int(Action::Shortcut) << "none"
        << "";
    QTest::newRow("shortcut without keys") << QStringList{"--shortcut"} << int(Action::Wrong) << ""
                                           << "option '--shortcut' needs a value";
    // Joined with nothing after the equals sign, the value is there but empty, so the message says
    // which values would do. To have no shortcut the word none is given.
    QTest::newRow("shortcut of nothing")
        << QStringList{"--shortcut="} << int(Action::Wrong) << ""
        << "option '--shortcut' needs keys, such as Ctrl+Alt+Space, or none";
    // F12 is taken as the value of --shortcut, so --toggle is seen as a second command and not as
    // a stray word.
    QTest::newRow("shortcut and toggle")
        << QStringList{"--shortcut", "F12", "--toggle"} << int(Action::Wrong) << ""
        << "options '--shortcut' and '--toggle' cannot be given together";
}

// Runs one row through the parser. The list becomes UTF-8 strings, the form the front works with,
// so the length limits count bytes.
void TestHandover::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(QString, value);
    QFETCH(QString, problem);

    std::vector<std::string> given;
    for (const QString &argument : arguments)
        given.push_back(argument.toStdString());
    const Arguments::Invocation invocation = Arguments::parse(given);
    // The message is compared first, so an unexpected refusal shows its reason and not just two
    // action numbers.
    QCOMPARE(QString::fromStdString(invocation.problem), problem);
    QCOMPARE(int(invocation.action), action);
    QCOMPARE(QString::fromStdString(invocation.value), value);
}

void TestHandover::requestsRoundTrip_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("argument");

    QTest::newRow("activate") << int(Handover::Command::Activate) << "";
    QTest::newRow("toggle") << int(Handover::Command::Toggle) << "";
    // A button number travels as text in the same field as a name. The window tells them apart,
    // not the request.
    QTest::newRow("start by number") << int(Handover::Command::Start) << "12";
    // A name holding what would end the request's lines arrives whole.
    QTest::newRow("start by awkward name")
        << int(Handover::Command::Start) << "a\nb\\n\tc=d\n\nXDG_ACTIVATION_TOKEN=x";
    QTest::newRow("page") << int(Handover::Command::Page) << "3";
    QTest::newRow("background") << int(Handover::Command::Background) << "";
    QTest::newRow("settings") << int(Handover::Command::Settings) << "";
    // Every byte of the longest name escaped, with the longest tokens: still within the bound.
    QTest::newRow("the longest name, all tabs")
        << int(Handover::Command::Start) << QString(Handover::MaxArgument, u'\t');
}

// Encodes a request, cuts it short, decodes it and compares every field. Both tokens have their
// greatest length in each row, so the size check holds for the worst case of each command.
void TestHandover::requestsRoundTrip()
{
    QFETCH(int, command);
    QFETCH(QString, argument);

    Handover::Request request;
    request.command = Handover::Command(command);
    request.argument = argument.toStdString();
    request.activationToken = std::string(Handover::MaxTokenSize, 't');
    request.startupId = std::string(Handover::MaxTokenSize, 's');
    const std::string bytes = Handover::encode(request);
    // The bound is what the window reads of a request. Escaping turns a tab into two bytes, so a
    // name of tabs doubles in size: if MaxArgument or MaxTokenSize grows, the row with the longest
    // name shows whether MaxRequest has to grow too.
    QVERIFY(bytes.size() <= Handover::MaxRequest);
    // Arriving in pieces, it is incomplete until its end.
    QCOMPARE(Handover::decode(bytes.substr(0, bytes.size() - 1)).kind,
             Handover::Received::Incomplete);
    // With its last byte the request is complete. The byte cut off above belongs to the blank line
    // that ends it, which is how the reader knows that nothing more will come.
    const Handover::Received received = Handover::decode(bytes);
    QCOMPARE(received.kind, Handover::Received::Understood);
    QCOMPARE(int(received.request.command), command);
    QCOMPARE(QString::fromStdString(received.request.argument), argument);
    QCOMPARE(received.request.activationToken, request.activationToken);
    QCOMPARE(received.request.startupId, request.startupId);
    // A plain start is said as every window since the first understands it.
    if (request.command == Handover::Command::Activate)
        QVERIFY(bytes.starts_with("activate\n"));
}

// The mark carries a process number and counts only as the first argument after the program's
// name, and only for the process with that number.
void TestHandover::unansweredMarkOfThisProcessOnly()
{
    const std::string mark = Arguments::unansweredMark(4242);
    const std::string other = Arguments::unansweredMark(4243);
    // Laid out as main receives it: the count passed below is 4, without the closing null pointer.
    const char *marked[] = {"pellumo", mark.c_str(), "--start", "3", nullptr};
    QVERIFY(Arguments::markedUnanswered(4, marked, 4242));
    // Another process's mark, as when a user copies a command line, or a mark out of place.
    QVERIFY(!Arguments::markedUnanswered(4, marked, 4243));
    // A good mark for the right process, but in second place, where it has no effect.
    const char *late[] = {"pellumo", "--toggle", mark.c_str(), nullptr};
    QVERIFY(!Arguments::markedUnanswered(3, late, 4242));
    // With the program's name alone there is no first argument, and the null pointer after it must
    // not be read as text.
    const char *alone[] = {"pellumo", nullptr};
    QVERIFY(!Arguments::markedUnanswered(1, alone, 4242));
    // Guards the checks above: if both numbers gave the same mark, a refusal would prove nothing
    // about the number.
    QVERIFY(mark != other);
}

// Covers what two versions may say to each other. The first line of a request tells its kind,
// named lines follow, and a blank line ends it.
void TestHandover::olderAndNewerStarts()
{
    // A start of a later version with a command this window does not know is told so.
    const Handover::Received newer =
        Handover::decode("pellumo 3\ncommand=teleport\nargument=x\n\n");
    // The request is well formed and only its command is strange. That has to stay apart from
    // Garbage, so that the start can be told the reason.
    QCOMPARE(newer.kind, Handover::Received::UnknownCommand);
    // One of a later version with a known command is served.
    const Handover::Received known = Handover::decode("pellumo 3\ncommand=toggle\n\n");
    // The number behind "pellumo" alone is no ground for refusal: what counts is whether the
    // command is known.
    QCOMPARE(known.kind, Handover::Received::Understood);
    QCOMPARE(known.request.command, Handover::Command::Toggle);
    // A plain request cannot be turned into a command by a line in it.
    const Handover::Received plain = Handover::decode("activate\ncommand=start\n\n");
    // The first line has already settled the kind, so the command line below it is ignored and
    // nothing is started.
    QCOMPARE(plain.request.command, Handover::Command::Activate);
    // The first line belongs to no known kind of request, though the blank line at the end is
    // there.
    QCOMPARE(Handover::decode("hello\n\n").kind, Handover::Received::Garbage);
    // As long as a request may be, but it does not begin like one, so it is neither Incomplete nor
    // TooLong.
    QCOMPARE(Handover::decode(std::string(Handover::MaxRequest, 'x')).kind,
             Handover::Received::Garbage);
    // A start of the program whose request is longer than the window reads is told so, not
    // taken for another program, nor for another version.
    const std::string overlong = "pellumo 2\ncommand=start\nargument=" + std::string(9000, 'n');
    // This one does begin as a request and has no end within the bound. Waiting for more would be
    // useless, so it must not count as Incomplete.
    QCOMPARE(Handover::decode(overlong).kind, Handover::Received::TooLong);
    const Handover::Reply refused =
        Handover::decodeReply(Handover::failureAnswer(Handover::TooLongReason), {});
    // The reason takes the whole way, made into an answer as the window does it and read back as
    // the front does it.
    QCOMPARE(refused.kind, Handover::Reply::Failed);
    QCOMPARE(refused.reason, std::string("the request is too long"));
}

// The request is passed along with each answer because the same bytes can mean different things:
// silence after a command points to an older window, silence after a plain start to one that does
// not answer.
void TestHandover::repliesOfEveryKind()
{
    // Left as it is made, a request is a plain start.
    Handover::Request plain;
    Handover::Request start;
    start.command = Handover::Command::Start;
    QCOMPARE(Handover::decodeReply("ok\n", start).kind, Handover::Reply::Done);
    // The reason contains a line break, which must not be taken for the end of the answer: the
    // text has to come back whole, with its quotes.
    const Handover::Reply failed =
        Handover::decodeReply(Handover::failureAnswer("Cannot start \"x\":\nno such file"), start);
    QCOMPARE(failed.kind, Handover::Reply::Failed);
    QCOMPARE(failed.reason, std::string("Cannot start \"x\":\nno such file"));
    // The window's own word for a command it does not know. Hanging up, as below, leads to the
    // same result.
    QCOMPARE(Handover::decodeReply("unknown\n", start).kind, Handover::Reply::NotUnderstood);
    // A window from before commands hangs up on one; on a plain request that is no answer.
    QCOMPARE(Handover::decodeReply("", start).kind, Handover::Reply::NotUnderstood);
    // Every version understands a plain start, so here silence cannot be put down to the version.
    QCOMPARE(Handover::decodeReply("", plain).kind, Handover::Reply::Unanswered);
    // The answer has to match as a whole line: "okay" begins with "ok" but is no success.
    QCOMPARE(Handover::decodeReply("okay\n", plain).kind, Handover::Reply::Unanswered);
}

// Each row is used in both directions, so the written form must lead back to exactly the same
// text.
void TestHandover::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("written");

    QTest::newRow("plain") << "firefox --new-window"
                           << "firefox --new-window";
    QTest::newRow("tab") << "a\tb"
                         << "a\\tb";
    // Both kinds of line break have their own letter, so a carriage return is not lost or turned
    // into a line feed.
    QTest::newRow("line breaks") << "a\nb\r\nc"
                                 << "a\\nb\\r\\nc";
    // The backslash itself has to be doubled. The 6 characters C:\x\n become the 8 of C:\\x\\n. If
    // it were left single, the last two would be read back as a line break.
    QTest::newRow("backslash") << "C:\\x\\n"
                               << "C:\\\\x\\\\n";
}

void TestHandover::escapes()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QCOMPARE(QString::fromStdString(Handover::escaped(text.toStdString())), written);
    QCOMPARE(QString::fromStdString(Handover::unescaped(written.toStdString())), text);
}

// Looks up options meant for Qt without Qt. An option that is absent, or has no value, gives an
// empty text.
void TestHandover::qtOptionsFound_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("display");

    QTest::newRow("none") << QStringList{"--start", "1"} << ""
                          << "";
    // One dash or two make no difference, and the value may be the next argument.
    QTest::newRow("apart") << QStringList{"-platform", "offscreen", "--display", ":3"}
                           << "offscreen"
                           << ":3";
    // Both spellings name the same option, so xcb is replaced by minimal, the later one.
    QTest::newRow("joined, the last one counts")
        << QStringList{"--platform=xcb", "-platform=minimal"} << "minimal"
        << "";
    // The option is the last argument, so there is no next one to read. The search must stop at
    // the end of the list.
    QTest::newRow("without its value") << QStringList{"--toggle", "-platform"} << ""
                                       << "";
}

void TestHandover::qtOptionsFound()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, display);
    std::vector<std::string> given;
    for (const QString &argument : arguments)
        given.push_back(argument.toStdString());
    // The name is asked for without dashes. Both options are looked up in the same list, which
    // shows that one does not disturb the other.
    QCOMPARE(QString::fromStdString(Arguments::qtOption(given, "platform")), platform);
    QCOMPARE(QString::fromStdString(Arguments::qtOption(given, "display")), display);
}

void TestHandover::digestAsQtComputesIt()
{
    // The socket's name comes from this digest in every version: a start after an upgrade must
    // find the window that an older one opened.
    for (const QByteArray &bytes :
         {QByteArray(), QByteArray("abc"), QByteArray(55, 'a'), QByteArray(56, 'b'),
          QByteArray(64, 'c'), QByteArray(1000, 'd'), QByteArray("/home/ü/.local/share/pellumo")}) {
        // The lengths lie around the edges of SHA-256's 64-byte blocks. Padding adds at least 9
        // bytes, so 55 just fills one block, 56 needs a second, and 64 leaves the padding a block
        // of its own. 1000 bytes take 16 blocks. The path with ü has bytes above 127, which go
        // wrong if a signed char is widened carelessly.
        QCOMPARE(QByteArray::fromStdString(Handover::sha256Hex(bytes.toStdString())),
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }
}

// Two implementations are compared, one on standard strings and one on Qt's. For each folder they
// must give the same name: whether two spellings of a folder share a name is not what is checked
// here.
void TestHandover::socketNameAsTheWindowComputesIt()
{
    // The front finds the window at the name the window listens at, however the list folder is
    // written: through a link, with "..", not made yet.
    if (!LocalChannel::available())
        QSKIP("there is no socket to find without local sockets");
    QTemporaryDir dir;
    // Only real/share is made. The list folder itself does not exist yet, as on a first start, so
    // neither side may depend on resolving the whole path.
    QVERIFY(QDir().mkpath(dir.filePath("real/share")));
    // A second way to the same folder, so that a side which follows links and one which does not
    // would give different names.
    QVERIFY(QFile::link(dir.filePath("real"), dir.filePath("link")));
    for (const QString &folder :
         {dir.filePath("real/share/pellumo"), dir.filePath("link/share/pellumo"),
          dir.filePath("link/x/../share//pellumo/"), dir.filePath("missing/a/b")}) {
        // Both get the same folder for the socket, so a difference can come only from the way the
        // list folder is read.
        QCOMPARE(QString::fromStdString(
                     Handover::serverName(folder.toStdString(), dir.path().toStdString())),
                 SingleInstance::serverName(folder, dir.path()));
    }
    // The first two ".." take away b and a, the third has nothing left to take and stays in front.
    // The single dot and the slash at the end go.
    QCOMPARE(LocalChannel::cleanPath("a/./b/../../../c/"), std::string("../c"));
    // Repeated slashes count as one, also at the start, and ".." takes away b. An absolute path
    // stays absolute.
    QCOMPARE(LocalChannel::cleanPath("//a//b/.."), std::string("/a"));
}

QTEST_GUILESS_MAIN(TestHandover)
#include "tst_handover.moc"
