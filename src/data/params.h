#pragma once

#include <string>
#include <vector>

namespace data {

// A connection's parameter list: ordered 8-bit text lines of the form name=value. A line's name
// is the text before its first "="; a line without "=" has no name. Names compare without
// regard to letter case, and only the first line of a name is ever read or replaced.
class Params {
public:
    Params() = default;
    Params(std::initializer_list<std::string> lines) : lines_(lines) {}
    explicit Params(std::vector<std::string> lines) : lines_(std::move(lines)) {}

    // The value of the first line of that name, or the empty text when there is none.
    std::string Value(const std::string& name) const;

    // A non-empty value replaces the first line of that name in place (spelled as given here) or
    // is added at the end; an empty value removes that line.
    void SetValue(const std::string& name, const std::string& value);

    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string>::const_iterator find(const std::string& name) const;

    std::vector<std::string> lines_;
};

} // namespace data
