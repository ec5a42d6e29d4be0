// The parser of the resource text format (resources/README.md): menus, accelerator tables,
// dialog templates, string tables, bitmaps and cursors. It reads line by line; every fault
// names the file and the line, and nothing of a faulty file is kept.
//
// Deliberately left out: preprocessing (no #include, no symbolic ids): ids are numbers.
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "platform/accel.h"
#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/resources.h"
#include "platform/window.h"

namespace platform {

namespace {

// One word or one quoted string of a line. The flag keeps apart what the text alone cannot: end
// without quotes closes a block while "end" in quotes does not, and 100 is a number while "100" in
// quotes is a name made of digits.
struct Token {
  std::string text;
  bool quoted = false;
};

// Works on one line at a time: Next loads the current line into tokens_, and Parse picks a block
// method by its first word. That method takes what it needs from the heading and then calls Next
// itself until it meets end; a cursor is complete in its heading. Next overwrites tokens_, so
// heading words must be read before the first call. A block method that returns false has left its
// message in error_, and its callers just pass the false up. Nothing moves lineNo_ back to the
// start, so an object serves for one Parse.
class Parser {
 public:
  Parser(const std::string& file, const std::string& text) : file_(file) {
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
      // Files with CRLF line ends read the same as those with plain LF, since getline leaves the
      // carriage return on the line.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  bool Parse(ResourceSet& out, std::string* error) {
    // Entries gather here and are copied to out after the last line has parsed; writing to out
    // directly would leave the entries before a fault behind. The "defined twice" checks look at
    // this set too, so they see the names of this file and not those already in out.
    ResourceSet set;
    while (Next()) {
      if (tokens_.empty()) continue;
      // Tokenize has already set error_ for such a line. Without this test the marker would go on
      // to the keyword chain, and "unknown resource kind" would replace the real message.
      if (BadLine()) {
        if (error) *error = error_;
        return false;
      }
      const std::string kw = Lower(tokens_[0].text);
      blockLine_ = lineNo_;
      bool ok = false;
      if (kw == "menu") {
        ok = ParseMenu(set);
      } else if (kw == "accelerators") {
        ok = ParseAccel(set);
      } else if (kw == "strings") {
        ok = ParseStrings(set);
      } else if (kw == "dialog") {
        ok = ParseDialog(set);
      } else if (kw == "bitmap") {
        ok = ParseBitmap(set);
      } else if (kw == "cursor") {
        ok = ParseCursor(set);
      } else {
        ok = Fail("unknown resource kind '" + tokens_[0].text + "'");
      }
      if (!ok) {
        if (error) *error = error_;
        return false;
      }
    }
    // An entry whose key is already in out is replaced without complaint. A caller that wants
    // names to be unique across files has to compare the sets before it merges.
    for (auto& [k, v] : set.menus) out.menus[k] = v;
    for (auto& [k, v] : set.accels) out.accels[k] = v;
    for (auto& [k, v] : set.dialogs) out.dialogs[k] = v;
    for (auto& [k, v] : set.bitmaps) out.bitmaps[k] = v;
    for (auto& [k, v] : set.cursors) out.cursors[k] = v;
    for (auto& [k, v] : set.strings) out.strings[k] = v;
    out.files.push_back(file_);
    return true;
  }

 private:
  std::string file_;
  std::vector<std::string> lines_;
  size_t lineNo_ = 0;  // 1-based number of the current line
  std::vector<Token> tokens_;
  std::string error_;
  // Heading line of the current top-level block. Nested popups leave it alone, so when the file
  // runs out inside a popup the report names the line of the whole menu.
  size_t blockLine_ = 0;

  static std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  }

  bool Fail(const std::string& what) {
    error_ = "resources/" + file_ + ":" + std::to_string(lineNo_) + ": " + what;
    return false;
  }

  // A block that runs to the end of the file is reported where it starts.
  bool FailUnclosed(const std::string& what) {
    lineNo_ = blockLine_;
    return Fail(what);
  }

  // Reads the next line into tokens_; false at the end of the file (or on a bad line, with
  // error_ set and tokens_ cleared).
  bool Next() {
    while (lineNo_ < lines_.size()) {
      // The index steps on before the line is split, so a Fail from Tokenize or from a block
      // method already has the 1-based number of this line.
      const std::string& line = lines_[lineNo_++];
      tokens_.clear();
      // A line that can't be split still returns true, with a marker as its single token. That
      // keeps it apart from the end of the file, which returns false; callers therefore test
      // BadLine right after Next and before they look at the words.
      if (!Tokenize(line)) {
        tokens_.clear();
        tokens_.push_back(Token{"\x01", false});
        return true;
      }
      if (!tokens_.empty()) return true;
    }
    tokens_.clear();
    return false;
  }

  // Splits a line into tokens_, which the caller has emptied. Returns false for a string that
  // isn't closed on the same line, as strings can't run over several lines.
  bool Tokenize(const std::string& line) {
    size_t i = 0;
    while (i < line.size()) {
      char c = line[i];
      if (std::isspace(static_cast<unsigned char>(c))) {
        ++i;
        continue;
      }
      // A # starts a comment where a token could begin, unless a digit follows: "# note" is
      // dropped, while "#100" stays a token and can name a resource by number. Inside a word, as
      // in a#b, it is an ordinary character, because the word loop below doesn't stop at it.
      if (c == '#' && (i + 1 >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i + 1])))) break;
      if (c == '"') {
        Token t;
        t.quoted = true;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i++];
          if (d == '"') {
            closed = true;
            break;
          }
          // The escaped character is consumed here, so \" adds a quote and doesn't end the string.
          if (d == '\\' && i < line.size()) {
            char e = line[i++];
            switch (e) {
              case 'n': d = '\n'; break;
              case 't': d = '\t'; break;
              case 'r': d = '\r'; break;
              case 'a': d = '\a'; break;
              case '"': d = '"'; break;
              case '\\': d = '\\'; break;
              // An unknown escape keeps its backslash: "C:\dir" stays as written. "C:\new" does
              // not, because \n is a known escape and becomes a line break.
              default: t.text += '\\'; d = e; break;
            }
          }
          t.text += d;
        }
        if (!closed) {
          Fail("unterminated string");
          return false;
        }
        tokens_.push_back(t);
        continue;
      }
      // A word ends at white space or at a quote, so item"Open" gives the same two tokens as item
      // "Open". The character at i is neither of these, so the word has at least one character and
      // the outer loop moves on.
      size_t j = i;
      while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '"') ++j;
      tokens_.push_back(Token{line.substr(i, j - i), false});
      i = j;
    }
    return true;
  }

  bool BadLine() const { return tokens_.size() == 1 && tokens_[0].text == "\x01"; }

  // Converts an unquoted token that is a number from its first to its last character; 12x fails
  // because strtol stops at the x. Base 0 lets the prefix choose the base: 0x10 is 16, 010 is 8
  // and 10 is 10. On failure v is left alone and no message is set, so callers can try a token as
  // a number and then read it some other way.
  bool Number(const Token& t, long* v) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    long n = std::strtol(t.text.c_str(), &end, 0);
    if (*end) return false;
    *v = n;
    return true;
  }

  // Reads token index as a number, with a missing token treated like one that isn't a number. The
  // argument what completes the message, so "the width" gives "expected the width".
  bool Int(size_t index, int* v, const char* what) {
    long n;
    if (index >= tokens_.size() || !Number(tokens_[index], &n)) {
      return Fail(std::string("expected ") + what);
    }
    *v = static_cast<int>(n);
    return true;
  }

  // Numeric names take the "#n" form that ResourceKey also gives to integer names, so 100 and 0x64
  // both become "#100" and are found by the number 100. The quoted "100" stays plain text and is a
  // different name.
  bool Name(size_t index, std::string* name) {
    if (index >= tokens_.size() || tokens_[index].text.empty()) return Fail("expected a name");
    const Token& t = tokens_[index];
    long n;
    if (!t.quoted && Number(t, &n)) {
      *name = "#" + std::to_string(n);
    } else {
      *name = t.text;
    }
    return true;
  }

  bool IsEnd() const { return !tokens_.empty() && !tokens_[0].quoted && Lower(tokens_[0].text) == "end"; }

  // Reads lines into items up to the end that closes this level. A popup calls the method again
  // for its own lines, so each end closes the innermost open popup and the last one closes the
  // menu.
  bool ParseMenuItems(std::vector<MenuTemplateItem>& items, int depth) {
    for (;;) {
      if (!Next()) return FailUnclosed("menu without \'end\'");
      if (BadLine()) return false;
      if (IsEnd()) return true;
      std::string kw = Lower(tokens_[0].text);
      MenuTemplateItem item;
      if (kw == "separator") {
        item.flags = MF_SEPARATOR;
        items.push_back(item);
        continue;
      }
      if (kw != "item" && kw != "popup") return Fail("expected item, popup, separator or end");
      if (tokens_.size() < 2 || !tokens_[1].quoted) return Fail("expected the item's text in quotes");
      item.text = tokens_[1].text;
      // Index of the first option word. An item has its command id in token 2 and options from 3;
      // a popup has no id, so its options start at 2.
      size_t next = 2;
      if (kw == "item") {
        int id;
        if (!Int(2, &id, "the item's command id")) return false;
        item.id = static_cast<UINT>(id);
        next = 3;
      } else {
        item.flags |= MF_POPUP;
      }
      // Options add up in any order. They have to be read before a popup descends, since the
      // nested call replaces tokens_.
      for (size_t i = next; i < tokens_.size(); ++i) {
        std::string f = Lower(tokens_[i].text);
        if (f == "grayed") item.flags |= MF_GRAYED;
        else if (f == "disabled") item.flags |= MF_DISABLED;
        else if (f == "checked") item.flags |= MF_CHECKED;
        else if (f == "help") item.flags |= MF_HELP;
        else if (f == "menubreak") item.flags |= MF_MENUBREAK;
        else return Fail("unknown item option '" + tokens_[i].text + "'");
      }
      if (kw == "popup") {
        // The menu's own lines have depth 0, so popups can nest nine deep, found at depths 0 to 8;
        // a tenth is refused. The limit bounds the recursion whatever the file holds.
        if (depth > 8) return Fail("popups nested too deep");
        if (!ParseMenuItems(item.items, depth + 1)) return false;
      }
      items.push_back(item);
    }
  }

  // The key, not the name as written, decides what counts as twice: "Main" and "MAIN" share one
  // key. Each kind has its own map, so a menu and a dialog may have the same name.
  bool ParseMenu(ResourceSet& set) {
    MenuTemplate m;
    if (!Name(1, &m.name)) return false;
    std::string key = ResourceKey(m.name.c_str());
    if (set.menus.count(key)) return Fail("menu '" + m.name + "' defined twice");
    if (!ParseMenuItems(m.items, 0)) return false;
    set.menus[key] = m;
    return true;
  }

  // Reads lines of a key and a command id. A quoted key is matched as a character and an unquoted
  // one as a virtual key, with its modifiers if it has any.
  bool ParseAccel(ResourceSet& set) {
    AccelTemplate a;
    if (!Name(1, &a.name)) return false;
    std::string key = ResourceKey(a.name.c_str());
    if (set.accels.count(key)) return Fail("accelerators '" + a.name + "' defined twice");
    for (;;) {
      if (!Next()) return FailUnclosed("accelerators without \'end\'");
      if (BadLine()) return false;
      if (IsEnd()) break;
      int cmd;
      // Int sets its own message, but this Fail replaces it, so a wrong word count and a bad id
      // are reported alike.
      if (tokens_.size() != 2 || !Int(1, &cmd, "a command id")) return Fail("expected KEY ID");
      BYTE flags = 0;
      WORD k = 0;
      if (tokens_[0].quoted) {
        // The length is taken after escapes are resolved, so "\t" counts as one character while
        // "^C" has two and is refused.
        if (tokens_[0].text.size() != 1) return Fail("a character accelerator is one character");
        // The step through unsigned char keeps bytes above 127 in range: where char is signed,
        // 0xE9 would otherwise widen to 0xFFE9 and not 0x00E9.
        k = static_cast<unsigned char>(tokens_[0].text[0]);
      } else {
        KeyChord chord;
        if (!ParseKeyChord(tokens_[0].text, &chord)) return Fail("unknown key '" + tokens_[0].text + "'");
        flags = FVIRTKEY;
        if (chord.ctrl) flags |= FCONTROL;
        if (chord.alt) flags |= FALT;
        if (chord.shift) flags |= FSHIFT;
        k = static_cast<WORD>(chord.vk);
      }
      a.entries.push_back({flags, {k, static_cast<WORD>(cmd)}});
    }
    set.accels[key] = a;
    return true;
  }

  // A strings block has no name and writes straight into the file's set, so a file may hold
  // several blocks as long as no id repeats between them.
  bool ParseStrings(ResourceSet& set) {
    for (;;) {
      if (!Next()) return FailUnclosed("strings without \'end\'");
      if (BadLine()) return false;
      if (IsEnd()) return true;
      int id;
      if (tokens_.size() != 2 || !tokens_[1].quoted || !Int(0, &id, "a string id")) {
        return Fail("expected ID \"text\"");
      }
      if (set.strings.count(static_cast<UINT>(id))) return Fail("string " + std::to_string(id) + " defined twice");
      set.strings[static_cast<UINT>(id)] = tokens_[1].text;
    }
  }

  // Adds the bits of one style word to style and never clears any. The word is tried as a number,
  // then among the words of the control's class, then among the common ones. An empty cls, as used
  // for the dialog itself, leaves just numbers and common words.
  bool StyleWord(const std::string& word, const std::string& cls, DWORD* style) {
    long n;
    Token t{word, false};
    // A plain number such as 0x10 is added as raw bits. The word 3state is not taken for a number,
    // since strtol stops at the s, and so it reaches the button table.
    if (Number(t, &n)) {
      *style |= static_cast<DWORD>(n);
      return true;
    }
    static const std::map<std::string, DWORD> common = {
        {"child", WS_CHILD}, {"visible", WS_VISIBLE}, {"disabled", WS_DISABLED}, {"group", WS_GROUP},
        {"tabstop", WS_TABSTOP}, {"border", WS_BORDER}, {"vscroll", WS_VSCROLL}, {"hscroll", WS_HSCROLL},
        {"popup", WS_POPUP}, {"caption", WS_CAPTION}, {"sysmenu", WS_SYSMENU}, {"thickframe", WS_THICKFRAME},
        {"dlgframe", WS_DLGFRAME}, {"modalframe", DS_MODALFRAME}, {"minimizebox", WS_MINIMIZEBOX},
        {"maximizebox", WS_MAXIMIZEBOX}, {"clipchildren", WS_CLIPCHILDREN}, {"clipsiblings", WS_CLIPSIBLINGS},
        {"sysmodal", DS_SYSMODAL}, {"setfont", DS_SETFONT}, {"absalign", DS_ABSALIGN}, {"noidlemsg", DS_NOIDLEMSG}};
    static const std::map<std::string, DWORD> edit = {
        {"left", ES_LEFT}, {"center", ES_CENTER}, {"right", ES_RIGHT}, {"multiline", ES_MULTILINE},
        {"uppercase", ES_UPPERCASE}, {"lowercase", ES_LOWERCASE}, {"password", ES_PASSWORD},
        {"autovscroll", ES_AUTOVSCROLL}, {"autohscroll", ES_AUTOHSCROLL}, {"nohidesel", ES_NOHIDESEL},
        {"readonly", ES_READONLY}, {"wantreturn", ES_WANTRETURN}, {"oemconvert", ES_OEMCONVERT}};
    static const std::map<std::string, DWORD> stat = {
        {"left", SS_LEFT}, {"center", SS_CENTER}, {"right", SS_RIGHT}, {"icon", SS_ICON},
        {"blackrect", SS_BLACKRECT}, {"grayrect", SS_GRAYRECT}, {"whiterect", SS_WHITERECT},
        {"blackframe", SS_BLACKFRAME}, {"grayframe", SS_GRAYFRAME}, {"whiteframe", SS_WHITEFRAME},
        {"simple", SS_SIMPLE}, {"noprefix", SS_NOPREFIX}, {"leftnowordwrap", SS_LEFTNOWORDWRAP}};
    static const std::map<std::string, DWORD> button = {
        {"pushbutton", BS_PUSHBUTTON}, {"defpushbutton", BS_DEFPUSHBUTTON}, {"checkbox", BS_CHECKBOX},
        {"autocheckbox", BS_AUTOCHECKBOX}, {"radiobutton", BS_RADIOBUTTON}, {"3state", BS_3STATE},
        {"auto3state", BS_AUTO3STATE}, {"groupbox", BS_GROUPBOX}, {"autoradiobutton", BS_AUTORADIOBUTTON},
        {"lefttext", BS_LEFTTEXT}};
    static const std::map<std::string, DWORD> list = {
        {"notify", LBS_NOTIFY}, {"sort", LBS_SORT}, {"noredraw", LBS_NOREDRAW}, {"multiplesel", LBS_MULTIPLESEL},
        {"hasstrings", LBS_HASSTRINGS}, {"usetabstops", LBS_USETABSTOPS}, {"nointegralheight", LBS_NOINTEGRALHEIGHT},
        {"wantkeyboardinput", LBS_WANTKEYBOARDINPUT}, {"extendedsel", LBS_EXTENDEDSEL},
        {"disablenoscroll", LBS_DISABLENOSCROLL}};
    static const std::map<std::string, DWORD> combo = {
        {"simple", CBS_SIMPLE}, {"dropdown", CBS_DROPDOWN}, {"dropdownlist", CBS_DROPDOWNLIST},
        {"autohscroll", CBS_AUTOHSCROLL}, {"sort", CBS_SORT}, {"hasstrings", CBS_HASSTRINGS},
        {"oemconvert", CBS_OEMCONVERT}, {"nointegralheight", CBS_NOINTEGRALHEIGHT},
        {"disablenoscroll", CBS_DISABLENOSCROLL}};
    static const std::map<std::string, DWORD> bar = {{"horz", SBS_HORZ}, {"vert", SBS_VERT}};
    std::string w = Lower(word);
    std::string c = Lower(cls);
    const std::map<std::string, DWORD>* specific = nullptr;
    // The same word can stand for different bits in different classes: simple is SS_SIMPLE for a
    // static and CBS_SIMPLE for a combobox. Class names are compared in lower case, and a class
    // not named here gets the common words alone.
    if (c == "edit") specific = &edit;
    else if (c == "static" || c == "borstatic") specific = &stat;
    else if (c == "button" || c == "borbtn" || c == "borcheck" || c == "borradio" || c == "borshade") specific = &button;
    else if (c == "listbox") specific = &list;
    else if (c == "combobox") specific = &combo;
    else if (c == "scrollbar") specific = &bar;
    if (specific) {
      auto it = specific->find(w);
      if (it != specific->end()) {
        *style |= it->second;
        return true;
      }
    }
    auto it = common.find(w);
    if (it != common.end()) {
      *style |= it->second;
      return true;
    }
    return Fail("unknown style '" + word + "'" + (cls.empty() ? "" : " for " + cls));
  }

  // Reads the heading with position and size, then property lines and control lines in any order.
  // Controls are stored in the order of their lines.
  bool ParseDialog(ResourceSet& set) {
    DialogTemplate d;
    if (!Name(1, &d.name)) return false;
    if (!Int(2, &d.x, "x") || !Int(3, &d.y, "y") || !Int(4, &d.cx, "width") || !Int(5, &d.cy, "height")) return false;
    if (tokens_.size() != 6) return Fail("expected dialog NAME X Y WIDTH HEIGHT");
    std::string key = ResourceKey(d.name.c_str());
    if (set.dialogs.count(key)) return Fail("dialog '" + d.name + "' defined twice");
    // Style of a dialog that has no style line.
    d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    for (;;) {
      if (!Next()) return FailUnclosed("dialog without \'end\'");
      if (BadLine()) return false;
      if (IsEnd()) break;
      std::string kw = Lower(tokens_[0].text);
      if (kw == "caption") {
        if (tokens_.size() != 2 || !tokens_[1].quoted) return Fail("expected caption \"text\"");
        d.caption = tokens_[1].text;
        continue;
      }
      if (kw == "class") {
        if (tokens_.size() != 2) return Fail("expected class NAME");
        d.className = tokens_[1].text;
        continue;
      }
      if (kw == "menu") {
        // Going through Name gives a numeric menu the same "#n" form as in a menu heading, so both
        // lead to the same key.
        if (!Name(1, &d.menu)) return false;
        continue;
      }
      if (kw == "style") {
        // A style line replaces the default and any earlier style line instead of adding to them;
        // whatever the dialog should keep, such as caption, must be listed again.
        d.style = 0;
        for (size_t i = 1; i < tokens_.size(); ++i) {
          if (!StyleWord(tokens_[i].text, "", &d.style)) return false;
        }
        continue;
      }
      if (kw == "font") continue;  // every dialog uses the display font
      DialogControlTemplate c;
      size_t at = 1;
      // Every control starts as a visible child. Shorthand bits and style words are added on top,
      // so no word on the line can take these two away.
      DWORD base = WS_CHILD | WS_VISIBLE;
      // Keywords that stand for a class together with its usual style. Radio buttons, group boxes
      // and scroll bars get no WS_TABSTOP here; a line that wants it adds the word tabstop.
      static const std::map<std::string, std::pair<const char*, DWORD>> shorthand = {
          {"pushbutton", {"BUTTON", BS_PUSHBUTTON | WS_TABSTOP}},
          {"defpushbutton", {"BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP}},
          {"checkbox", {"BUTTON", BS_CHECKBOX | WS_TABSTOP}},
          {"autocheckbox", {"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP}},
          {"radiobutton", {"BUTTON", BS_RADIOBUTTON}},
          {"autoradiobutton", {"BUTTON", BS_AUTORADIOBUTTON}},
          {"groupbox", {"BUTTON", BS_GROUPBOX}},
          {"ltext", {"STATIC", SS_LEFT | WS_GROUP}},
          {"ctext", {"STATIC", SS_CENTER | WS_GROUP}},
          {"rtext", {"STATIC", SS_RIGHT | WS_GROUP}},
          {"edittext", {"EDIT", ES_LEFT | WS_BORDER | WS_TABSTOP}},
          {"listbox", {"LISTBOX", LBS_NOTIFY | WS_BORDER | WS_TABSTOP}},
          {"combobox", {"COMBOBOX", WS_TABSTOP}},
          {"scrollbar", {"SCROLLBAR", 0}}};
      if (kw == "control") {
        // The class must be unquoted, which catches a line that leaves it out and starts with the
        // control's text.
        if (tokens_.size() < 2 || tokens_[1].quoted) return Fail("expected control CLASS \"text\" ID X Y W H");
        c.className = tokens_[1].text;
        at = 2;
      } else if (auto it = shorthand.find(kw); it != shorthand.end()) {
        c.className = it->second.first;
        base |= it->second.second;
      } else {
        return Fail("unknown dialog line '" + tokens_[0].text + "'");
      }
      // From here both forms are read alike, counted from the text at index at. For pushbutton
      // "OK" 1 10 20 50 14 the text is token 1, the id token 2, the position and size tokens 3 to
      // 6, and style words start at 7; with control they all sit one further on.
      if (at >= tokens_.size() || !tokens_[at].quoted) return Fail("expected the control's text in quotes");
      c.text = tokens_[at].text;
      if (!Int(at + 1, &c.id, "the control id") || !Int(at + 2, &c.x, "x") || !Int(at + 3, &c.y, "y") ||
          !Int(at + 4, &c.cx, "width") || !Int(at + 5, &c.cy, "height")) {
        return false;
      }
      c.style = base;
      for (size_t i = at + 6; i < tokens_.size(); ++i) {
        if (!StyleWord(tokens_[i].text, c.className, &c.style)) return false;
      }
      d.controls.push_back(c);
    }
    set.dialogs[key] = d;
    return true;
  }

  // Reads a bitmap given by a text, by rows of characters, or by both. A repeated text line
  // replaces the earlier one, while rows add up.
  bool ParseBitmap(ResourceSet& set) {
    BitmapResource b;
    if (!Name(1, &b.name)) return false;
    if (!Int(2, &b.width, "the width") || !Int(3, &b.height, "the height")) return false;
    // The size is settled before any row is read, because each row is checked against the width as
    // it arrives.
    if (b.width <= 0 || b.height <= 0 || b.width > 256 || b.height > 256) return Fail("bitmap size out of range");
    std::string key = ResourceKey(b.name.c_str());
    if (set.bitmaps.count(key)) return Fail("bitmap '" + b.name + "' defined twice");
    for (;;) {
      if (!Next()) return FailUnclosed("bitmap without \'end\'");
      if (BadLine()) return false;
      if (IsEnd()) break;
      std::string kw = Lower(tokens_[0].text);
      if (kw == "text" && tokens_.size() == 2 && tokens_[1].quoted) {
        b.cellText = tokens_[1].text;
      } else if (kw == "row" && tokens_.size() == 2 && tokens_[1].quoted) {
        if (static_cast<int>(tokens_[1].text.size()) != b.width) return Fail("row length differs from the width");
        b.rows.push_back(tokens_[1].text);
      } else {
        return Fail("expected text \"...\", row \"...\" or end");
      }
    }
    // Rows may be left out altogether, but once there is one there must be exactly as many as the
    // height: a bitmap of height 16 with 15 rows is refused.
    if (!b.rows.empty() && static_cast<int>(b.rows.size()) != b.height) return Fail("row count differs from the height");
    set.bitmaps[key] = b;
    return true;
  }

  // A cursor is a single line with no end: a name and one of the shapes below, stored in lower
  // case whatever the file's spelling.
  bool ParseCursor(ResourceSet& set) {
    std::string name;
    if (!Name(1, &name)) return false;
    if (tokens_.size() != 3) return Fail("expected cursor NAME SHAPE");
    static const char* shapes[] = {"arrow", "ibeam", "wait", "cross", "uparrow", "sizeall", "no", "help"};
    std::string shape = Lower(tokens_[2].text);
    bool known = false;
    for (const char* s : shapes) known = known || shape == s;
    if (!known) return Fail("unknown cursor shape '" + tokens_[2].text + "'");
    set.cursors[ResourceKey(name.c_str())] = shape;
    return true;
  }
};

}  // namespace

// Adds the entries of one text to set, or leaves set as it was and returns false. The message is
// written on failure alone, and error may be null.
bool ParseResourceText(const std::string& fileName, const std::string& text, ResourceSet& set, std::string* error) {
  Parser p(fileName, text);
  return p.Parse(set, error);
}

}  // namespace platform
