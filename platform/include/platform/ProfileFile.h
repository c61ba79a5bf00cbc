// Profile (INI) files with the behaviour of the Windows profile functions: blanks around values
// dropped, values cut at 1023 characters, new keys appended in write order, existing keys kept in
// place, and every write replacing the file in one step.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class EIniFileException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TProfileEntry {
    std::string Section;
    std::string Key;
    std::string Value;
};

class TIniFile {
public:
    explicit TIniFile(std::string fileName) : FFileName(std::move(fileName)) {}
    const std::string& FileName() const { return FFileName; }

    // Reads return the defaults when the file cannot be read, as when it is missing. This says
    // why an existing file cannot be read: EIniFileException when it is no regular file, is larger
    // than TTextFile::kMaxBytes or may not be read.
    void CheckReadable() const;

    // The value of Key in Section, or Default when the file, the section or the key is missing.
    std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
    // Decimal, or hexadecimal after "0x", "0X" or "$"; Default when missing or not a number.
    std::int32_t ReadInteger(std::string_view Section, std::string_view Key, std::int32_t Default) const;
    // Any number other than 0 is true.
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;

    // Raise EIniFileException "Unable to write to <file>" when the file cannot be written.
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, std::int32_t Value);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);
    // Writes every entry, in order, with one replacement of the file: all of them land or none.
    // An existing file that cannot be read is left as it is.
    void WriteStrings(const std::vector<TProfileEntry>& Entries);

    // The longest value a read returns, in characters.
    static constexpr std::size_t kMaxValueLength = 1023;

private:
    std::string FFileName;
};

class TTextLineReader;

// The values of `keys` in `section` of a file read line by line, found as TIniFile::ReadString
// finds them (the first section of that name, the first line of each key, blanks and matching
// quotes dropped, at most kMaxValueLength characters); nullopt for a key that is missing. Reading
// stops where that section ends, so a file of any size is read in little room.
std::vector<std::optional<std::string>> ReadProfileSection(TTextLineReader& lines, std::string_view section,
                                                           const std::vector<std::string_view>& keys);

// Reads Text as a profile integer: decimal, or hexadecimal after "0x", "0X" or "$".
bool ParseProfileInteger(std::string_view text, std::int32_t& value);

} // namespace platform
