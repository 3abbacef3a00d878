// The file routines: names in 8-bit text reaching the file system in its encoding, the lock that
// an open file holds, the handle that closes itself and the reader that reads by blocks.
#include "platform/files.h"
#include "support/ctypelocale.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <new>
#include <optional>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether another program may now take the lock (LOCK_SH or LOCK_EX) on the file.
bool anotherMayLock(const std::string& fileName, int operation)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && ::flock(fd, operation | LOCK_NB) == 0;
    if (fd >= 0)
        ::close(fd);
    return locked;
}

// Opens the file in a child process in which every flock that asks for one of the refused
// operations (LOCK_SH, LOCK_EX) fails with the given error, as a file system that cannot lock, or
// that refuses a kind of lock, answers: whether the child opened the file and read its first
// byte; nothing where the system filters no system calls.
std::optional<bool> opensWhenLockingFails(const std::string& fileName, unsigned refused, int error)
{
    const pid_t child = ::fork();
    if (child == 0) {
        sock_filter filter[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_flock, 0, 3),
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[1])),
            BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, refused, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0
            || ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &program) != 0)
            ::_exit(2);
        const int handle = platform::FileOpen(fileName);
        char byte = 0;
        ::_exit(handle > 0 && platform::FileRead(handle, &byte, 1) == 1 ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        qFatal("the child process did not run to its end");
    if (WEXITSTATUS(status) == 2)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT

private slots:
    void namesReachTheFileSystemInItsEncoding_data();
    void namesReachTheFileSystemInItsEncoding();
    void openFileKeepsExclusiveLocksOut();
    void fileLockedByAnotherProgram_data();
    void fileLockedByAnotherProgram();
    void fileSystemsThatLockOtherwise_data();
    void fileSystemsThatLockOtherwise();
    void handleClosesOnEveryWayOut();
    void readerHandsOutTheBytesInOrder_data();
    void readerHandsOutTheBytesInOrder();
    void readerStopsAtItsLimitAndReportsFailure();

private:
    // Writes a file into the test folder, whose own name is ASCII, under the name's bytes as
    // they stand; returns its path, which for an ASCII name is its name in 8-bit text too.
    std::string write(const QByteArray& name, const QByteArray& content = "uno\r\n");
    QTemporaryDir dir;
};

std::string TestFiles::write(const QByteArray& name, const QByteArray& content)
{
    const QByteArray path = QFile::encodeName(dir.path()) + '/' + name;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, content.constData(), std::size_t(content.size())) != content.size())
        qFatal("cannot write %s", path.constData());
    ::close(fd);
    return path.toStdString();
}

void TestFiles::namesReachTheFileSystemInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("onDisk");        // the file's name as the file system holds it
    QTest::addColumn<QByteArray>("asked");         // the name FileOpen is given, Windows-1252
    QTest::addColumn<QByteArray>("characterTypes"); // the C library's locale
    QTest::addColumn<bool>("opens");

    QTest::newRow("ASCII") << QByteArray("uno.cfg") << QByteArray("uno.cfg") << QByteArray("C.UTF-8") << true;
    QTest::newRow("Windows-1252 letters to UTF-8")
        << QByteArray("Compa\xC3\xB1\xC3\xAD" "a \xE2\x82\xAC.cfg") << QByteArray("Compa\xF1\xED" "a \x80.cfg")
        << QByteArray("C.UTF-8") << true;
    QTest::newRow("byte the code page leaves undefined")
        << QByteArray("x\xC2\x81.cfg") << QByteArray("x\x81.cfg") << QByteArray("C.UTF-8") << true;
    QTest::newRow("the Windows-1252 bytes are not the name")
        << QByteArray("Compa\xF1\xED" "a.cfg") << QByteArray("Compa\xF1\xED" "a.cfg") << QByteArray("C.UTF-8")
        << false;
    QTest::newRow("ASCII in an ASCII locale") << QByteArray("dos.cfg") << QByteArray("dos.cfg") << QByteArray("C")
                                              << true;
    QTest::newRow("letters the locale's codeset lacks")
        << QByteArray("A\xC3\xB1o.cfg") << QByteArray("A\xF1o.cfg") << QByteArray("C") << false;
    QTest::newRow("a NUL inside the name") << QByteArray("tres") << QByteArray("tres\0.cfg", 9)
                                           << QByteArray("C.UTF-8") << false;
}

void TestFiles::namesReachTheFileSystemInItsEncoding()
{
    QFETCH(QByteArray, onDisk);
    QFETCH(QByteArray, asked);
    QFETCH(QByteArray, characterTypes);
    QFETCH(bool, opens);

    const std::string path = write(onDisk);
    const CharacterTypeLocale locale(characterTypes.constData());
    if (!locale.available())
        QSKIP("the C library lacks this locale");
    // A backslash separates the folder from the file.
    const std::string name = QFile::encodeName(dir.path()).toStdString() + '\\' + asked.toStdString();
    const int handle = platform::FileOpen(name);
    if (handle > 0)
        platform::FileClose(handle);
    // A name that is no UTF-8 is more than QTemporaryDir removes.
    ::unlink(path.c_str());
    QCOMPARE(handle > 0, opens);
}

// While the file is open, another program may read it along but may not lock it exclusively.
void TestFiles::openFileKeepsExclusiveLocksOut()
{
    const std::string path = write("abierto.cfg");
    const int handle = platform::FileOpen(path);
    QVERIFY(handle > 0);
    QVERIFY(!anotherMayLock(path, LOCK_EX));
    QVERIFY(anotherMayLock(path, LOCK_SH));
    platform::FileClose(handle);
    QVERIFY(anotherMayLock(path, LOCK_EX));
}

void TestFiles::fileLockedByAnotherProgram_data()
{
    QTest::addColumn<int>("operation");
    QTest::addColumn<bool>("opens");
    QTest::newRow("exclusively") << LOCK_EX << false;
    QTest::newRow("shared, for reading") << LOCK_SH << true;
}

void TestFiles::fileLockedByAnotherProgram()
{
    QFETCH(int, operation);
    QFETCH(bool, opens);

    const std::string path = write("ajeno.cfg");
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    QVERIFY(holder >= 0);
    QCOMPARE(::flock(holder, operation | LOCK_NB), 0);
    const int handle = platform::FileOpen(path);
    ::close(holder);
    QCOMPARE(handle > 0, opens);
    if (handle > 0)
        platform::FileClose(handle);
}

// A file system without locks is read without one; NFS, which refuses an exclusive lock to a
// descriptor open for reading alone, is read under the shared one; a lock held elsewhere still
// refuses the file.
void TestFiles::fileSystemsThatLockOtherwise_data()
{
    QTest::addColumn<unsigned>("refused");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("opens");
    const unsigned every = LOCK_SH | LOCK_EX;
    QTest::newRow("no lock manager (ENOLCK)") << every << ENOLCK << true;
    QTest::newRow("locks not supported (EOPNOTSUPP)") << every << EOPNOTSUPP << true;
    QTest::newRow("no locking call (ENOSYS)") << every << ENOSYS << true;
    QTest::newRow("NFS: exclusive locks only for writers (EBADF)") << unsigned(LOCK_EX) << EBADF << true;
    QTest::newRow("held elsewhere (EWOULDBLOCK)") << every << EWOULDBLOCK << false;
}

void TestFiles::fileSystemsThatLockOtherwise()
{
    QFETCH(unsigned, refused);
    QFETCH(int, error);
    QFETCH(bool, opens);
    const auto opened = opensWhenLockingFails(write("bloqueos.cfg"), refused, error);
    if (!opened)
        QSKIP("the system cannot filter system calls");
    QCOMPARE(*opened, opens);
}

void TestFiles::handleClosesOnEveryWayOut()
{
    const std::string path = write("manejado.cfg");
    int handle = -1;
    try {
        const platform::FileHandle Arch(platform::FileOpen(path));
        handle = Arch;
        QVERIFY(handle > 0);
        QVERIFY(!anotherMayLock(path, LOCK_EX));
        throw std::bad_alloc();
    } catch (const std::bad_alloc&) {
    }
    QCOMPARE(::fcntl(handle, F_GETFD), -1);
    QVERIFY(anotherMayLock(path, LOCK_EX));
}

void TestFiles::readerHandsOutTheBytesInOrder_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("blockSize");

    QByteArray everyByte;
    for (int byte = 0; byte < 256; ++byte)
        everyByte += static_cast<char>(byte);
    for (const int blockSize : {1, 2, 3, 7, 256, 1000})
        QTest::addRow("every byte, blocks of %d", blockSize) << everyByte << blockSize;
    QTest::newRow("empty file") << QByteArray() << 7;
    QTest::newRow("default blocks, several of them")
        << everyByte.repeated(1000) << int(platform::FileReader::DefaultBlockSize);
}

void TestFiles::readerHandsOutTheBytesInOrder()
{
    QFETCH(QByteArray, content);
    QFETCH(int, blockSize);

    const std::string path = write("leido.cfg", content);
    const platform::FileHandle handle(platform::FileOpen(path));
    QVERIFY(handle > 0);
    platform::FileReader reader(handle, content.size(), std::size_t(blockSize));
    QByteArray read;
    char byte = 0;
    while (reader.Read(byte) == 1)
        read += byte;
    QCOMPARE(read, content);
    QCOMPARE(reader.Read(byte), 0);
}

// The limit is the size the file had: what it gains meanwhile stays unread. A read that fails
// says so, as FileRead does.
void TestFiles::readerStopsAtItsLimitAndReportsFailure()
{
    const std::string path = write("creciente.cfg", "uno\r\n");
    const platform::FileHandle handle(platform::FileOpen(path));
    QVERIFY(handle > 0);
    const std::int64_t size = platform::FileSeek(handle, 0, 2);
    platform::FileSeek(handle, 0, 0);
    const int grow = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    QVERIFY(grow >= 0);
    QCOMPARE(::write(grow, "dos\r\n", 5), 5);
    ::close(grow);
    platform::FileReader reader(handle, size, 2);
    QByteArray read;
    char byte = 0;
    while (reader.Read(byte) == 1)
        read += byte;
    QCOMPARE(read, QByteArray("uno\r\n"));

    const int writeOnly = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    QVERIFY(writeOnly >= 0);
    platform::FileReader failing(writeOnly, 10);
    byte = 'x';
    QCOMPARE(failing.Read(byte), -1);
    QCOMPARE(byte, 'x');
    ::close(writeOnly);
}

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
