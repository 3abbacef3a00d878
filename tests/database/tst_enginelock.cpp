// Where the embedded engine keeps its lock files, and when it does not run at all. A program
// settles that once, so each case runs the probe, a process of its own, against a stand-in for
// the machine's lock folder; the machine's real lock folder is never used.
#include "data/enginelock.h"
#include "data/firebirdclient.h"
#include "support/fixturedb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <pwd.h>
#include <unistd.h>

namespace {

// A location on a server that does not answer: port 1 of the loopback address.
const char* const unreachableServer = "127.0.0.1/1:/nowhere/brontel.fdb";
// The beginning of the line the probe prints when it refuses the embedded engine; the cases that
// expect a refusal compare the third output line's start with it and look for the row's reason
// inside it.
const char* const refusal = "Firebird's embedded engine cannot run for this user";

// True only for an existing directory with no entries at all, hidden and system ones included; a
// missing path or a plain file gives false, so the final checks also prove that the folder still
// exists.
bool isEmptyFolder(const QString& path)
{
    return QFileInfo(path).isDir() && QDir(path).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot |
                                                           QDir::Hidden | QDir::System);
}

} // namespace

// Each case builds its own folders under one temporary directory and starts the probe process with
// an environment made for that case. The probe prints one output line per argument, so the case
// reads the settled lock folder, the server attempt and the embedded attempt in that order.
class TestEngineLock : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    // Made once by this process's embedded engine; its location is passed to the probe only in
    // rows that try an embedded connection.
    std::unique_ptr<fixture::FixtureDb> database_;

    // Every path of the test lies under dir_, so removing that directory also removes what the
    // cases made.
    QString path(const QString& name) const { return dir_.filePath(name); }

    // A root folder for the client whose firebird.conf sets ServerMode, beside the installed
    // plugins and messages.
    void makeClientRoot(const QString& root, const QString& serverMode)
    {
        // QVERIFY returns from this void helper on failure, so the caller's setup stops at the
        // first step that fails.
        QVERIFY(QDir().mkpath(root));
        // The installed client's own directory is read through its config manager, so the links
        // point at whatever plugins and messages this machine has.
        const QString installed = QFile::decodeName(data::firebird::Master("libfbclient.so.2")
                                                        ->getConfigManager()
                                                        ->getInstallDirectory());
        // Links rather than copies: the root differs from the installed one only in its
        // firebird.conf.
        for (const char* entry : {"plugins", "intl", "firebird.msg", "UDF"})
            QVERIFY(QFile::link(installed + "/" + entry, root + "/" + entry));
        QFile conf(root + "/firebird.conf");
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // The file holds nothing but this ServerMode line; every other setting keeps the engine's
        // default.
        conf.write(("ServerMode = " + serverMode + "\n").toUtf8());
    }

private slots:
    // FIREBIRD_LOCK is set in this process before the fixture is created, so the fixture's lock
    // files land under dir_; the probe's environment drops that variable again unless a row asks
    // for it.
    void initTestCase()
    {
        QVERIFY(dir_.isValid());
        // This process's own embedded engine makes the fixture with its lock files here.
        qputenv("FIREBIRD_LOCK", path("fixture-lock").toUtf8());
        database_ = std::make_unique<fixture::FixtureDb>(fixture::Engine::Embedded,
                                                         fixture::Procedure::NoRows);
    }

    // Each row fixes what exists before the probe runs and what the probe must print and leave
    // behind.
    void settlesTheLockFolder_data()
    {
        QTest::addColumn<bool>("lockSet");         // FIREBIRD_LOCK names a folder of the test's
        QTest::addColumn<QString>("machine");      // the stand-in machine lock folder: folder,
                                                   // closed folder, file or missing
        QTest::addColumn<QString>("serverMode");   // empty: Firebird's default
        QTest::addColumn<QString>("privateEntry"); // what stands at the private folder's path
        QTest::addColumn<QString>("lock");         // FIREBIRD_LOCK afterwards: own, unset or
                                                   // private; empty: not checked
        QTest::addColumn<QString>("embedded");     // connected, or the refusal's reason; empty:
                                                   // no embedded connection tried

        QTest::newRow("FIREBIRD_LOCK set")
            << true << "missing" << "" << "none" << "own" << "connected";
        // The engine would use the machine's real lock folder then: only the choice is checked.
        QTest::newRow("machine folder open to the user")
            << false << "folder" << "" << "none" << "unset" << "";
        // With the machine folder missing, a file in its place or a folder closed to the user, the
        // lock folder falls back to the private folder under XDG_RUNTIME_DIR.
        QTest::newRow("machine folder missing")
            << false << "missing" << "" << "none" << "private" << "connected";
        QTest::newRow("a file in the machine folder's place")
            << false << "file" << "" << "none" << "private" << "connected";
        QTest::newRow("machine folder closed to the user")
            << false << "closed folder" << "" << "none" << "private" << "connected";
        QTest::newRow("ServerMode Super named")
            << false << "missing" << "super" << "none" << "private" << "connected";
        // The two Classic modes refuse the embedded engine; the lock line is then not compared,
        // and the refusal must name the mode.
        QTest::newRow("ServerMode Classic")
            << false << "missing" << "Classic" << "none" << "" << "ServerMode Classic";
        QTest::newRow("ServerMode SuperClassic")
            << false << "missing" << "SuperClassic" << "none" << "" << "ServerMode SuperClassic";
        QTest::newRow("private folder already there")
            << false << "missing" << "" << "own folder" << "private" << "connected";
        // A link, a folder writable by others and a folder of another user all leave the private
        // folder unused, each refusal carrying its own reason.
        QTest::newRow("private folder is a link")
            << false << "missing" << "" << "link" << "" << "cannot be used: it is not a folder";
        QTest::newRow("private folder open to others")
            << false << "missing" << "" << "folder open to others" << ""
            << "cannot be used: other users may write in it";
        QTest::newRow("private folder of another user")
            << false << "missing" << "" << "folder of another user" << ""
            << "cannot be used: it belongs to another user";
    }

    void settlesTheLockFolder()
    {
        QFETCH(bool, lockSet);
        QFETCH(QString, machine);
        QFETCH(QString, serverMode);
        QFETCH(QString, privateEntry);
        QFETCH(QString, lock);
        QFETCH(QString, embedded);
        // Root bypasses permission checks, so a closed folder cannot be tested as root, while
        // giving a folder to another user through chown needs root.
        const bool root = geteuid() == 0;
        if (machine == "closed folder" && root)
            QSKIP("every folder is open to root");
        if (privateEntry == "folder of another user" && !root)
            QSKIP("only root can give a folder to another user");

        // A fresh directory for each row, removed when the case returns.
        QTemporaryDir caseDir(path("case-XXXXXX"));
        const QString machineFolder = caseDir.filePath("machine");
        const QString own = caseDir.filePath("own");
        const QString runtime = caseDir.filePath("run");
        // The private folder's path as the rows expect it: the runtime folder followed by
        // parvelo-firebird.
        const QString privateFolder = runtime + "/parvelo-firebird";
        const QString elsewhere = caseDir.filePath("elsewhere");
        QVERIFY(QDir().mkpath(own));
        QVERIFY(QDir().mkpath(runtime));
        // The runtime folder is made owner-only, so the private folder is expected inside it
        // rather than in the fallback under /tmp.
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ExeOwner));
        QVERIFY(QDir().mkpath(elsewhere));

        // Both "folder" and "closed folder" end in "folder", so both rows get the directory, and
        // the closed one then loses every permission.
        if (machine.endsWith("folder"))
            QVERIFY(QDir().mkpath(machineFolder));
        if (machine == "closed folder")
            QVERIFY(QFile::setPermissions(machineFolder, {}));
        if (machine == "file") {
            QFile file(machineFolder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // The link points at elsewhere, which must still be empty at the end, proving nothing was
        // written through the link.
        if (privateEntry == "link")
            QVERIFY(QFile::link(elsewhere, privateFolder));
        // Matches "own folder", "folder open to others" and "folder of another user", but neither
        // "link" nor "none".
        if (privateEntry.contains("folder"))
            QVERIFY(QDir().mkpath(privateFolder));
        if (privateEntry == "own folder")
            QVERIFY(QFile::setPermissions(privateFolder, QFile::ReadOwner | QFile::WriteOwner |
                                                             QFile::ExeOwner));
        // Sets every Qt permission flag, so group and others may write in the folder.
        if (privateEntry == "folder open to others")
            QVERIFY(QFile::setPermissions(privateFolder, QFile::Permissions(0x7777)));
        // The folder goes to the nobody account, whose user and group ids are looked up at run
        // time.
        if (privateEntry == "folder of another user") {
            const passwd* nobody = getpwnam("nobody");
            QVERIFY(nobody);
            QCOMPARE(chown(privateFolder.toLocal8Bit().constData(), nobody->pw_uid,
                           nobody->pw_gid),
                     0);
        }

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Removed first, so FIREBIRD_LOCK from the test process or its caller never reaches the
        // probe unless the row sets it.
        environment.remove("FIREBIRD_LOCK");
        if (lockSet)
            environment.insert("FIREBIRD_LOCK", own);
        environment.insert("XDG_RUNTIME_DIR", runtime);
        // An empty serverMode keeps the installed configuration; otherwise FIREBIRD points the
        // client at the root carrying the row's ServerMode.
        if (!serverMode.isEmpty()) {
            const QString clientRoot = caseDir.filePath("client");
            makeClientRoot(clientRoot, serverMode);
            environment.insert("FIREBIRD", clientRoot);
        }

        // One output line per argument: the settled lock folder, the server attempt and, when an
        // embedded row asks for it, the embedded connection.
        QStringList arguments = {machineFolder, unreachableServer};
        if (!embedded.isEmpty())
            arguments << QString::fromStdString(database_->location());
        QProcess probe;
        probe.setProcessEnvironment(environment);
        probe.start(PROBE, arguments);
        // The probe gets up to 60 seconds, and it must exit normally with code 0 even when it
        // reports a refusal.
        QVERIFY(probe.waitForFinished(60000));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        const QStringList lines =
            QString::fromLocal8Bit(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), arguments.size());

        // "unset" is compared literally: the probe prints that word when no FIREBIRD_LOCK remains
        // after settling.
        const QHash<QString, QString> expectedLock = {
            {"own", own}, {"unset", "unset"}, {"private", privateFolder}};
        if (!lock.isEmpty())
            QCOMPARE(lines[0], expectedLock[lock]);
        // A server is reached in every case: its failure is the network's, not a refusal.
        QVERIFY2(lines[1].contains("Unable to complete network request"), qPrintable(lines[1]));
        // Every connected row expects own or private, so expectedLock[lock] names the folder in
        // which fb_init must have been created.
        if (embedded == "connected") {
            QCOMPARE(lines[2], QString("connected"));
            // The engine ran with its lock files in the settled folder.
            QVERIFY(QFileInfo::exists(expectedLock[lock] + "/fb_init"));
        } else if (!embedded.isEmpty()) {
            // For example, the "private folder is a link" row expects a line that starts with the
            // refusal and contains "cannot be used: it is not a folder".
            QVERIFY2(lines[2].startsWith(refusal) && lines[2].contains(embedded),
                     qPrintable(lines[2]));
        }

        // The stand-in machine folder is as it was; no folder is made where none was to be.
        if (machine == "missing")
            QVERIFY(!QFileInfo::exists(machineFolder));
        else if (machine == "file")
            QVERIFY(QFileInfo(machineFolder).isFile());
        else
            QVERIFY(isEmptyFolder(machineFolder));
        // 0x0077 masks the group and other permission bits, so a settled private folder must grant
        // nothing beyond its owner.
        if (lock == "private")
            QCOMPARE(QFileInfo(privateFolder).permissions() & 0x0077, QFile::Permissions());
        else if (privateEntry == "none")
            QVERIFY(!QFileInfo::exists(privateFolder));
        QVERIFY(isEmptyFolder(elsewhere));
        // Only the FIREBIRD_LOCK row may write into own; every other row leaves it empty.
        if (lock != "own")
            QVERIFY(isEmptyFolder(own));
    }

    // Only a runtime folder of the user's own that is closed to others is used; every other value
    // falls back to the folder under /tmp.
    void choosesThePrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // what XDG_RUNTIME_DIR names
        QTest::addColumn<bool>("used");       // whether the private folder is made in it

        QTest::newRow("a folder of the user's own") << "own folder" << true;
        QTest::newRow("not set") << "" << false;
        QTest::newRow("a relative path") << "relative" << false;
        QTest::newRow("a link to a folder of the user's own") << "link" << false;
        QTest::newRow("a folder open to others") << "folder open to others" << false;
        QTest::newRow("a file") << "file" << false;
    }

    void choosesThePrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, used);
        QTemporaryDir caseDir(path("runtime-XXXXXX"));
        const QString folder = caseDir.filePath("run");
        // Matches "own folder" and "folder open to others"; the link and file rows make other
        // entries at the same path.
        if (runtime.contains("folder"))
            QVERIFY(QDir().mkpath(folder));
        if (runtime == "folder open to others")
            QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7777)));
        // The link targets caseDir itself, a folder of the user's own, so only the link is what
        // rules it out.
        if (runtime == "link")
            QVERIFY(QFile::link(caseDir.path(), folder));
        if (runtime == "file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }

        // Changed in this process, since PrivateLockFolder is called here directly and not through
        // the probe.
        if (runtime.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", runtime == "relative" ? "run" : folder.toLocal8Bit());
        const QString chosen = QString::fromStdString(data::firebird::PrivateLockFolder());

        // For example, with euid 1000 and no usable runtime folder the expected value is
        // /tmp/parvelo-firebird-1000.
        QCOMPARE(chosen, used ? folder + "/parvelo-firebird"
                              : "/tmp/parvelo-firebird-" + QString::number(geteuid()));
    }
};

QTEST_GUILESS_MAIN(TestEngineLock)
#include "tst_enginelock.moc"
