// The ini-file engine: reads and writes "key=value" lines in "[section]" groups the way Windows
// private profiles behave, since settings files and scripts rely on those rules.
//
// - Section and key names match ignoring ASCII case, blanks around them ignored; the first
//   matching section and in it the first matching key win. Lines starting with ';' are comments.
// - A value read is trimmed, and one pair of equal enclosing quotes (" or ') is removed.
// - Values of any length; bytes are bytes. LF and CR LF line ends are both read; a write keeps
//   every other line byte for byte and gives new lines the file's own line end (LF in a new file).
// - A write replaces the key's line in place, else appends the key after the last non-blank line
//   of its section, else appends the section at the end. It creates the file, never its folder.
// - A write never lets a line break into the file and refuses names that would read back as
//   something else. Writers are serialised by flock and the file is replaced atomically (temporary
//   file, then rename), so a reader sees the old or the new file, never a half-written one. A
//   writer waits for the lock and for a lease another program holds, but fails at once on a file
//   this program holds locked itself (one a script has open; where /proc cannot tell the locks,
//   one it has open at all), which it would wait for for ever; the program's own writers take
//   turns, so that such a lock is never one of theirs.
//   What is not a regular file (a device, a FIFO) is never written, nor is whatever a link of
//   /proc names (/dev/stdout, /dev/fd/N); reading a device or FIFO stops with a failure after
//   2^31 bytes.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ostrel::platform {

using IniEntries = std::vector<std::pair<std::string, std::string>>;

// True with the value when the key is in the section; a missing file reads as empty.
bool iniread(const std::string& file, const std::string& section, const std::string& key,
             std::string& value);

// Every "key=value" line of the first matching section in file order, values as iniread gives
// them; false when there is no such section.
bool inireadsection(const std::string& file, const std::string& section, IniEntries& entries);

// Stores the value as it is (no quoting, no escaping). Refused: an empty section or key, names
// holding '[', ']', '=', CR or LF, a key starting with ';', a value holding CR or LF.
bool iniwrite(const std::string& file, const std::string& section, const std::string& key,
              const std::string& value, std::string& error);

// Removes the first matching key line; true also when there is nothing to remove.
bool inideletekey(const std::string& file, const std::string& section, const std::string& key,
                  std::string& error);

}  // namespace ostrel::platform
