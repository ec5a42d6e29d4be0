// Colour schemes: the 48-colour palette, the class colour words (background palette index
// in the high byte, text index in the low byte, 255 for the system window colours), the
// schemes kept per user in "control.ini", section "mSchemes" (key = scheme name, value =
// the words of every class but "ServerDDE" in class-table order, in decimal, comma
// separated), the scheme chosen in "COLOR"/"SCHEME", and the "Color" dialog.
// Deliberately left out: how each view uses its class colours beyond SetClassColours.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace shell {

constexpr int kPaletteSize = 48;
constexpr uint16_t kSystemColours = 0xFFFF;

// The palette entry (0x00BBGGRR); 0 for an index outside the palette.
platform::COLORREF PaletteColour(int index);

// The classes a scheme holds, in the order of its words (every class but "ServerDDE").
const std::vector<int>& SchemeClasses();

// The words of a scheme (one per class of SchemeClasses; 0xFFFF where the value gives
// none). "default", or a scheme that is not stored, gives 0xFFFF everywhere.
std::vector<uint16_t> ReadColourScheme(const std::string& name);
std::string ColourSchemeText(const std::vector<uint16_t>& words);
// Stores a scheme in "control.ini"; refused (0) for the name "default".
int SaveColourScheme(const std::string& name, const std::vector<uint16_t>& words);
// The stored schemes' names, "default" first.
std::vector<std::string> ColourSchemeNames();

// Start-up and scheme change: the scheme named in "COLOR"/"SCHEME" ("default") becomes the
// classes' colour words. LoadColourSettings is the start-up's name for it.
void LoadColourScheme();
void LoadColourSettings();

// Selects the display font and the class's background and text colours into the DC.
void SetClassColours(platform::HDC dc, int classIndex);
// The colours a word gives (the system window colours for 255 or an index off the palette).
platform::COLORREF BackgroundOf(uint16_t word);
platform::COLORREF TextOf(uint16_t word);

// The "Color" dialog's working state, kept here so that its sample and colour buttons can
// paint from it.
struct ColourDialogState {
  std::vector<uint16_t> words;  // per class index (kClassCount entries)
  int classIndex = 1;           // the class the buttons change
  bool text = false;            // the text selector (150) is on, else the background (149)
};
struct ColoursState {
  ColourDialogState dialog;
};
ColoursState& Colours();
void ResetColours();

// The window classes of the dialog's colour buttons and sample (registered when missing).
void RegisterColourControls(platform::HINSTANCE instance);

// "Color" (template "COLOR") and "Colorname" (template "COLORNAME"; lParam points to a
// std::string that receives the name).
platform::BOOL COLORSETUPDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                 platform::LPARAM lParam);
platform::BOOL COLORSCHEMEDLGPROC(platform::HWND dialog, platform::UINT message, platform::WPARAM wParam,
                                  platform::LPARAM lParam);
// Runs the dialog; IDOK when the colours were changed.
int ColourDialog(platform::HWND frame);

}  // namespace shell
