// A tiny reader for the JSON values of a JSON-lines file: objects, arrays, integers,
// strings, true/false/null. Enough for the instruction case file; leaves out floating
// point numbers and string escapes other than the plain ones.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace jsonl {

// One parsed JSON value. The kind says which field counts: i for Int and for Bool (0 or 1), s for
// Str, a for Arr, o for Obj.
struct Value {
  enum Kind { Null, Bool, Int, Str, Arr, Obj } kind = Null;
  int64_t i = 0;
  std::string s;
  std::vector<Value> a;
  std::map<std::string, Value> o;

  // A missing key, or a value that is no object, yields a shared Null value, so lookups can be
  // chained without inserting or throwing. Has tells a missing key from an explicit null.
  const Value& operator[](const std::string& k) const {
    static const Value none;
    auto it = o.find(k);
    return it == o.end() ? none : it->second;
  }
  bool Has(const std::string& k) const { return o.count(k) != 0; }
};

// Recursive descent over its own copy of the text. Parse does not rewind p_, so each text needs a
// new Parser.
class Parser {
 public:
  explicit Parser(const std::string& text) : t_(text) {}
  // False on malformed input; error() says where.
  bool Parse(Value& out) {
    ok_ = true;
    ParseValue(out);
    Skip();
    // After an error p_ is already at the end, so this adds no second complaint.
    if (p_ != t_.size()) Fail("trailing characters");
    return ok_;
  }
  const std::string& error() const { return err_; }

 private:
  // Keeps the first message and moves p_ to the end, which makes the loops and Eat calls of the
  // callers give up as the recursion unwinds.
  void Fail(const char* what) {
    if (ok_) err_ = std::string(what) + " at offset " + std::to_string(p_);
    ok_ = false;
    p_ = t_.size();
  }
  void Skip() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\r' || t_[p_] == '\n'))
      p_++;
  }
  bool Eat(char c) {
    Skip();
    if (p_ < t_.size() && t_[p_] == c) {
      p_++;
      return true;
    }
    return false;
  }
  void ParseString(std::string& s) {
    if (!Eat('"')) return Fail("string expected");
    while (p_ < t_.size() && t_[p_] != '"') {
      char c = t_[p_++];
      // A backslash just yields the character behind it, so an escaped quote does not end the
      // string.
      if (c == '\\' && p_ < t_.size()) c = t_[p_++];
      s += c;
    }
    if (!Eat('"')) Fail("unterminated string");
  }
  // Fills v in place and expects it freshly constructed, since digits, characters and elements are
  // added to what it holds.
  void ParseValue(Value& v) {
    Skip();
    if (p_ >= t_.size()) return Fail("value expected");
    char c = t_[p_];
    if (c == '{') {
      p_++;
      v.kind = Value::Obj;
      if (Eat('}')) return;
      do {
        std::string k;
        ParseString(k);
        if (!Eat(':')) return Fail("':' expected");
        ParseValue(v.o[k]);
      } while (ok_ && Eat(','));
      if (!Eat('}')) Fail("'}' expected");
    } else if (c == '[') {
      p_++;
      v.kind = Value::Arr;
      if (Eat(']')) return;
      do {
        v.a.emplace_back();
        // The reference stays valid during the recursion, which grows the child and not this
        // array.
        ParseValue(v.a.back());
      } while (ok_ && Eat(','));
      if (!Eat(']')) Fail("']' expected");
    } else if (c == '"') {
      v.kind = Value::Str;
      ParseString(v.s);
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      v.kind = Value::Int;
      bool neg = c == '-';
      if (neg) p_++;
      size_t start = p_;
      while (p_ < t_.size() && t_[p_] >= '0' && t_[p_] <= '9') v.i = v.i * 10 + (t_[p_++] - '0');
      // Catches a lone minus sign. With 1.5 the loop stops at the point, and the caller then fails
      // on the leftover text.
      if (p_ == start) return Fail("digits expected");
      if (neg) v.i = -v.i;
    } else if (t_.compare(p_, 4, "true") == 0 || t_.compare(p_, 5, "false") == 0) {
      v.kind = Value::Bool;
      v.i = t_[p_] == 't';
      p_ += v.i ? 4 : 5;
    } else if (t_.compare(p_, 4, "null") == 0) {
      p_ += 4;
    } else {
      Fail("unexpected character");
    }
  }

  std::string t_;
  size_t p_ = 0;
  bool ok_ = true;
  std::string err_;
};

}  // namespace jsonl
