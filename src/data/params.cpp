#include "params.h"

#include "asciitext.h"

#include "platform/text.h"

#include <algorithm>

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

bool isAscii(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

// Names compare as the ANSI code page's letters do, without regard to case. Two names of plain
// ASCII, as the stored list's all are, compare byte by byte (no other letter of the code page
// folds to an ASCII one); the conversion, which opens a converter for each name, serves the
// others. A connect searches the list a dozen times.
bool sameName(const std::string& a, const std::string& b)
{
    if (isAscii(a) && isAscii(b)) {
        return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                          [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
    }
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
