// Where the program finds the files it ships: help texts, register definition files, the
// EEPROM programming routine and the loader plug-in. In the build folder they lie beside
// the program; an installed program finds them under its data directory (for the Debian
// package /usr/share/korb16, and the plug-in under /usr/lib/korb16), looked up relative to
// the program first, so that a copy installed under any prefix (or unpacked into a
// temporary root) finds its own files. KORB16_DATA_DIR, when set, is searched first.
// Settings are not shipped files: they stay per user (appdirs.h).
// Deliberately left out: searching the current directory or PATH.
#pragma once
#include <string>
#include <vector>

namespace platform {

// The directories searched for shipped data files, in order, without duplicates.
std::vector<std::string> DataDirectories();
// The first existing directory/relative, or "" when none exists.
std::string FindDataFile(const std::string& relative);

// The same for the loader plug-in's shared library: beside the program, then the
// installed plug-in directory.
std::vector<std::string> PluginDirectories();
std::string FindPluginFile(const std::string& name);

}  // namespace platform
