#include "params.h"

#include "platform/text.h"

namespace data {
namespace {

// The name of a line: the text before its first "=", or nothing for a line without one.
bool nameOf(const std::string& line, std::string& name)
{
    const auto equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    name = line.substr(0, equals);
    return true;
}

// Names compare as the ANSI code page's letters do, without regard to case.
bool sameName(const std::string& a, const std::string& b)
{
    return platform::fromAnsi(a).compare(platform::fromAnsi(b), Qt::CaseInsensitive) == 0;
}

} // namespace

std::vector<std::string>::const_iterator Params::find(const std::string& name) const
{
    std::string lineName;
    for (auto line = lines_.begin(); line != lines_.end(); ++line)
        if (nameOf(*line, lineName) && sameName(lineName, name))
            return line;
    return lines_.end();
}

std::string Params::Value(const std::string& name) const
{
    const auto line = find(name);
    return line == lines_.end() ? std::string() : line->substr(line->find('=') + 1);
}

void Params::SetValue(const std::string& name, const std::string& value)
{
    const auto line = find(name);
    if (value.empty()) {
        if (line != lines_.end())
            lines_.erase(line);
    } else if (line != lines_.end()) {
        lines_[line - lines_.begin()] = name + "=" + value;
    } else {
        lines_.push_back(name + "=" + value);
    }
}

} // namespace data
