// Private-profile files: the INI-format settings files of the program (the INI file, the
// project files, "control.ini"), read and written with the Windows rules the callers were
// written against:
//  - sections and keys are matched without regard to ASCII case;
//  - a null key lists the keys of a section, a null section lists the sections, each name
//    ending in a zero byte and the list in two; a list that does not fit is cut, ends in two
//    zero bytes and the result is size - 2;
//  - a value that does not fit is cut to size - 1 characters (result size - 1);
//  - nothing found gives the default, with its trailing blanks removed;
//  - values are trimmed of surrounding blanks and tabs, and lose one pair of matching
//    surrounding quotes (double or single);
//  - writing a null value deletes the key, a null key (and value) deletes the section.
// Results count the characters copied, without the final zero byte.
//
// A file name without a '/' names a file in the per-user directory (appdirs.h), as a bare
// name meant the Windows directory. A write rewrites the whole file through a temporary file
// in the same directory (flushed, fsynced, then renamed over the old one), so a crash leaves
// either the old or the new file, never a mixture. Lines this code does not understand
// (comments, lines without '=') are kept byte for byte, as is the file's encoding and its
// line-end style. Keys and values containing line breaks, keys containing '=' or starting
// with '[' and section names containing ']' are refused, because they would change the
// structure of the file.
//
// The WIN.INI variants (GetProfileString & co.) use "win.ini" in the per-user directory.
// Deliberately left out: write-behind caching
// (every write goes to disk at once), and merging of duplicate sections on write (a read
// sees all sections of the same name; a write changes the first).
#pragma once
#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

// One parsed file, as the read cache keeps it.
struct ProfileFile {
  std::vector<std::string> lines;  // raw lines without their line end ("\r" kept)
  bool finalNewline = true;        // whether the last line ended with a line break
  bool crlf = false;               // line-end style for lines this code writes
};

// Called after the temporary file has been written and synced, before it is renamed over the
// settings file. Returning false stops the write there, as if the program had died at that
// moment: the temporary file stays behind and the old file is untouched. Tests use it.
using ProfileWriteHook = bool (*)(const char* tempPath);

struct ProfileCacheEntry {
  timespec mtime{};
  int64_t size = -1;
  uint64_t inode = 0;
  bool stable = false;  // the file's time was old enough to trust when it was read
  ProfileFile file;
};

struct ProfileState {
  std::map<std::string, ProfileCacheEntry> cache;  // by resolved path
  ProfileWriteHook writeHook = nullptr;
  std::string lastError;  // why the last failed write failed ("" after a success)
};

ProfileState& Profile();
void ResetProfile();  // drops the cache and the hook

int GetPrivateProfileString(const char* section, const char* key, const char* defaultValue,
                            char* buffer, int size, const char* fileName);
UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* fileName);
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value,
                               const char* fileName);

int GetProfileString(const char* section, const char* key, const char* defaultValue, char* buffer,
                     int size);
UINT GetProfileInt(const char* section, const char* key, int defaultValue);
BOOL WriteProfileString(const char* section, const char* key, const char* value);

void SetProfileWriteHook(ProfileWriteHook hook);

// Replaces the settings file at path with bytes: a new temporary file (mkstemp, so never an
// existing file or link) in the same directory, synced, renamed over it. A symbolic link is
// written through only to a file in its own directory; a link elsewhere, a dangling link
// or a directory is refused. Our temporary files for the path older than a minute (left by
// a killed run) are removed first. False with Profile().lastError saying why.
bool ReplaceProfileFile(const std::string& path, const std::string& bytes);

// The path a profile file name stands for (see above).
std::string ResolveProfilePath(const char* fileName);

}  // namespace platform
