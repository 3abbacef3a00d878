// The server list: what the posting window's start-up makes of SERVIDORES.cfg in the
// installation folder, seen on the items and the selection of the server combo box.
#include "installation.h"

#include "platform/files.h"
#include "platform/text.h"
#include "support/ctypelocale.h"
#include "support/testmain.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QTest>

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using Entries = QList<QByteArray>;

namespace {

// The server entries as bytes, as the rest of the system reads them back.
Entries itemsOf(const QComboBox* combo)
{
    Entries items;
    for (int i = 0; i < combo->count(); ++i)
        items.append(QByteArray::fromStdString(platform::toAnsi(combo->itemText(i))));
    return items;
}

// Whether another program may now lock the file exclusively: nothing holds it.
bool nothingHolds(const QString& fileName)
{
    const int fd = ::open(QFile::encodeName(fileName).constData(), O_RDONLY | O_CLOEXEC);
    const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return free;
}

// The read calls that the process has made so far, or -1 where the system does not count them.
qint64 readCalls()
{
    std::ifstream io("/proc/self/io");
    std::string word;
    while (io >> word) {
        if (word == "syscr:") {
            qint64 calls = -1;
            io >> calls;
            return calls;
        }
    }
    return -1;
}

} // namespace

class TestServerList : public QObject {
    Q_OBJECT

private slots:
    void entriesFollowTheLines_data();
    void entriesFollowTheLines();
    void fileThatCannotBeOpenedGivesNoEntries_data();
    void fileThatCannotBeOpenedGivesNoEntries();
    void installationFolderLeadsToTheFile_data();
    void installationFolderLeadsToTheFile();
    void longLineIsReadInBlocks();
    void dropDownShowsEveryEntryWhole_data();
    void dropDownShowsEveryEntryWhole();

private:
    // Starts the window the way the program does; checks that no box opened on the way.
    void start(QPointer<Tfparvelo>& window);
    // The same, on an installation whose server list holds the given bytes; checks that the
    // window holds the file no more once it has started.
    void startWithServerList(const QByteArray& file, QPointer<Tfparvelo>& window);
};

void TestServerList::start(QPointer<Tfparvelo>& window)
{
    QList<SeenBox> boxes;
    window = startWindow(boxes);
    QCOMPARE(boxes.size(), 0);
}

void TestServerList::startWithServerList(const QByteArray& file, QPointer<Tfparvelo>& window)
{
    Installation installation;
    installation.setDirectory(installation.folder());
    Installation::write(installation.serverList(), file);
    start(window);
    QVERIFY2(nothingHolds(installation.serverList()), "the server list is still held");
}

void TestServerList::entriesFollowTheLines_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<Entries>("entries");

    const QByteArray line255(255, 'a');
    const QByteArray line1000 = QByteArray(400, 'b') + "localhost:" + QByteArray(590, 'c');
    QTest::newRow("CR LF") << QByteArray("uno\r\ndos\r\n") << Entries{"uno", "dos"};
    QTest::newRow("LF") << QByteArray("uno\ndos\n") << Entries{"uno", "dos"};
    QTest::newRow("last line without line end") << QByteArray("uno\r\ndos") << Entries{"uno"};
    QTest::newRow("lone CR takes the next byte") << QByteArray("uno\rdos\n") << Entries{"uno", "os"};
    QTest::newRow("CR CR") << QByteArray("uno\r\rdos\r\n") << Entries{"uno", "dos"};
    QTest::newRow("CR CR LF") << QByteArray("uno\r\r\ndos\r\n") << Entries{"uno", "", "dos"};
    QTest::newRow("CR as the last byte") << QByteArray("uno\r") << Entries{"uno"};
    QTest::newRow("LF CR") << QByteArray("uno\n\r") << Entries{"uno", ""};
    QTest::newRow("leading CR LF") << QByteArray("\r\nuno\r\n") << Entries{"", "uno"};
    QTest::newRow("leading LF") << QByteArray("\nuno\n") << Entries{"", "uno"};
    QTest::newRow("single LF") << QByteArray("\n") << Entries{""};
    QTest::newRow("NUL inside a line") << QByteArray("uno\0dos\r\ntres\r\n", 14) << Entries{"uno", "tres"};
    QTest::newRow("blanks kept") << QByteArray("  uno \t\r\n") << Entries{"  uno \t"};
    QTest::newRow("duplicates kept") << QByteArray("uno\r\nUNO\r\nuno\r\n") << Entries{"uno", "UNO", "uno"};
    QTest::newRow("255-byte line") << line255 + "\r\n" << Entries{line255};
    QTest::newRow("line over 255 bytes kept whole")
        << line1000 + "\r\n" + line255 + "\r\ndos\r\n" << Entries{line1000, line255, "dos"};
    QTest::newRow("UTF-8 byte-order mark kept")
        << QByteArray("\xEF\xBB\xBFlocalhost:/srv\r\n") << Entries{"\xEF\xBB\xBFlocalhost:/srv"};
    QTest::newRow("Windows-1252 bytes")
        << QByteArray("servidor-a\xF1o\r\n\x80\x81\x8D\x9F\xFF\r\n")
        << Entries{"servidor-a\xF1o", "\x80\x81\x8D\x9F\xFF"};
    QTest::newRow("empty file") << QByteArray() << Entries{};

    // The same rules where two blocks of the reading meet: the first line ends one byte short of
    // a block.
    const QByteArray fill(qsizetype(platform::FileReader::DefaultBlockSize) - 1, 'a');
    QTest::newRow("CR LF across blocks") << fill + "\r\nuno\r\n" << Entries{fill, "uno"};
    QTest::newRow("lone CR ending a block takes the next one's first byte")
        << fill + "\rxuno\n" << Entries{fill, "uno"};
    QTest::newRow("CR ending a block and the file") << fill + "\r" << Entries{fill};
    QTest::newRow("NUL ending a block") << fill + QByteArray("\0dos\r\nuno\n", 10) << Entries{fill, "uno"};
    const QByteArray blocks = QByteArray(3 * fill.size(), 'b') + "localhost:/srv";
    QTest::newRow("line over several blocks kept whole") << blocks + "\r\nuno\r\n" << Entries{blocks, "uno"};
}

void TestServerList::entriesFollowTheLines()
{
    QFETCH(QByteArray, file);
    QFETCH(Entries, entries);

    QPointer<Tfparvelo> window;
    startWithServerList(file, window);
    QVERIFY(window);
    QCOMPARE(itemsOf(window->Servidor), entries);
    if (entries.isEmpty()) {
        QCOMPARE(window->Servidor->currentIndex(), -1);
        QCOMPARE(window->Servidor->currentText(), QString());
    } else {
        QCOMPARE(window->Servidor->currentIndex(), 0);
        QCOMPARE(QByteArray::fromStdString(platform::toAnsi(window->Servidor->currentText())),
                 entries.first());
    }
    delete window;
}

void TestServerList::fileThatCannotBeOpenedGivesNoEntries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory in its place") << "directory";
    QTest::newRow("FIFO in its place") << "fifo";
    QTest::newRow("held locked by another program") << "locked";
}

void TestServerList::fileThatCannotBeOpenedGivesNoEntries()
{
    QFETCH(QString, kind);

    Installation installation;
    installation.setDirectory(installation.folder());
    const QByteArray name = QFile::encodeName(installation.serverList());
    int holder = -1;
    if (kind == u"directory") {
        QVERIFY(QDir().mkpath(installation.serverList()));
        Installation::write(installation.serverList() + "/uno", "uno\r\n");
    } else if (kind == u"fifo") {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == u"locked") {
        Installation::write(installation.serverList(), "uno\r\ndos\r\n");
        // Another open file description holding the exclusive lock: to the window, another
        // program that has the file open.
        holder = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(holder >= 0);
        QCOMPARE(::flock(holder, LOCK_EX | LOCK_NB), 0);
    }

    QPointer<Tfparvelo> window;
    start(window);
    if (holder >= 0)
        ::close(holder);
    QVERIFY(window);
    QCOMPARE(window->Servidor->count(), 0);
    QCOMPARE(window->Servidor->currentIndex(), -1);
    delete window;

    // Once the lock is gone, the same file is read.
    if (kind == u"locked") {
        start(window);
        QVERIFY(window);
        QCOMPARE(itemsOf(window->Servidor), (Entries{"uno", "dos"}));
        delete window;
    }
}

void TestServerList::installationFolderLeadsToTheFile_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("windowsSeparators");
    QTest::addColumn<QByteArray>("characterTypes"); // the C library's locale
    QTest::addColumn<Entries>("entries");

    const Entries servers{"localhost:/srv/brontel"};
    // The directory as a Windows installation stores it, with a separator at its end: the file
    // name becomes ...\Brontel 2018\\SERVIDORES.cfg.
    QTest::newRow("backslashes as separators") << "Brontel 2018" << true << QByteArray("C.UTF-8")
                                                << servers;
    // The registry holds the name in Windows-1252; the folder on disk is named in UTF-8.
    QTest::newRow("letters beyond ASCII") << "Compañía Ñandú 2018" << false << QByteArray("C.UTF-8")
                                          << servers;
    QTest::newRow("letters beyond ASCII, backslashes") << "Compañía" << true << QByteArray("C.UTF-8")
                                                       << servers;
    // A file name that the locale's codeset cannot spell is as good as missing.
    QTest::newRow("letters beyond the locale's codeset") << "Compañía" << false << QByteArray("C")
                                                          << Entries{};
}

void TestServerList::installationFolderLeadsToTheFile()
{
    QFETCH(QString, folder);
    QFETCH(bool, windowsSeparators);
    QFETCH(QByteArray, characterTypes);
    QFETCH(Entries, entries);

    Installation installation(folder);
    QString directory = installation.folder();
    if (windowsSeparators) {
        directory += u'/';
        directory.replace(u'/', u'\\');
    }
    installation.setDirectory(directory);
    Installation::write(installation.serverList(), "localhost:/srv/brontel\r\n");

    const CharacterTypeLocale locale(characterTypes.constData());
    if (!locale.available())
        QSKIP("the C library lacks this locale");
    QPointer<Tfparvelo> window;
    start(window);
    QVERIFY(window);
    QCOMPARE(itemsOf(window->Servidor), entries);
    delete window;
}

// A line of 4 MiB takes a read call per block, not one per byte, and is kept whole.
void TestServerList::longLineIsReadInBlocks()
{
    if (readCalls() < 0)
        QSKIP("the system does not count the read calls");
    const QByteArray line = QByteArray(4 << 20, 'x') + "localhost:/srv";
    const qint64 before = readCalls();
    QPointer<Tfparvelo> window;
    startWithServerList(line + "\r\ndos\r\n", window);
    const qint64 calls = readCalls() - before;
    QVERIFY(window);
    QCOMPARE(itemsOf(window->Servidor), (Entries{line, "dos"}));
    // The rest of the start-up reads too (fonts, pictures): the bound is far above what it
    // takes, and far below a call per byte.
    QVERIFY2(calls < 20000, qPrintable(QStringLiteral("%1 read calls").arg(calls)));
    delete window;
}

void TestServerList::dropDownShowsEveryEntryWhole_data()
{
    QTest::addColumn<int>("entries");
    QTest::newRow("a few entries") << 3;
    QTest::newRow("more entries than the list shows at once") << 15;
}

void TestServerList::dropDownShowsEveryEntryWhole()
{
    QFETCH(int, entries);
    // Entries far longer than the closed box, two of them differing only in their middle.
    const QByteArray head = "servidor-central.empresa.local:/srv/brontel/";
    const QByteArray tail = "/instalacion-principal-de-la-empresa";
    QByteArray file = head + "sede-norte" + tail + "\r\n" + head + "sede-sur" + tail + "\r\n";
    for (int i = 2; i < entries; ++i)
        file += "local-" + QByteArray::number(i) + "\r\n";
    QPointer<Tfparvelo> window;
    startWithServerList(file, window);
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QComboBox* combo = window->Servidor;
    const QRect closed = combo->geometry();
    QCOMPARE(closed.size(), QSize(120, 21));
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down, Qt::AltModifier);
    QAbstractItemView* list = combo->view();
    QTRY_VERIFY(list->isVisible());

    // Nothing is elided, and the list's inside is as wide as its widest entry needs.
    QCOMPARE(list->textElideMode(), Qt::ElideNone);
    const int widest = list->sizeHintForColumn(0);
    QVERIFY(widest > closed.width());
    QVERIFY(list->viewport()->width() >= widest);
    QCOMPARE(combo->geometry(), closed);
    QTest::keyClick(list, Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QCOMPARE(combo->geometry(), closed);
    delete window;
}

PARVELO_TEST_MAIN(TestServerList)

#include "tst_serverlist.moc"
