#include "registry.h"

#include "text.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringDecoder>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

// A value as the file holds it. A line that cannot be parsed gives a value with a size but with
// no data that can be read.
struct StoredValue {
    std::size_t size = 0;
    std::optional<RegistryValue> value;
};

using Values = QHash<QString, StoredValue>; // by case-folded name
using KeyName = std::pair<RootKey, QString>; // the root and the case-folded path below it

enum class Format { Regedit4, Version5 };

QString foldedName(const std::string& name)
{
    return fromAnsi(name).toCaseFolded();
}

class FileKey : public RegistryKey {
public:
    explicit FileKey(Values values) : values_(std::move(values)) {}

    std::optional<std::size_t> dataSize(const std::string& name) const override
    {
        const auto found = values_.constFind(foldedName(name));
        if (found == values_.constEnd())
            return std::nullopt;
        return found->size;
    }

    bool data(const std::string& name, std::size_t size, RegistryValue& value) const override
    {
        const auto found = values_.constFind(foldedName(name));
        if (found == values_.constEnd() || !found->value || found->size > size)
            return false;
        value = *found->value;
        return true;
    }

private:
    Values values_;
};

// The whole file, or nothing when it is missing or is no regular file that can be read.
// Opening does not block, whatever the name leads to.
std::optional<QByteArray> readFile(const std::string& fileName)
{
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    QByteArray bytes;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    while (ok) {
        char block[4096];
        const ssize_t count = ::read(fd, block, sizeof block);
        if (count == 0)
            break;
        if (count > 0)
            bytes.append(block, count);
        else
            ok = errno == EINTR;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return bytes;
}

// The file's text and format, or nothing when its first line is neither header. A version 5
// file is UTF-16LE with a byte-order mark as the registry editor writes it, or UTF-8; a
// REGEDIT4 file is Windows-1252.
std::optional<std::pair<Format, QString>> decode(const QByteArray& bytes)
{
    QString text;
    if (bytes.startsWith("\xFF\xFE"))
        text = QStringDecoder(QStringDecoder::Utf16LE)(bytes);
    else if (bytes.startsWith("REGEDIT4"))
        text = fromAnsi(bytes.toStdString());
    else
        text = QStringDecoder(QStringDecoder::Utf8)(bytes);
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QStringView header = QStringView(text).left(lineEnd < 0 ? text.size() : lineEnd).trimmed();
    if (header == u"REGEDIT4")
        return std::make_pair(Format::Regedit4, std::move(text));
    if (header == u"Windows Registry Editor Version 5.00")
        return std::make_pair(Format::Version5, std::move(text));
    return std::nullopt;
}

bool allHex(QStringView digits)
{
    for (const QChar c : digits) {
        if (c.unicode() > 0x7F || !std::isxdigit(c.unicode()))
            return false;
    }
    return true;
}

// A hex number of 1 to 8 digits.
std::optional<std::uint32_t> hexNumber(QStringView digits)
{
    if (digits.isEmpty() || digits.size() > 8 || !allHex(digits))
        return std::nullopt;
    return digits.toUInt(nullptr, 16);
}

// The quoted text that starts at text[pos], with the escapes \\ and \"; pos moves past its
// closing quote.
std::optional<QString> quoted(QStringView text, qsizetype& pos)
{
    if (pos >= text.size() || text[pos] != u'"')
        return std::nullopt;
    QString result;
    for (++pos; pos < text.size(); ++pos) {
        if (text[pos] == u'"') {
            ++pos;
            return result;
        }
        if (text[pos] == u'\\' && (++pos == text.size() || (text[pos] != u'\\' && text[pos] != u'"')))
            return std::nullopt;
        result += text[pos];
    }
    return std::nullopt;
}

// The bytes of a comma-separated list of two-digit hex numbers; an empty list is no bytes.
std::optional<std::string> hexBytes(QStringView list)
{
    std::string bytes;
    if (list.trimmed().isEmpty())
        return bytes;
    for (const QStringView item : list.split(u',')) {
        const QStringView digits = item.trimmed();
        if (digits.size() > 2)
            return std::nullopt;
        const auto byte = hexNumber(digits);
        if (!byte)
            return std::nullopt;
        bytes += static_cast<char>(*byte);
    }
    return bytes;
}

// A string type's data as the ANSI functions give it. A version 5 file holds it in UTF-16LE.
std::string ansiData(Format format, const std::string& bytes)
{
    if (format == Format::Regedit4)
        return bytes;
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i])
                                       | static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return toAnsi(QString::fromStdU16String(units));
}

// The value that the text right of "=" gives, or nothing when it cannot be parsed.
std::optional<RegistryValue> valueData(Format format, QStringView text)
{
    if (text.startsWith(u'"')) {
        qsizetype pos = 0;
        const auto string = quoted(text, pos);
        if (!string || pos != text.size())
            return std::nullopt;
        return RegistryValue{REG_SZ, toAnsi(*string) + '\0'};
    }
    if (text.startsWith(u"dword:", Qt::CaseInsensitive)) {
        const auto number = hexNumber(text.mid(6));
        if (!number)
            return std::nullopt;
        std::string data;
        for (int shift = 0; shift < 32; shift += 8)
            data += static_cast<char>(*number >> shift);
        return RegistryValue{REG_DWORD, data};
    }
    std::uint32_t type = REG_BINARY;
    qsizetype list = 4;
    if (text.startsWith(u"hex(", Qt::CaseInsensitive)) {
        const qsizetype close = text.indexOf(u"):");
        const auto number = close < 0 ? std::nullopt : hexNumber(text.mid(4, close - 4));
        if (!number)
            return std::nullopt;
        type = *number;
        list = close + 2;
    } else if (!text.startsWith(u"hex:", Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const auto bytes = hexBytes(text.mid(list));
    if (!bytes)
        return std::nullopt;
    if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)
        return RegistryValue{type, ansiData(format, *bytes)};
    return RegistryValue{type, *bytes};
}

std::optional<KeyName> keyName(QStringView name)
{
    static const std::pair<const char16_t*, RootKey> roots[] = {
        {u"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT}, {u"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {u"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE}, {u"HKEY_USERS", HKEY_USERS},
        {u"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    const qsizetype separator = name.indexOf(u'\\');
    const QStringView root = separator < 0 ? name : name.left(separator);
    const QStringView path = separator < 0 ? QStringView() : name.mid(separator + 1);
    for (const auto& [rootName, rootKey] : roots) {
        if (root.compare(QStringView(rootName), Qt::CaseInsensitive) == 0)
            return KeyName{rootKey, path.toString().toCaseFolded()};
    }
    return std::nullopt;
}

// Whether the key at path is the key at top or lies below it.
bool atOrBelow(const KeyName& key, const KeyName& top)
{
    const QString& path = key.second;
    const QString& topPath = top.second;
    return key.first == top.first
           && (path == topPath
               || (path.size() > topPath.size() && path.startsWith(topPath) && path[topPath.size()] == u'\\'));
}

// What the file says of one key: its values when it exists, nothing when it does not. The lines
// apply in order: "[key]" brings that key and every key above it into being and makes it the key
// that the following values belong to; "[-key]" takes that key and every key below it away,
// values included. Only the wanted key is kept, so reading costs time and memory in proportion
// to the file alone.
std::optional<Values> parse(const QByteArray& bytes, const KeyName& wanted)
{
    const auto decoded = decode(bytes);
    if (!decoded)
        return std::nullopt;
    const auto& [format, text] = *decoded;
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    bool exists = false;
    Values values;
    bool inWanted = false; // the values that follow belong to the wanted key
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringView line = lines[i].trimmed();
        if (line.startsWith(u'[')) {
            inWanted = false;
            if (!line.endsWith(u']'))
                continue;
            QStringView name = line.mid(1, line.size() - 2);
            const bool remove = name.startsWith(u'-');
            if (remove)
                name = name.mid(1);
            const auto key = keyName(name);
            if (!key)
                continue;
            if (remove && atOrBelow(wanted, *key)) {
                exists = false;
                values.clear();
            } else if (!remove && atOrBelow(*key, wanted)) {
                exists = true;
                inWanted = key->second == wanted.second;
            }
            continue;
        }
        // Anything but a value line (a blank line, a ";" comment) says nothing.
        qsizetype pos = 0;
        std::optional<QString> name;
        if (line.startsWith(u'@')) {
            name = QString();
            pos = 1;
        } else {
            name = quoted(line, pos);
        }
        if (!name)
            continue;
        while (pos < line.size() && line[pos].isSpace())
            ++pos;
        const bool assigned = pos < line.size() && line[pos] == u'=';
        QString valueText = assigned ? line.mid(pos + 1).trimmed().toString() : QString();
        if (valueText.startsWith(u"hex", Qt::CaseInsensitive)) {
            while (valueText.endsWith(u'\\') && i + 1 < lines.size()) {
                valueText.chop(1);
                valueText += lines[++i].trimmed();
            }
        }
        if (!inWanted)
            continue;
        const QString folded = name->toCaseFolded();
        if (assigned && valueText == u"-") {
            values.remove(folded);
            continue;
        }
        StoredValue stored;
        if (assigned)
            stored.value = valueData(format, valueText);
        stored.size = stored.value ? stored.value->data.size() : static_cast<std::size_t>(line.size());
        values.insert(folded, std::move(stored));
    }
    // A root key is always there.
    if (!exists && !wanted.second.isEmpty())
        return std::nullopt;
    return values;
}

} // namespace

RegFile::RegFile(std::string fileName) : fileName_(std::move(fileName))
{
}

// The file grants every right to read, and nothing can write through it, so the access mask
// changes nothing.
std::unique_ptr<RegistryKey> RegFile::openKey(RootKey root, const std::string& path,
                                              std::uint32_t) const
{
    const auto bytes = readFile(fileName_);
    if (!bytes)
        return nullptr;
    auto values = parse(*bytes, {root, foldedName(path)});
    if (!values)
        return nullptr;
    return std::make_unique<FileKey>(std::move(*values));
}

std::string registryFileName()
{
    const char* name = std::getenv("PARVELO_REGISTRY");
    return name && *name ? name : "/etc/parvelo/registry.reg";
}

std::shared_ptr<const RegistryStore> systemRegistry()
{
    return std::make_shared<RegFile>(registryFileName());
}

TRegistry::TRegistry(std::uint32_t Access, std::shared_ptr<const RegistryStore> Store)
    : access_(Access), store_(std::move(Store))
{
}

void TRegistry::SetRootKey(RootKey Value)
{
    CloseKey();
    rootKey_ = Value;
}

bool TRegistry::OpenKey(const std::string& Key)
{
    std::string path = Key;
    if (!path.empty() && path.front() == '\\')
        path.erase(0, 1);
    else if (currentKey_ && !currentPath_.empty())
        path = currentPath_ + '\\' + path;
    auto key = store_->openKey(rootKey_, path, access_);
    if (!key)
        return false;
    currentKey_ = std::move(key);
    currentPath_ = path;
    return true;
}

void TRegistry::CloseKey()
{
    currentKey_.reset();
    currentPath_.clear();
}

std::string TRegistry::ReadString(const std::string& Name)
{
    const auto size = currentKey_ ? currentKey_->dataSize(Name) : std::nullopt;
    if (!size || *size == 0)
        return {};
    RegistryValue value;
    if (!currentKey_->data(Name, *size, value))
        throw ERegistryException("Failed to get data for '" + Name + "'");
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ)
        throw ERegistryException("Invalid data type for '" + Name + "'");
    return value.data.substr(0, value.data.find('\0'));
}

} // namespace platform
