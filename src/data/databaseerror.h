#pragma once

#include "platform/exception.h"

namespace data {

// An error of the data layer: a failed connect, a rejected statement, a failure while running
// or fetching it. The message is the data layer's error text.
class DatabaseError : public platform::Exception {
public:
    using platform::Exception::Exception;
};

} // namespace data
