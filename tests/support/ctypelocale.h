#pragma once

// The C library's character types (LC_CTYPE, whose codeset file names are converted to) set to
// a named locale for as long as the object lives.

#include <clocale>
#include <string>

class CharacterTypeLocale {
public:
    explicit CharacterTypeLocale(const char* name) : saved_(std::setlocale(LC_CTYPE, nullptr))
    {
        available_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~CharacterTypeLocale() { std::setlocale(LC_CTYPE, saved_.c_str()); }
    CharacterTypeLocale(const CharacterTypeLocale&) = delete;
    CharacterTypeLocale& operator=(const CharacterTypeLocale&) = delete;

    // False when the C library lacks the locale; the character types then stay as they were.
    bool available() const { return available_; }

private:
    std::string saved_;
    bool available_ = false;
};
