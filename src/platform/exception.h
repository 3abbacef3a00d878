#pragma once

#include <exception>
#include <string>

namespace platform {

// An error raised by the system or by the platform under it. The message is 8-bit text in the
// Windows ANSI code page (Windows-1252), like every text of the system; the error box shows it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace platform
