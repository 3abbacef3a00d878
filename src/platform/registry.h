#pragma once

#include "exception.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Read-only access to the registry: keys under a root key, each holding typed values.
//
// The accessor (TRegistry) reads through a store (RegistryStore). Here the store is a registry
// file in the format that Windows' registry editor exports (RegFile). A store over the Windows
// registry functions implements RegistryStore and RegistryKey over RegOpenKeyExA,
// RegQueryValueExA and RegCloseKey in a file of its own; the constants below carry the Windows
// names and values, so such a store hands them on as they are.
namespace platform {

// The root keys.
enum RootKey : std::uint32_t {
    HKEY_CLASSES_ROOT = 0x80000000,
    HKEY_CURRENT_USER = 0x80000001,
    HKEY_LOCAL_MACHINE = 0x80000002,
    HKEY_USERS = 0x80000003,
    HKEY_CURRENT_CONFIG = 0x80000005,
};

// The access mask that grants reading: query values, enumerate subkeys, notify, read security.
constexpr std::uint32_t KEY_READ = 0x20019;

// Value types.
constexpr std::uint32_t REG_NONE = 0;
constexpr std::uint32_t REG_SZ = 1;
constexpr std::uint32_t REG_EXPAND_SZ = 2;
constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t REG_DWORD = 4;
constexpr std::uint32_t REG_MULTI_SZ = 7;

// The error the accessor raises when a value cannot be read as asked.
class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// A value's type and data as the ANSI registry functions return them: the string types in the
// ANSI code page (Windows-1252), their terminating NUL included.
struct RegistryValue {
    std::uint32_t type = REG_NONE;
    std::string data;
};

// An open key; closed when destroyed. Value names compare without regard to letter case.
class RegistryKey {
public:
    virtual ~RegistryKey() = default;

    // The size in bytes of the value's data, or nothing when the key holds no such value.
    virtual std::optional<std::size_t> dataSize(const std::string& name) const = 0;

    // Reads the value's type and data, which must fit in size bytes; false when the value is
    // gone, cannot be read, or has grown past size.
    virtual bool data(const std::string& name, std::size_t size, RegistryValue& value) const = 0;
};

// Where the keys live.
class RegistryStore {
public:
    virtual ~RegistryStore() = default;

    // Opens the existing key at path (its parts separated by backslashes, no leading one) below
    // root with the access mask; nothing when it is missing or cannot be opened. Never creates.
    virtual std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path,
                                                 std::uint32_t access) const = 0;
};

// A registry file as Windows' registry editor exports it: "REGEDIT4" (Windows-1252 text) or
// "Windows Registry Editor Version 5.00" (UTF-16LE with a byte-order mark, or UTF-8), sections
// "[HKEY_...\key]" and typed values ("text", dword:, hex:, hex(N):). Key names compare without
// regard to letter case; "[-key]" and "name"=- make a key or a value absent. A file that is
// missing, unreadable or not in this format holds no key. The file is read at each opening and
// never written.
class RegFile : public RegistryStore {
public:
    explicit RegFile(std::string fileName);

    std::unique_ptr<RegistryKey> openKey(RootKey root, const std::string& path,
                                         std::uint32_t access) const override;

private:
    std::string fileName_;
};

// The registry file of this machine: the environment variable PARVELO_REGISTRY when it is set
// and not empty, else /etc/parvelo/registry.reg.
std::string registryFileName();

// The store that accessors read by default: the registry file of this machine.
std::shared_ptr<const RegistryStore> systemRegistry();

// The registry accessor: a root key (HKEY_CURRENT_USER at first), at most one open key, and the
// access mask every key is opened with. It closes its key when destroyed.
class TRegistry {
public:
    explicit TRegistry(std::uint32_t Access,
                       std::shared_ptr<const RegistryStore> Store = systemRegistry());
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    void SetRootKey(RootKey Value);

    // Opens an existing key and makes it the current one; false when it cannot be opened. A
    // path that begins with a backslash is taken from the root key, any other from the current
    // key when one is open. It never creates a key: the accessor only reads.
    bool OpenKey(const std::string& Key);

    void CloseKey();

    // The value's text, up to its first NUL, when the value is a string (REG_SZ or
    // REG_EXPAND_SZ, not expanded); empty when the value is missing or holds no data, whatever
    // its type. Raises ERegistryException "Invalid data type for '<name>'" for another type
    // that holds data and "Failed to get data for '<name>'" when the data cannot be read.
    std::string ReadString(const std::string& Name);

private:
    std::uint32_t access_;
    std::shared_ptr<const RegistryStore> store_;
    RootKey rootKey_ = HKEY_CURRENT_USER;
    std::unique_ptr<RegistryKey> currentKey_;
    std::string currentPath_;
};

} // namespace platform
