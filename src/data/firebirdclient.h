#pragma once

// The Firebird client library as the data layer uses it: loaded at run time, called through its
// object-oriented interface. Internal to the data layer.

#include "databaseerror.h"

#include <firebird/Interface.h>

#include <memory>
#include <string>
#include <vector>

namespace data::firebird {

// The client library of that name, loaded on first use and kept for the rest of the program; the
// embedded engine's lock folder is settled as soon as it is loaded (SettleEngineLock). Raises
// "Unable to Load %s" when it cannot be loaded or is not a Firebird client.
Firebird::IMaster* Master(const std::string& libraryName);

// The data layer's error text for a failure that the client reports: "SQL Server Error: " and
// the client's own formatted message, every line of it.
std::string ErrorText(Firebird::IMaster* master, const Firebird::IStatus* status);

// Runs calls of the client library, turning a failure that it reports into the data layer's
// error.
template <class Calls>
auto Guarded(Firebird::IMaster* master, Calls&& calls) -> decltype(calls())
{
    try {
        return calls();
    } catch (const Firebird::FbException& error) {
        throw DatabaseError(ErrorText(master, error.getStatus()));
    }
}

// A status of the client library for calls that raise Firebird::FbException on failure.
class Status : public Firebird::ThrowStatusWrapper {
public:
    explicit Status(Firebird::IMaster* master) : ThrowStatusWrapper(master->getStatus()) {}
    ~Status() { dispose(); }
    Status(const Status&) = delete;
    Status& operator=(const Status&) = delete;
};

// Owns one interface of the client library and ends it when dropped (rollback, close, free,
// detach: the ender chosen at construction), releasing it when the ender fails; nothing raised.
template <class T>
class Handle {
public:
    using Ender = void (T::*)(Firebird::CheckStatusWrapper*);

    Handle(Firebird::IMaster* master, Ender ender) : master_(master), ender_(ender) {}
    Handle(Firebird::IMaster* master, Ender ender, T* object)
        : master_(master), ender_(ender), object_(object) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Gives the interface up without ending it: it has been ended by the caller, or is handed on.
    T* take()
    {
        T* object = object_;
        object_ = nullptr;
        return object;
    }

    void reset(T* object = nullptr)
    {
        if (object_) {
            Firebird::CheckStatusWrapper status(master_->getStatus());
            (object_->*ender_)(&status);
            if (status.getState() & Firebird::IStatus::STATE_ERRORS)
                object_->release();
            status.dispose();
        }
        object_ = object;
    }

private:
    Firebird::IMaster* master_;
    Ender ender_;
    T* object_ = nullptr;
};

// Owns a reference to a reference-counted interface (metadata, provider).
struct Releaser {
    void operator()(Firebird::IReferenceCounted* object) const { object->release(); }
};
template <class T>
using Reference = std::unique_ptr<T, Releaser>;

// A parameter block (DPB or TPB) being built.
class Block {
public:
    Block(Firebird::IMaster* master, unsigned kind);
    ~Block() { builder_->dispose(); }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

    void tag(unsigned char tag);
    void integer(unsigned char tag, int value);
    void text(unsigned char tag, const std::string& value);

    // The block's bytes.
    std::vector<unsigned char> bytes();

private:
    Firebird::IMaster* master_;
    Firebird::IXpbBuilder* builder_;
};

} // namespace data::firebird
