// What the source window knows about a source file apart from the window: finding a
// module's file through its recorded name and the source paths, the lazily filled table of
// line offsets and the reading of one line, the row text with its line number and expanded
// tabs, the C expression under a column, and the wildcard match of the search.
// Deliberately left out: painting, commands and the window's state (source_window.h).
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace views {

inline constexpr uint32_t kLineTableStep = 1000;
inline constexpr uint32_t kLineTableMax = 16368;
inline constexpr int kLineNumberColumns = 6;
inline constexpr int kMaxRowText = 255;

// A file opened by name the way this build finds files written on DOS: as given, with "\"
// read as "/", and, when that is missing, by a case-insensitive match of each part of the
// path. Null when nothing matches.
std::FILE* OpenSourceName(const std::string& name, std::string* opened = nullptr);

// The source paths of the setting ("SourceFilePath": a list separated by ";" and blanks,
// then a comma and an extension).
std::vector<std::string> SourcePaths();

// Finds the module's file: the recorded file first, then each source path joined with the
// recorded file and, in a second pass, with the file name alone; in each pass the path that
// found the file last time first. *name gets the file name tried last (for "*** Missing").
std::FILE* FindModuleSource(uint32_t module, std::string* name);

// The line offsets of an open file, filled as far as lines are asked for.
struct LineIndex {
  platform::HGLOBAL table = 0;  // 32-bit offsets; entry n is line n's (entry 0 unused)
  uint32_t capacity = 0;        // entries the table holds
  uint32_t indexed = 0;         // entries known (line 1 is known once the file is open)
  uint8_t eof = 0;
  uint32_t lines = 0;           // lines in the file, once the end has been seen
};
// A table for 1000 lines with line 1 at offset 0; false when it cannot be allocated.
bool OpenLineIndex(LineIndex& index);
void CloseLineIndex(LineIndex& index);
// The text of line n without its line end; false for line 0, a line beyond the end of the
// file or beyond what the table can hold. Indexes the file up to line n.
bool ReadSourceLine(std::FILE* file, LineIndex& index, uint32_t n, std::string* text);

// "%4d: " and the text with tabs expanded to the next multiple of 8 columns counted from
// the start of the row, at most 255 characters.
std::string SourceRowText(uint32_t line, const std::string& text);
// The text with its tabs expanded as in a row after the line-number prefix.
std::string ExpandTabs(const std::string& text, int startColumn, size_t limit);

// The C expression (a run of letters, digits, ".", "[", "]", "_" and "->" that starts with a
// letter or "_", outside comments) that covers column of the expanded line; "" when none.
std::string CExpressionAt(const std::string& expanded, int column);

// The pattern matched at the start of text: "*" any run, "?" any one character; the length
// of the text matched, or -1.
int WildcardMatchAt(const char* pattern, const char* text);

}  // namespace views
