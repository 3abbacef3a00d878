// The registry accessor over a registry file: opening keys and reading a string value by the
// value's type, in both formats of the registry editor's files.
#include "platform/registry.h"
#include "platform/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>
#include <memory>
#include <sys/resource.h>

namespace {

// Regedit4 is Windows-1252 text, Version5 UTF-16 behind the FF FE mark, Version5Utf8 the same text
// in UTF-8 with no mark.
enum class Format { Regedit4, Version5, Version5Utf8 };

// A registry file as the registry editor writes it: the header, then the lines, CR LF after
// each; REGEDIT4 in Windows-1252, version 5 in UTF-16LE behind a byte-order mark (or in UTF-8).
QByteArray regFile(Format format, const QStringList& lines)
{
    const QString header = format == Format::Regedit4 ? QStringLiteral("REGEDIT4")
                                                      : QStringLiteral("Windows Registry Editor Version 5.00");
    // The empty string puts a blank line after the header; for lines {"[K]"} the text is the
    // header, CR LF, CR LF, "[K]", CR LF.
    const QString text = (QStringList{header, QString()} + lines).join(QStringLiteral("\r\n")) + "\r\n";
    switch (format) {
    case Format::Regedit4:
        return QByteArray::fromStdString(platform::toAnsi(text));
    case Format::Version5:
        // The UTF-16 code units of the text are copied as raw bytes, two per unit, behind the
        // mark.
        return QByteArray("\xFF\xFE", 2)
               + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Leaves the switch for the UTF-8 return below, which has no byte-order mark.
    case Format::Version5Utf8:
        break;
    }
    return text.toUtf8();
}

// The hex list of a string value's data as the format stores it: Windows-1252 bytes in REGEDIT4,
// UTF-16LE in version 5; NULs as written, so the caller adds the terminator.
QString hexText(Format format, const QString& text)
{
    QByteArray bytes;
    if (format == Format::Regedit4)
        bytes = QByteArray::fromStdString(platform::toAnsi(text));
    else
        bytes = QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // toHex(',') gives lowercase pairs split by commas: in REGEDIT4 "C:" becomes "43,3a".
    return QString::fromLatin1(bytes.toHex(','));
}

// The key line the tests look up; chopped(1) drops its closing ']' to build keys below it.
const QString installKey = QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Talvek\\Brontel2018]");

// What reading a file costs the process: CPU time, and how far the peak of its resident memory
// rose. The peak is reset to the present use first where the system allows it; elsewhere only
// a rise above the earlier peak is seen.
class Cost {
public:
    // The CPU start is taken in the initialiser list, before the reset of the peak below.
    Cost() : cpuStart_(processCpuSeconds())
    {
        // Writing 5 to clear_refs asks Linux to reset the peak resident size to the present one;
        // where the file cannot be opened the stream fails quietly and the earlier peak becomes
        // the baseline.
        std::ofstream("/proc/self/clear_refs") << "5";
        peakStart_ = peakKiB();
    }
    double cpuSeconds() const { return processCpuSeconds() - cpuStart_; }
    // VmHWM is given in KiB, so dividing by 1024 gives MiB.
    double peakRiseMiB() const { return double(peakKiB() - peakStart_) / 1024; }

private:
    static double processCpuSeconds()
    {
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        // User and system time are added, seconds and microseconds apart: 1 s 600000 µs and 0 s
        // 500000 µs give 1 + 1.1 = 2.1 s.
        return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
               + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    }

    // The peak resident memory of the process (VmHWM), in KiB.
    static long peakKiB()
    {
        std::ifstream status("/proc/self/status");
        std::string word;
        // Reads the status file word by word; the number follows the "VmHWM:" word.
        while (status >> word) {
            if (word == "VmHWM:") {
                long kib = 0;
                status >> kib;
                return kib;
            }
        }
        // With no VmHWM line both readings are 0, so the rise reported is 0.
        return 0;
    }

    double cpuStart_;
    long peakStart_ = 0;
};

// The key lines and removals of a file that an installer wrote carelessly, or someone hostile:
// costly when each key's ancestors or each removal's scan grow with the file.
QString longKeyLine()
{
    // The installation key followed by 30,000 backslashes, so the key line names a path of 30,000
    // empty parts below it.
    return installKey.chopped(1) + QString(30000, u'\\') + u']';
}

QStringList manyRemovals()
{
    QStringList created;
    QStringList removed;
    // All 40,000 keys are created before any is removed, so each removal finds the whole set still
    // there; the file gets 80,000 key lines.
    for (int i = 0; i < 40000; ++i) {
        const QString key = installKey.chopped(1) + QStringLiteral("\\Empresa%1]").arg(i);
        created += key;
        // A removal line is "[-" followed by the key line without its opening bracket.
        removed += QStringLiteral("[-") + key.mid(1);
    }
    return created + removed;
}

// The installation key, then the given lines.
QStringList underKey(const QStringList& lines)
{
    return QStringList{installKey} + lines;
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void readsInstallationDirectory_data();
    void readsInstallationDirectory();
    void fileThatCannotBeReadHoldsNoKey_data();
    void fileThatCannotBeReadHoldsNoKey();
    void relativePathOpensBelowCurrentKey();
    void fileNameComesFromEnvironment();

private:
    QString writeFixture(const QByteArray& bytes);
    // Deleted with everything in it when the test object goes away, at the end of the run.
    QTemporaryDir dir;
};

QString TestRegistry::writeFixture(const QByteArray& bytes)
{
    // One fixture per row, named after the row's data tag.
    const QString name = dir.filePath(QStringLiteral("%1.reg").arg(QTest::currentDataTag()));
    QFile file(name);
    // qFatal stops the whole run, since no row can go on without its file.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write the fixture %s", qPrintable(name));
    return name;
}

void TestRegistry::readsInstallationDirectory_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QByteArray>("expected"); // Windows-1252 bytes
    QTest::addColumn<QString>("error");

    // The two messages the reading raises: one for a value of the wrong type, one for data that
    // cannot be parsed.
    const QString invalid = QStringLiteral("Invalid data type for 'Directorio'");
    const QString failed = QStringLiteral("Failed to get data for 'Directorio'");
    const std::pair<Format, const char*> formats[] = {
        {Format::Regedit4, "regedit4"}, {Format::Version5, "v5"}, {Format::Version5Utf8, "v5-utf8"}};
    // Every row is added once per format, its tag beginning with the format's prefix.
    for (const auto& [format, prefix] : formats) {
        // Structured bindings cannot be captured directly before C++20, so format and prefix are
        // copied into init-captures.
        auto row = [&, format = format, prefix = prefix](const char* name, const QStringList& lines,
                                                         bool opens, const QByteArray& expected,
                                                         const QString& error = QString()) {
            QTest::addRow("%s-%s", prefix, name) << regFile(format, lines) << opens << expected << error;
        };
        const auto hex = [format = format](const QString& text) { return hexText(format, text); };

        // The value's name is matched without case, and the data comes back with its blanks.
        row("plain string kept exactly",
            underKey({R"("directorio"="  C:\\Archivos de Programa\\Brontel\\ ")"}), true,
            "  C:\\Archivos de Programa\\Brontel\\ ");
        // The expected column always holds Windows-1252 bytes, so a version 5 file's text comes
        // back in that code page too.
        row("windows-1252 text",
            underKey({QStringLiteral(R"("Directorio"="D:\\Compañía\\Año 2018")")}), true,
            "D:\\Compa\xF1\xED" "a\\A\xF1o 2018");
        // hex(2) data is not expanded: the reference stays as text, only the terminating NUL is
        // dropped.
        row("expandable string not expanded",
            underKey({"\"Directorio\"=hex(2):" + hex(QStringLiteral("%ProgramFiles%\\Brontel\0"))}),
            true, "%ProgramFiles%\\Brontel");
        // The string ends at its first NUL; what follows it is dropped.
        row("string up to embedded nul",
            underKey({"\"Directorio\"=hex(1):" + hex(QStringLiteral("C:\\Brontel\0basura\0"))}), true,
            "C:\\Brontel");
        // A hex list ending in ",\" goes on in the next line, whose leading blanks are skipped.
        row("hex data over continued lines",
            underKey({"\"Directorio\"=hex(2):" + hex(QStringLiteral("C:\\")) + ",\\",
                      "  " + hex(QStringLiteral("Brontel\0"))}),
            true, "C:\\Brontel");
        row("empty string", underKey({R"("Directorio"="")"}), true, "");
        row("string of its terminator alone",
            underKey({"\"Directorio\"=hex(1):" + hex(QStringLiteral("\0"))}), true, "");
        // Neither the default value @ nor a longer name counts as a match; a missing value reads
        // as empty with no error.
        row("missing value", underKey({R"(@="C:\\Otro")", R"("Directorios"="C:\\Otro")"}), true, "");
        // A later "=-" removes the value set before it.
        row("removed value", underKey({R"("Directorio"="C:\\Brontel")", R"("Directorio"=-)"}), true, "");
        // Empty binary data and an empty hex(4) read as the empty string, while a dword with data
        // is the wrong type.
        row("empty binary", underKey({R"("Directorio"=hex:)"}), true, "");
        row("empty dword-typed hex", underKey({R"("Directorio"=hex(4):)"}), true, "");
        row("dword", underKey({R"("Directorio"=dword:00000001)"}), true, "", invalid);
        row("multi-string",
            underKey({"\"Directorio\"=hex(7):" + hex(QStringLiteral("C:\\Brontel\0D:\\Brontel\0\0"))}),
            true, "", invalid);
        row("binary", underKey({R"("Directorio"=hex:43,3a,5c)"}), true, "", invalid);
        row("none with data", underKey({R"("Directorio"=hex(0):00)"}), true, "", invalid);
        row("unterminated string", underKey({R"("Directorio"="C:\\Brontel)"}), true, "", failed);
        // In this raw string the backslash before B stands alone, which is not an escape the
        // format knows.
        row("unknown escape", underKey({R"("Directorio"="C:\Brontel")"}), true, "", failed);
        row("bad hex byte", underKey({R"("Directorio"=hex(2):43,3g,00)"}), true, "", failed);
        // A name with no '=' and data is a parse failure, not a missing value.
        row("no data", underKey({R"("Directorio")"}), true, "", failed);
        row("comments and blank lines",
            {"; exported by hand", installKey, "", "; the directory", R"("Directorio"="C:\\Brontel")"},
            true, "C:\\Brontel");
        // Every part of the key path is matched without case.
        row("key named in another case",
            {R"([hkey_local_machine\software\TALVEK\brontel2018])", R"("Directorio"="C:\\Brontel")"},
            true, "C:\\Brontel");
        // A deeper key brings its ancestors with it, so the key opens, but it holds no value of
        // its own.
        row("key brought by a subkey",
            {R"([HKEY_LOCAL_MACHINE\SOFTWARE\Talvek\Brontel2018\Empresas\01])", R"("Directorio"="C:\\X")"},
            true, "");
        // When the key does not open, ReadString still runs and must give the empty string without
        // raising.
        row("missing key",
            {R"([HKEY_LOCAL_MACHINE\SOFTWARE\Talvek\Brontel2017])", R"("Directorio"="C:\\Brontel")"},
            false, "");
        // Three of these characters lie outside the Basic Multilingual Plane, each a surrogate
        // pair in UTF-16, yet each of the four becomes one question mark.
        row("characters beyond the code page, a question mark each",
            underKey({QStringLiteral("\"Directorio\"=\"C:\\\\\u0100\U0001F600\U000E0041\U000E007F.\"")}),
            true, "C:\\????.");
        // The key lines after the value must not change what is read, and must stay within the
        // cost bounds below.
        row("key line of 30,000 backslashes below the key",
            underKey({R"("Directorio"="C:\\Brontel")", longKeyLine()}), true, "C:\\Brontel");
        row("40,000 keys removed below the key",
            underKey({R"("Directorio"="C:\\Brontel")"}) + manyRemovals(), true, "C:\\Brontel");
        // A key under HKEY_CURRENT_USER does not count under the HKEY_LOCAL_MACHINE root.
        row("key under current user only",
            {R"([HKEY_CURRENT_USER\Software\Talvek\Brontel2018])", R"("Directorio"="C:\\Brontel")"},
            false, "");
        // Removing an ancestor key removes the installation key and its value.
        row("removed key",
            underKey({R"("Directorio"="C:\\Brontel")", "",
                      R"([-HKEY_LOCAL_MACHINE\SOFTWARE\Talvek])"}),
            false, "");
    }
}

void TestRegistry::readsInstallationDirectory()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, opens);
    QFETCH(QByteArray, expected);
    QFETCH(QString, error);

    const QString name = writeFixture(file);
    // Measuring begins after the fixture is written, so only opening, reading and destroying the
    // registry is counted.
    const Cost cost;
    {
        // encodeName gives the path in the local 8-bit encoding that the file is opened with.
        platform::TRegistry Reg(platform::KEY_READ,
                                std::make_shared<platform::RegFile>(QFile::encodeName(name).toStdString()));
        // The root must be set before OpenKey: the key path is taken relative to it.
        Reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
        // The path says "Software" while most fixtures say "SOFTWARE", so every row also tests
        // case-insensitive key matching.
        QCOMPARE(Reg.OpenKey("\\Software\\Talvek\\Brontel2018"), opens);
        try {
            const std::string result = Reg.ReadString("Directorio");
            // A row that expects an error fails here when none was raised.
            QVERIFY2(error.isEmpty(), "no error raised");
            QCOMPARE(QByteArray::fromStdString(result), expected);
        } catch (const platform::ERegistryException& raised) {
            // A row that expects no error compares the raised message with an empty string, so any
            // raised error fails it.
            QCOMPARE(QString::fromStdString(raised.message()), error);
        }
    }
    // In proportion to the file alone, whatever its lines hold; bounds that a slow machine keeps
    // with a wide margin.
    QVERIFY2(cost.cpuSeconds() < 5, qPrintable(QStringLiteral("%1 s of CPU").arg(cost.cpuSeconds())));
    QVERIFY2(cost.peakRiseMiB() < 256, qPrintable(QStringLiteral("%1 MiB more").arg(cost.peakRiseMiB())));
    // Reading must leave the registry file byte for byte as it was.
    QFile after(name);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), file);
}

void TestRegistry::fileThatCannotBeReadHoldsNoKey_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("directory in its place") << "directory";
    QTest::newRow("empty") << "empty";
    QTest::newRow("unknown header") << "header";
}

// The four cases are no file at all, a directory at that path, a file of zero bytes, and a file
// with a header neither format uses.
void TestRegistry::fileThatCannotBeReadHoldsNoKey()
{
    QFETCH(QString, kind);
    const QString name = dir.filePath(kind + ".reg");
    if (kind == u"directory") {
        QVERIFY(QDir().mkpath(name));
    } else if (kind != u"missing") {
        QFile file(name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        if (kind == u"header")
            file.write("REGEDIT5\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Talvek\\Brontel2018]\r\n"
                       "\"Directorio\"=\"C:\\\\Brontel\"\r\n");
    }
    platform::TRegistry Reg(platform::KEY_READ,
                            std::make_shared<platform::RegFile>(QFile::encodeName(name).toStdString()));
    Reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    QVERIFY(!Reg.OpenKey("\\Software\\Talvek\\Brontel2018"));
    // With no key open, ReadString gives the empty string and raises nothing.
    QCOMPARE(Reg.ReadString("Directorio"), std::string());
}

void TestRegistry::relativePathOpensBelowCurrentKey()
{
    const QString name = dir.filePath(QStringLiteral("relative.reg"));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Both the parent and the installation key hold a value of the same name, so each read shows
    // which key is open.
    file.write(regFile(Format::Regedit4, {R"([HKEY_LOCAL_MACHINE\Software\Talvek])", R"("Directorio"="arriba")",
                                          installKey, R"("Directorio"="abajo")"}));
    file.close();
    platform::TRegistry Reg(platform::KEY_READ,
                            std::make_shared<platform::RegFile>(QFile::encodeName(name).toStdString()));
    Reg.SetRootKey(platform::HKEY_LOCAL_MACHINE);
    QVERIFY(Reg.OpenKey("\\Software\\Talvek"));
    QCOMPARE(Reg.ReadString("Directorio"), std::string("arriba"));
    // A name without a leading backslash opens below the key that is open now.
    QVERIFY(Reg.OpenKey("Brontel2018"));
    QCOMPARE(Reg.ReadString("Directorio"), std::string("abajo"));
    // The same relative name from inside the installation key looks for a key below it, which the
    // file lacks; the failed open leaves an absolute path still working.
    QVERIFY(!Reg.OpenKey("Brontel2018"));
    QVERIFY(Reg.OpenKey("\\Software\\Talvek\\Brontel2018"));
}

void TestRegistry::fileNameComesFromEnvironment()
{
    qputenv("PARVELO_REGISTRY", "/tmp/otra/registro.reg");
    QCOMPARE(platform::registryFileName(), std::string("/tmp/otra/registro.reg"));
    // An empty value counts as unset: the default file name is used.
    qputenv("PARVELO_REGISTRY", "");
    QCOMPARE(platform::registryFileName(), std::string("/etc/parvelo/registry.reg"));
    qunsetenv("PARVELO_REGISTRY");
    QCOMPARE(platform::registryFileName(), std::string("/etc/parvelo/registry.reg"));
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
