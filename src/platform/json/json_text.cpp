/*
 * Reads JSON text into a Json tree and writes it back, with a limit on nesting and, on request,
 * integers too wide for 64 bits kept digit for digit. readJson runs the library's event parser on
 * a builder that counts the depth and hands the events on to the library's own tree builder.
 * writeJson walks objects and lists itself, because a kept integer sits in the tree as a binary
 * value, which dump() would not print as a number.
 */
#include "platform/json/json_text.h"

#include <vector>

template class nlohmann::basic_json<orvo::OrderedMembers>;

namespace orvo {

namespace {

// The library's own tree builder, with a cap on nesting and, on request, wide integers kept as digits.
class CappedBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  CappedBuilder(Json& root, const JsonReadOptions& options) : builder_(root, /*allow_exceptions=*/false), options_(options) {}

  bool null() { return builder_.null(); }
  bool boolean(bool value) { return builder_.boolean(value); }
  bool number_integer(number_integer_t value) { return builder_.number_integer(value); }
  bool number_unsigned(number_unsigned_t value) { return builder_.number_unsigned(value); }
  // 18446744073709551616, one past the unsigned 64-bit range, arrives here with its text and,
  // under keepWideIntegers, is stored as those 20 characters; 1.5 stays a double.
  bool number_float(number_float_t value, const string_t& text) {
    if (options_.keepWideIntegers && isIntegerLiteral(text)) {
      binary_t digits(std::vector<std::uint8_t>(text.begin(), text.end()), kWideIntegerSubtype);
      return builder_.binary(digits);
    }
    return builder_.number_float(value, text);
  }
  bool string(string_t& value) { return builder_.string(value); }
  bool binary(binary_t& value) { return builder_.binary(value); }
  bool start_object(std::size_t length) { return enter() && builder_.start_object(length); }
  bool key(string_t& name) { return builder_.key(name); }
  bool end_object() {
    --depth_;
    return builder_.end_object();
  }
  bool start_array(std::size_t length) { return enter() && builder_.start_array(length); }
  bool end_array() {
    --depth_;
    return builder_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& error) {
    return builder_.parse_error(position, token, error);
  }

 private:
  // Counts before it compares, so with maxDepth 64 the 64th level opens and the 65th returns
  // false, which stops the parse. The end events take the count back, so containers side by side
  // do not add up.
  bool enter() { return ++depth_ <= options_.maxDepth; }

  // The lexer hands integers that do not fit 64 bits on as floating numbers; their text tells them apart.
  static bool isIntegerLiteral(const string_t& text) {
    return text.find_first_of(".eE") == string_t::npos;
  }

  nlohmann::detail::json_sax_dom_parser<Json> builder_;
  const JsonReadOptions& options_;
  int depth_ = 0;
};

bool isWideInteger(const Json& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kWideIntegerSubtype;
}

void write(const Json& value, int indent, int level, std::string& out) {
  const bool pretty = indent >= 0;
  const auto newline = [&](int atLevel) {
    // An indent of 0 still breaks lines, just without spaces.
    if (!pretty) return;
    out += '\n';
    out.append(static_cast<std::size_t>(indent) * static_cast<std::size_t>(atLevel), ' ');
  };
  if (value.is_object() && !value.empty()) {
    out += '{';
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      if (!first) out += ',';
      first = false;
      newline(level + 1);
      // Going through a Json string gives the name its quotes and escapes.
      out += Json(name).dump();
      out += pretty ? ": " : ":";
      write(member, indent, level + 1, out);
    }
    newline(level);
    out += '}';
  } else if (value.is_array() && !value.empty()) {
    out += '[';
    bool first = true;
    for (const Json& element : value) {
      if (!first) out += ',';
      first = false;
      newline(level + 1);
      write(element, indent, level + 1, out);
    }
    newline(level);
    out += ']';
  } else if (isWideInteger(value)) {
    const auto& digits = value.get_binary();
    out.append(digits.begin(), digits.end());
  } else {
    // Empty objects and lists land here too and stay "{}" or "[]" on one line.
    out += value.dump();
  }
}

}  // namespace

Json readJson(std::string_view text, const JsonReadOptions& options) {
  Json result;
  CappedBuilder builder(result, options);
  const bool ok = Json::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json,
                                  /*strict=*/true, /*ignore_comments=*/false);
  // The builder fills result as it goes, so a refused text can leave half a tree there; the caller
  // gets a discarded value instead.
  if (!ok) return Json(Json::value_t::discarded);
  return result;
}

std::string writeJson(const Json& value, int indent) {
  std::string out;
  write(value, indent, 0, out);
  return out;
}

}  // namespace orvo
