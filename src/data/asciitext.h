#pragma once

#include <algorithm>
#include <string>

// The few text rules of the connection's settings, on 8-bit text: letter case and blanks of the
// ASCII range only, whatever the locale.
namespace data {

// A blank or a control character (a byte up to the space).
inline bool IsBlankOrControl(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

inline char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

inline std::string LowerAscii(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return LowerAscii(c); });
    return text;
}

// The text without blanks and control characters at its start.
inline std::string TrimLeft(const std::string& text)
{
    return std::string(std::find_if_not(text.begin(), text.end(), IsBlankOrControl), text.end());
}

// The text without blanks and control characters at either end.
inline std::string Trim(const std::string& text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
    return first < last ? std::string(first, last) : std::string();
}

} // namespace data
