// The program's resources: menus, accelerator tables, dialog templates, the string table,
// bitmaps and cursors, read from the text files of resources/ that are compiled into the
// program (resources/embedded.h). Every embedded file whose name ends in ".res" is in the
// format resources/README.md describes. A malformed file fails with a message that names
// the file and the line.
//
// Deliberately left out: binary resource formats, icons' pictures (icons are names only).
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

struct MenuTemplateItem {
  std::string text;
  UINT id = 0;
  UINT flags = 0;  // MF_SEPARATOR, MF_POPUP, MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_HELP
  std::vector<MenuTemplateItem> items;  // of a popup
};

struct MenuTemplate {
  std::string name;
  std::vector<MenuTemplateItem> items;
};

struct AccelTemplate {
  std::string name;
  std::vector<std::pair<BYTE, std::pair<WORD, WORD>>> entries;  // fVirt, key, cmd
};

struct DialogControlTemplate {
  std::string className;  // as written (BorBtn, EDIT, ...)
  std::string text;
  int id = 0;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;                  // WS_CHILD | WS_VISIBLE are added
  DWORD exStyle = 0;
};

struct DialogTemplate {
  std::string name;
  std::string caption;
  std::string className;  // empty: the standard dialog class
  std::string menu;
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  DWORD style = 0;
  std::vector<DialogControlTemplate> controls;
};

struct BitmapResource {
  std::string name;
  int width = 0, height = 0;   // pixels
  std::vector<std::string> rows;  // one string per pixel row, '.' clear, other set
  std::string cellText;        // what the bitmap shows in a cell surface (may be empty)
};

struct ResourceSet {
  std::map<std::string, MenuTemplate> menus;      // keys upper-cased
  std::map<std::string, AccelTemplate> accels;
  std::map<std::string, DialogTemplate> dialogs;
  std::map<std::string, BitmapResource> bitmaps;
  std::map<std::string, std::string> cursors;
  std::map<UINT, std::string> strings;
  std::vector<std::string> files;                 // the files read, in order
};

// Parses one file's text into set. False with "file:line: what" in error.
bool ParseResourceText(const std::string& fileName, const std::string& text, ResourceSet& set, std::string* error);

// The program's resources, parsed on first use from every embedded ".res" file.
// LoadResources parses them now; false with the message of the first bad file.
bool LoadResources(std::string* error);
const ResourceSet& Resources();
// Adds (or replaces) resources from a text, for tests and for the start-up of parts that
// bring their own. False with a message naming fileName and the line.
bool AddResourceText(const std::string& fileName, const std::string& text, std::string* error);
// Back to the embedded resources only (tests).
void ResetResources();

// A resource name as the layer stores it: upper-cased, "#123" for a numbered one.
std::string ResourceKey(LPCSTR name);

const MenuTemplate* FindMenuTemplate(LPCSTR name);
const AccelTemplate* FindAccelTemplate(LPCSTR name);
const DialogTemplate* FindDialogTemplate(LPCSTR name);
const BitmapResource* FindBitmapResource(LPCSTR name);

// The string table. Returns the length copied (0 when the id is unknown).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// The same as a std::string; false when unknown.
bool FindResourceString(UINT id, std::string* text);

}  // namespace platform
