// The settings file store: one module-level store per program, bound to one text file of
// [section] headers and key=value lines. Reads are answered from the lines in memory; every
// write saves the whole file at once, unless the store was opened for a writer of many keys. Its
// matching and placement rules are its own (not those of a general INI library), and stored files
// depend on them.
//
// Calling order: IniOpen, reads and writes, IniClose. Nothing keeps the store open between
// user actions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace paginor {

// Far more than any settings file of the programs holds; a larger file is no settings file.
inline constexpr size_t kMaxSettingsFileBytes = 1 << 20;

// Binds the store to the file and loads its lines; a missing file reads as empty.
// FileError "Cannot open file ..." when the file exists but cannot be read or is no regular
// file, "Cannot read file ..." when it holds more than 1 MiB.
void IniOpen(const std::string& fileName);
// Binds the store as IniOpen does for a writer of many keys: writes change only the lines, and
// IniClose saves them once if any changed, so that the file is replaced once, not once per key.
void IniOpenForWriting(const std::string& fileName);

std::string IniReadString(const std::string& section, const std::string& key,
                          const std::string& defaultValue);
int32_t IniReadInteger(const std::string& section, const std::string& key, int32_t defaultValue);

// Change the lines and save the file; a write that changes nothing leaves the file as it is.
// FileError "Cannot create file ..." when it cannot be saved (the lines in memory keep the
// change).
void IniWriteString(const std::string& section, const std::string& key, const std::string& value);
void IniWriteInteger(const std::string& section, const std::string& key, int32_t value);

// Saves the lines when a change could not be saved before (unless the file does not exist or
// is read-only, so that reading settings never creates a file), or when IniOpenForWriting
// bound them and a write changed them (FileError as for a write), and releases them. A store
// that was only read is never written.
void IniClose();

// The conversion of IniReadInteger: leading spaces, an optional sign, decimal digits or '$'
// and hexadecimal digits. A text that is not wholly a number gives the digits before the
// first character that does not fit, without the sign; an empty text gives 0.
int32_t TextToInteger(const std::string& text);

} // namespace paginor
