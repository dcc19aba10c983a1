/*
 * Parses JSON text into a simdjson document and reads its values through light views, each holding
 * either a document pointer with an index into the parser's flat tape or a pointer to an owned
 * Json. JsonDocument::parse fills the document and root() gives the first view; lookups and
 * iterators step along the tape from there, and to_json copies a value out. When the parser
 * refuses a text, a slower hand-written walk over the same text looks for the line and column of
 * the fault. Parsing again into a document reuses its storage, so views of the earlier text end
 * there.
 */
#include "platform/data/json_document.h"

#include <simdjson.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>

namespace engine {

// Readers reserve kJsonPadding spare bytes so that the parser can read past the end of a text in
// place; a simdjson that wanted more would break that, so the build stops here.
static_assert(simdjson::SIMDJSON_PADDING <= kJsonPadding);

namespace {

using simdjson::internal::tape_ref;
using simdjson::internal::tape_type;

// The tape is an array of 64-bit words: each value starts with a word that carries its type, and a
// number keeps its bits in the word after that.
tape_type type_at(const simdjson::dom::document* doc, std::size_t index) {
  return tape_ref(doc, index).tape_ref_type();
}

// Index of the word that follows the whole value: one further for a string or literal, two for a
// number, and past the closing bracket for an array or object.
std::size_t after(const simdjson::dom::document* doc, std::size_t index) {
  return tape_ref(doc, index).after_element();
}

// --- finding where a text stops being JSON ---------------------------------
//
// The parser says only what kind of fault it met. This walk runs only after
// a failure and finds the first fault with its line and column, so that a
// designer can go straight to it.
class Diagnosis {
 public:
  // Holds only a view of the text, which must outlive the walk. The walking methods return true
  // with i_ just past what they read, or false with i_ at the fault and error_ set.
  Diagnosis(std::string_view text, int max_depth) : s_(text), max_depth_(max_depth) {}

  // The first fault, or empty when none was found.
  std::string run() {
    skip_space();
    if (i_ >= s_.size()) return fail("malformed JSON", "the text is empty");
    if (!value(0)) return error_;
    skip_space();
    if (i_ < s_.size()) return fail("malformed JSON", "expected the end of the text");
    return {};
  }

 private:
  // Turns i_ into a line and column by counting from the start, which is affordable because it
  // happens once, at the first fault. Columns count bytes from 1, so a two-byte character moves
  // the column by two.
  std::string fail(const char* what, const std::string& detail) {
    std::size_t line = 1, column = 1;
    for (std::size_t k = 0; k < i_ && k < s_.size(); ++k) {
      if (s_[k] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    error_ = std::string(what) + " (at line " + std::to_string(line) + ", column " +
             std::to_string(column) + ": " + detail + ")";
    return error_;
  }
  // Bytes outside printable ASCII are named by number, so a stray tab reads as "byte 9" and half a
  // UTF-8 character never lands in the message.
  std::string got() const {
    if (i_ >= s_.size()) return "the end of the text";
    const char c = s_[i_];
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return "byte " + std::to_string(static_cast<unsigned char>(c));
    return std::string("'") + c + "'";
  }
  // The result is false every time, so a caller can record the fault and give up in one return
  // statement.
  bool expect(const char* what) {
    fail("malformed JSON", std::string("expected ") + what + ", got " + got());
    return false;
  }
  void skip_space() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r'))
      ++i_;
  }
  // On a mismatch i_ stays at the word's first letter. What follows the word is left to the
  // caller: in "truex" the x is reported as unexpected after a complete value.
  bool literal(std::string_view word) {
    if (s_.substr(i_, word.size()) != word) return expect("a value");
    i_ += word.size();
    return true;
  }
  // depth is the number of arrays and objects already open around this value.
  bool value(int depth) {
    skip_space();
    if (i_ >= s_.size()) return expect("a value");
    switch (s_[i_]) {
      case '{':
      case '[':
        // Checked before descending, which also bounds the recursion of this walk. With a limit of
        // 2, "[[[" fails at the third bracket, where depth is 2.
        if (depth >= max_depth_) {
          fail(("nested deeper than " + std::to_string(max_depth_) + " levels").c_str(),
               "one level too many opens here");
          return false;
        }
        return s_[i_] == '{' ? object(depth + 1) : array(depth + 1);
      case '"':
        return string();
      case 't':
        return literal("true");
      case 'f':
        return literal("false");
      case 'n':
        return literal("null");
      default:
        return number();
    }
  }
  // Entered with i_ on the opening brace; depth already includes this object.
  bool object(int depth) {
    ++i_;
    skip_space();
    if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
    for (;;) {
      skip_space();
      if (i_ >= s_.size() || s_[i_] != '"') return expect("a key in double quotes");
      if (!string()) return false;
      skip_space();
      if (i_ >= s_.size() || s_[i_] != ':') return expect("':'");
      ++i_;
      if (!value(depth)) return false;
      skip_space();
      // After a comma the loop demands another key, so {"a":1,} is reported at the brace as a
      // missing key.
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == '}') return ++i_, true;
      return expect("',' or '}'");
    }
  }
  bool array(int depth) {
    ++i_;
    skip_space();
    if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
    for (;;) {
      if (!value(depth)) return false;
      skip_space();
      // A comma must be followed by a value, so [1,] fails inside value() at the closing bracket.
      if (i_ < s_.size() && s_[i_] == ',') {
        ++i_;
        continue;
      }
      if (i_ < s_.size() && s_[i_] == ']') return ++i_, true;
      return expect("',' or ']'");
    }
  }
  // Entered with i_ on the opening quote. It only checks the text and decodes nothing, and serves
  // keys and values alike.
  bool string() {
    ++i_;
    while (i_ < s_.size()) {
      const auto c = static_cast<unsigned char>(s_[i_]);
      if (c == '"') return ++i_, true;
      if (c < 0x20) return expect("a character of text (control characters must be escaped)");
      if (c == '\\') {
        ++i_;
        // A backslash as the last byte leaves the loop and is reported as a missing closing quote.
        if (i_ >= s_.size()) break;
        const char e = s_[i_];
        if (e == 'u') {
          for (int k = 1; k <= 4; ++k)
            if (i_ + k >= s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[i_ + k]))) {
              i_ += static_cast<std::size_t>(k);
              return expect("four hex digits after \\u");
            }
          // Steps over the u and its four digits.
          i_ += 5;
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos)
          return expect("an escape (\\\" \\\\ \\/ \\b \\f \\n \\r \\t \\uXXXX)");
        ++i_;
        continue;
      }
      if (c >= 0x80) {
        // Multi-byte characters are stepped over whole; on a bad one i_ stays on its first byte.
        const std::size_t n = utf8_run(i_);
        if (n == 0) return fail("malformed JSON", "text that is not UTF-8"), false;
        i_ += n;
        continue;
      }
      ++i_;
    }
    return expect("the closing '\"' of a string");
  }
  // Length in bytes of the character starting at `at`, or 0 when the lead byte, the length or a
  // following byte does not fit. The lead byte gives the length: 0xC3 masked with 0xE0 is 0xC0, so
  // two bytes, and the second must look like 10xxxxxx.
  std::size_t utf8_run(std::size_t at) const {
    const auto c = static_cast<unsigned char>(s_[at]);
    const std::size_t n = (c & 0xE0) == 0xC0   ? 2
                          : (c & 0xF0) == 0xE0 ? 3
                          : (c & 0xF8) == 0xF0 ? 4
                                               : 0;
    if (n == 0 || at + n > s_.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
      if ((static_cast<unsigned char>(s_[at + k]) & 0xC0) != 0x80) return 0;
    return n;
  }
  // Follows JSON's own number grammar, which is narrower than what strtod accepts, then checks
  // that the value can be stored. It is also where any character that starts no value ends up,
  // hence "expected a value".
  bool number() {
    const std::size_t start = i_;
    auto digit = [this] { return i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9'; };
    if (i_ < s_.size() && s_[i_] == '-') ++i_;
    if (!digit()) return expect("a value");
    // A leading zero stands alone: for 012 the walk stops after the 0 and the caller reports the
    // 1.
    if (s_[i_] == '0') {
      ++i_;
    } else {
      while (digit()) ++i_;
    }
    bool whole = true;
    if (i_ < s_.size() && s_[i_] == '.') {
      whole = false;
      ++i_;
      if (!digit()) return expect("a digit after '.'");
      while (digit()) ++i_;
    }
    if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
      whole = false;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
      if (!digit()) return expect("a digit in the exponent");
      while (digit()) ++i_;
    }
    const std::string_view text = s_.substr(start, i_ - start);
    bool in_range = true;
    // Whole numbers may use the signed or the unsigned 64-bit range. 9223372036854775808 is too
    // big for the first but fits the second; the same digits after a minus sign get no second try
    // beyond the signed one.
    if (whole) {
      std::int64_t si = 0;
      std::uint64_t ui = 0;
      const char* b = text.data();
      const char* e = text.data() + text.size();
      in_range = std::from_chars(b, e, si).ec == std::errc() ||
                 (text[0] != '-' && std::from_chars(b, e, ui).ec == std::errc());
    } else {
      // strtod needs a terminated string, so the slice is copied. 1e400 comes back infinite and is
      // refused, while a number too small for a double ends near zero and passes.
      in_range = std::isfinite(std::strtod(std::string(text).c_str(), nullptr));
    }
    if (!in_range) {
      // Goes back to the number's first character so that the position names the number and not
      // what follows it.
      i_ = start;
      fail("a number is out of range", whole ? "a whole number past 64 bits" : "past a double");
      return false;
    }
    return true;
  }

  std::string_view s_;
  int max_depth_;
  // Byte offset of the next character to read, and after a failure the place of the fault.
  std::size_t i_ = 0;
  std::string error_;
};

// The parsers are per thread, so no lock is needed, and the returned reference stays good when
// more limits are added because map nodes do not move.
simdjson::dom::parser& parser_for_depth(int max_depth) {
  // One parser per nesting limit keeps its buffers between files.
  thread_local std::map<int, simdjson::dom::parser> parsers;
  auto it = parsers.find(max_depth);
  if (it == parsers.end()) {
    it = parsers.try_emplace(max_depth).first;
    // A failure here (no memory) shows again, as an error, in the parse.
    const simdjson::error_code ignored =
        it->second.allocate(simdjson::SIMDJSON_PADDING, static_cast<std::size_t>(max_depth));
    (void)ignored;
  }
  return it->second;
}

}  // namespace

// --- documents -------------------------------------------------------------

JsonDocument::JsonDocument() = default;
// Moving hands over the heap document itself, so views of it keep working under the new owner. The
// source is left without a document and its root reads as null.
JsonDocument::JsonDocument(JsonDocument&&) noexcept = default;
JsonDocument& JsonDocument::operator=(JsonDocument&&) noexcept = default;
// Defined here because the header only declares simdjson's document, and unique_ptr needs the full
// type to delete it.
JsonDocument::~JsonDocument() = default;

// Clearing parsed_ first means that every failing return leaves root() null, whatever the document
// held before. The parser copies strings into the document, so `text` may go away afterwards.
bool JsonDocument::parse(const std::string& text, int max_depth, std::string& error) {
  parsed_ = false;
  if (!doc_) doc_ = std::make_unique<simdjson::dom::document>();
  simdjson::error_code code = parser_for_depth(max_depth).parse_into_document(*doc_, text).error();
  if (code == simdjson::DEPTH_ERROR) {
    // The parser counts a value inside the deepest array as a level of its
    // own; the limit counts arrays and objects. At the edge, look again.
    error = Diagnosis(text, max_depth).run();
    // A fault found here is final, be it real nesting past the limit or broken syntax. Only a text
    // that passes the walk earns the second try.
    if (!error.empty()) return false;
    // One level more makes room for the innermost value; the walk above has already shown that the
    // brackets themselves keep to max_depth.
    code = parser_for_depth(max_depth + 1).parse_into_document(*doc_, text).error();
  }
  if (!code) {
    parsed_ = true;
    return true;
  }
  error = Diagnosis(text, max_depth).run();
  // The walk and the parser are separate readers, so the walk may find nothing in a text the
  // parser refused. The parser's code then supplies a message without a position.
  if (error.empty()) {
    if (code == simdjson::DEPTH_ERROR)
      error = "nested deeper than " + std::to_string(max_depth) + " levels";
    else if (code == simdjson::NUMBER_ERROR)
      error = "a number is out of range";
    else
      error = std::string("malformed JSON (") + simdjson::error_message(code) + ")";
  }
  return false;
}

JsonView JsonDocument::root() const {
  if (!parsed_) return {};
  return JsonView(doc_.get(), 1);  // after the tape's root word
}

// --- views -----------------------------------------------------------------

JsonType JsonView::type() const {
  // The order matters for all readers below: an owned Json answers for itself, a view of nothing
  // is null, and only then is the tape read.
  if (owned_) return owned_->type();
  if (!doc_) return value_t::null;
  switch (type_at(doc_, index_)) {
    case tape_type::START_ARRAY:
      return value_t::array;
    case tape_type::START_OBJECT:
      return value_t::object;
    case tape_type::STRING:
      return value_t::string;
    case tape_type::INT64:
      return value_t::number_integer;
    case tape_type::UINT64:
      return value_t::number_unsigned;
    case tape_type::DOUBLE:
      return value_t::number_float;
    case tape_type::TRUE_VALUE:
    case tape_type::FALSE_VALUE:
      return value_t::boolean;
    default:
      return value_t::null;
  }
}

std::size_t JsonView::size() const {
  if (owned_) return owned_->size();
  if (!doc_) return 0;
  const tape_ref ref(doc_, index_);
  switch (ref.tape_ref_type()) {
    case tape_type::START_ARRAY:
    case tape_type::START_OBJECT: {
      const std::uint32_t count = ref.scope_count();
      if (count < simdjson::internal::JSON_COUNT_MASK) return count;
      // The count saturates: walk the rest.
      std::size_t n = 0;
      // Each step is one element or one member, the same unit the stored count uses.
      for (auto it = begin(); it != end(); ++it) ++n;
      return n;
    }
    case tape_type::NULL_VALUE:
      return 0;
    default:
      return 1;
  }
}

// A missing key gives an empty view, which again reads as null, so chained lookups need no check
// at each step.
JsonView JsonView::operator[](std::string_view key) const {
  const iterator it = find(key);
  return it == end() ? JsonView() : *it;
}

JsonView JsonView::operator[](std::size_t index) const {
  if (owned_) return (*owned_)[index];
  if (!is_array()) return {};
  auto it = begin();
  // Elements differ in width on the tape, so the index is reached by walking; a loop over an array
  // should use the iterator. A negative int index arrives as a huge number and simply runs into
  // the end.
  for (std::size_t k = 0; k < index && it != end(); ++k) ++it;
  return it == end() ? JsonView() : *it;
}

JsonView::iterator JsonView::find(std::string_view key) const {
  if (owned_) {
    iterator it;
    it.owned_ = owned_->find(key);
    it.in_object_ = true;
    return it;
  }
  // For an array or a plain value this equals what end() gives the caller, so the comparison with
  // end() works for any kind.
  if (!is_object()) return end();
  // The last member of that name counts, as in an owned value.
  iterator found = end();
  // No early stop is possible, since a later member may carry the same name; every lookup costs a
  // pass over the whole object.
  for (iterator it = begin(), e = end(); it != e; ++it)
    if (it.key() == key) found = it;
  return found;
}

bool JsonView::contains(std::string_view key) const {
  return find(key) != end();
}

JsonView::iterator JsonView::begin() const {
  iterator it;
  if (owned_) {
    it.owned_ = owned_->begin();
    it.in_object_ = owned_->is_object();
    return it;
  }
  const value_t t = type();
  if (t != value_t::array && t != value_t::object) return end();
  it.doc_ = doc_;
  // The first word inside the brackets. In an empty array this is already the closing bracket, so
  // begin equals end: opening at 1, closing at 2, and both iterators hold 2.
  it.index_ = index_ + 1;
  it.in_object_ = t == value_t::object;
  return it;
}

JsonView::iterator JsonView::end() const {
  iterator it;
  if (owned_) {
    it.owned_ = owned_->end();
    it.in_object_ = owned_->is_object();
    return it;
  }
  const value_t t = type();
  if (t != value_t::array && t != value_t::object) return it;
  it.doc_ = doc_;
  // For [7] the words are bracket 1, number 2 and 3, bracket 4; the element after the array is 5,
  // so the end is 4, where stepping past the 7 also lands.
  it.index_ = after(doc_, index_) - 1;  // the closing bracket
  it.in_object_ = t == value_t::object;
  return it;
}

std::string_view JsonView::iterator::key() const {
  if (!in_object_) throw JsonError("cannot use key() on an iterator that is not over an object");
  if (!doc_) return owned_.key();
  return tape_ref(doc_, index_).get_string_view();
}

JsonView JsonView::iterator::current() const {
  if (!doc_) return JsonView(*owned_);
  // A key takes one word, so a member's value starts right behind it.
  return JsonView(doc_, in_object_ ? index_ + 1 : index_);
}

JsonView::iterator& JsonView::iterator::operator++() {
  if (!doc_) {
    ++owned_;
  } else if (in_object_) {
    // In {"a":7,"b":8} key a is at 2 and its value at 3 and 4, so the step goes from 2 to 5, the
    // key b.
    index_ = after(doc_, index_ + 1);  // past the key and its value
  } else {
    index_ = after(doc_, index_);
  }
  return *this;
}

void JsonView::wrong_type(const char* wanted) const {
  throw JsonError(std::string("type must be ") + wanted + ", but is " + type_name());
}

bool JsonView::bool_value() const {
  if (owned_) return owned_->get<bool>();
  if (!is_boolean()) wrong_type("boolean");
  return tape_ref(doc_, index_).is_true();
}

// Whole numbers above the signed range are stored as unsigned, so test the type first when they
// can occur. A fraction is cut toward zero: 2.9 gives 2.
std::int64_t JsonView::int_value() const {
  if (owned_) return owned_->get<std::int64_t>();
  const tape_ref ref(doc_, index_);
  switch (type()) {
    case value_t::number_integer:
      return ref.next_tape_value<std::int64_t>();
    case value_t::number_unsigned:
      return static_cast<std::int64_t>(ref.next_tape_value<std::uint64_t>());
    case value_t::number_float:
      return static_cast<std::int64_t>(ref.next_tape_value<double>());
    default:
      wrong_type("number");
  }
}

// Meant for values known not to be negative; fractions are cut as in int_value.
std::uint64_t JsonView::unsigned_value() const {
  if (owned_) return owned_->get<std::uint64_t>();
  const tape_ref ref(doc_, index_);
  switch (type()) {
    case value_t::number_integer:
      return static_cast<std::uint64_t>(ref.next_tape_value<std::int64_t>());
    case value_t::number_unsigned:
      return ref.next_tape_value<std::uint64_t>();
    case value_t::number_float:
      return static_cast<std::uint64_t>(ref.next_tape_value<double>());
    default:
      wrong_type("number");
  }
}

// Whole numbers past 2^53 are rounded to the nearest double: 9007199254740993 reads as
// 9007199254740992.
double JsonView::number_value() const {
  if (owned_) return owned_->get<double>();
  const tape_ref ref(doc_, index_);
  switch (type()) {
    case value_t::number_integer:
      return static_cast<double>(ref.next_tape_value<std::int64_t>());
    case value_t::number_unsigned:
      return static_cast<double>(ref.next_tape_value<std::uint64_t>());
    case value_t::number_float:
      return ref.next_tape_value<double>();
    default:
      wrong_type("number");
  }
}

// The characters are not copied; they lie in the document's string buffer or in the owned Json.
std::string_view JsonView::string_view() const {
  if (owned_) return owned_->string_ref();
  if (!is_string()) wrong_type("string");
  return tape_ref(doc_, index_).get_string_view();
}

// Copies the value and all below it. The recursion goes no deeper than the nesting limit the text
// was parsed with.
Json JsonView::to_json() const {
  if (owned_) return *owned_;
  switch (type()) {
    case value_t::null:
      return nullptr;
    case value_t::boolean:
      return bool_value();
    case value_t::number_integer:
      return int_value();
    case value_t::number_unsigned:
      return unsigned_value();
    case value_t::number_float:
      return number_value();
    case value_t::string:
      return Json(string_view());
    case value_t::array: {
      Json a = Json::array();
      for (const JsonView e : *this) a.push_back(e.to_json());
      return a;
    }
    case value_t::object: {
      std::vector<Json::Member> members;
      // Members are passed on in file order with repeated names included, so the count from size()
      // matches; object_of receives them all.
      members.reserve(size());
      for (auto it = begin(), e = end(); it != e; ++it)
        members.emplace_back(std::string(it.key()), it.value().to_json());
      return Json::object_of(std::move(members));
    }
    // Listed to complete the switch: type() does not give this kind for a value on the tape, and
    // owned values returned above.
    case value_t::discarded:
      break;
  }
  return Json(value_t::discarded);
}

// Numbers are written straight from the tape; other kinds are first copied into a Json, so dumping
// a large object costs a full copy.
std::string JsonView::dump(int indent) const {
  if (owned_) return owned_->dump(indent);
  switch (type()) {
    case value_t::number_integer:
      return std::to_string(int_value());
    case value_t::number_unsigned:
      return std::to_string(unsigned_value());
    case value_t::number_float: {
      std::string out;
      append_json_number(out, number_value());
      return out;
    }
    default:
      return to_json().dump(indent);
  }
}

Json Json::parse(std::string_view text, int max_depth) {
  // The document dies on return, which is fine because to_json leaves no reference into it.
  JsonDocument doc;
  std::string error;
  if (!doc.parse(std::string(text), max_depth, error)) throw JsonError(error);
  return doc.root().to_json();
}

}  // namespace engine
