// The C ABI: checks the caller's flat buffer, views it as a TokenStream,
// runs the derive and copies its output into malloc'd arrays. An error in
// the user's item becomes compile-error tokens, the output the compiler
// reports it from. Every other failure, malformed input, a fault in the
// derive and exceptions from the core alike, becomes a status with a
// message; nothing is thrown across the boundary.
#include "abi/tether_abi.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#if __cpp_exceptions
#include <exception>
#endif
#include <new>
#include "util/string_view.h"

#include "derive/derive.h"
#include "syntax/error.h"
#include "util/arena.h"
#include "util/sorted.h"
#include "util/text.h"
#include "tokens/token.h"
#include "util/utf8.h"

namespace {

using tether::Delimiter;
using tether::Scratch;
using tether::Spacing;
using tether::Span;
using tether::Text;
using tether::TokenKind;
using tether::TokenStream;
using tether::TokenTree;


static_assert(static_cast<int>(Delimiter::Parenthesis) == TETHER_PAREN &&
              static_cast<int>(Delimiter::Bracket) == TETHER_BRACKET &&
              static_cast<int>(Delimiter::Brace) == TETHER_BRACE && static_cast<int>(Delimiter::None) == TETHER_NONE);
static_assert(tether::kNoSource == TETHER_NO_SOURCE);

// The layout of the shared structs, in units of a pointer (size_t is as
// wide). bridge/abi.rs asserts the same figures for its mirrors of them,
// and a test checks that the two sides state the same layout.
constexpr size_t kPointer = sizeof(void*);
static_assert(sizeof(size_t) == kPointer);
static_assert(sizeof(tether_token) == 32 && alignof(tether_token) == 4);
static_assert(offsetof(tether_token, kind) == 0 && offsetof(tether_token, flags) == 1 &&
              offsetof(tether_token, delimiter) == 2 && offsetof(tether_token, punct) == 3 &&
              offsetof(tether_token, text_offset) == 4 && offsetof(tether_token, text_len) == 8 &&
              offsetof(tether_token, span) == 12 && offsetof(tether_token, open_span) == 16 &&
              offsetof(tether_token, close_span) == 20 && offsetof(tether_token, descendants) == 24 &&
              offsetof(tether_token, source) == 28);
static_assert(sizeof(tether_input) == 5 * kPointer && alignof(tether_input) == kPointer);
static_assert(offsetof(tether_input, version) == 0 && offsetof(tether_input, tokens) == kPointer &&
              offsetof(tether_input, token_count) == 2 * kPointer && offsetof(tether_input, text) == 3 * kPointer &&
              offsetof(tether_input, text_len) == 4 * kPointer);
static_assert(sizeof(tether_output) == 5 * kPointer && alignof(tether_output) == kPointer);
static_assert(offsetof(tether_output, status) == 0 && offsetof(tether_output, tokens) == kPointer &&
              offsetof(tether_output, token_count) == 2 * kPointer && offsetof(tether_output, text) == 3 * kPointer &&
              offsetof(tether_output, text_len) == 4 * kPointer);

constexpr const char* out_of_memory = "derive ran out of memory";

// The characters of Rust's punctuation, one comparison each: this runs for
// every punctuation token both ways, in an unoptimised build.
bool is_legal_punct(char ch) {
  switch (ch) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case ',':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '<':
    case '=':
    case '>':
    case '?':
    case '@':
    case '^':
    case '|':
    case '~': return true;
    default: return false;
  }
}

// Whether a byte offset of a valid UTF-8 buffer starts a character (or is its end).
bool is_char_boundary(const tether_input& input, uint64_t offset) {
  return offset == input.text_len || !tether::utf8::is_continuation(input.text[offset]);
}

bool is_ascii_ident_start(char c) { return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_ident_continue(char c) { return is_ascii_ident_start(c) || (c >= '0' && c <= '9'); }

// Rust's identifier rules for ASCII characters, and the words that cannot be
// raw. Characters beyond ASCII are taken as the caller gives them: the
// plug-in carries no Unicode tables, and the compiler hands over only
// identifiers it has read itself.
bool is_identifier(tether::StringView text, bool raw) {
  if (text == "$crate") return !raw;  // a macro's own crate, handed over as one identifier
  const char first = text.front();
  if (static_cast<unsigned char>(first) < 0x80 && !is_ascii_ident_start(first)) return false;
  for (const char c : text.substr(1)) {
    if (static_cast<unsigned char>(c) < 0x80 && !is_ascii_ident_continue(c)) return false;
  }
  if (!raw) return true;
  return text != "_" && text != "crate" && text != "self" && text != "super" && text != "Self";
}

Text at_token(size_t index, tether::StringView what) {
  Text text = "malformed input token ";
  text.append_decimal(index);
  return text + ": " + what;
}

// What is wrong with a span handle of an input token, or nullptr.
const char* span_fault(uint32_t handle) {
  if (handle == 0) return "span handle 0, which stands for the call site";
  if ((handle & TETHER_SPAN_LOCATED_AT) != 0) return "span handle has the located-at bit set";
  return nullptr;
}

// Converts one input token; returns an empty text or what is wrong with it.
Text convert_token(const tether_input& input, size_t index, TokenTree& tree) {
  const tether_token& token = input.tokens[index];
  if (const char* fault = span_fault(token.span)) return at_token(index, fault);
  Span span = Span::input(token.span);
  switch (token.kind) {
    case TETHER_IDENT:
    case TETHER_LITERAL: {
      uint64_t end = uint64_t(token.text_offset) + token.text_len;
      if (end > input.text_len) return at_token(index, "text range lies outside the text buffer");
      if (token.text_len == 0) return at_token(index, "empty text");
      if (!is_char_boundary(input, token.text_offset) || !is_char_boundary(input, end)) {
        return at_token(index, "text range splits a character");
      }
      tether::StringView text(input.text + token.text_offset, token.text_len);
      if (token.kind == TETHER_IDENT) {
        const bool raw = (token.flags & TETHER_FLAG_RAW) != 0;
        if (!is_identifier(text, raw))
          return at_token(index, raw ? "text is no raw identifier" : "text is no identifier");
        tree = TokenTree::ident(text, span, raw);
      } else {
        if ((token.flags & TETHER_FLAG_NEW_STRING) != 0) return at_token(index, "input literal marked as a new string");
        tree = TokenTree::literal(text, span, static_cast<uint32_t>(index));
      }
      return {};
    }
    case TETHER_PUNCT: {
      char ch = static_cast<char>(token.punct);
      if (!is_legal_punct(ch)) return at_token(index, "illegal punctuation character");
      tree = TokenTree::punctuation(ch, (token.flags & TETHER_FLAG_JOINT) != 0 ? Spacing::Joint : Spacing::Alone, span);
      return {};
    }
    case TETHER_GROUP: {
      if (token.delimiter > TETHER_NONE) return at_token(index, "unknown delimiter");
      if (const char* fault = span_fault(token.open_span)) return at_token(index, fault);
      if (const char* fault = span_fault(token.close_span)) return at_token(index, fault);
      tree = TokenTree::group(static_cast<Delimiter>(token.delimiter), span, Span::input(token.open_span),
                              Span::input(token.close_span));
      tree.descendants = token.descendants;
      return {};
    }
    default: return at_token(index, "unknown token kind");
  }
}

// The index of the first group whose descendants reach past its enclosing
// group (or past the end), or `count` if all groups nest properly.
size_t first_misnested_group(const TokenTree* trees, size_t count) {
  Scratch<size_t> outer_ends;  // ends of the groups around the innermost one, innermost last
  size_t end = count;          // the end of the innermost group around the current tree
  for (size_t index = 0; index < count; ++index) {
    while (index == end && !outer_ends.empty()) {
      end = outer_ends.back();
      outer_ends.pop_back();
    }
    if (trees[index].kind != TokenKind::Group) continue;
    if (trees[index].descendants >= end - index) return index;
    outer_ends.push_back(end);
    end = index + 1 + trees[index].descendants;
  }
  return count;
}

// Checks the whole buffer and converts it; returns an empty text or the first fault.
Text read_input(const tether_input& input, TokenStream& stream) {
  if (input.token_count > 0 && input.tokens == nullptr) return "malformed input: token array is null";
  if (input.text_len > 0 && input.text == nullptr) return "malformed input: text buffer is null";
  if (input.token_count >= tether::kNoSource) return "malformed input: too many tokens";
  if (input.text_len > UINT32_MAX) return "malformed input: text buffer larger than 4 GiB";
  if (!tether::utf8::is_valid({input.text, input.text_len})) return "malformed input: text buffer is not valid UTF-8";

  stream.trees.resize(input.token_count);
  for (size_t index = 0; index < input.token_count; ++index) {
    Text fault = convert_token(input, index, stream.trees[index]);
    if (!fault.empty()) return fault;
  }
  size_t misnested = first_misnested_group(stream.trees.data(), input.token_count);
  if (misnested != input.token_count) return at_token(misnested, "group descendants reach past the enclosing group");
  return {};
}

// The span handles the input defined, for checking the output's. The
// bridge numbers them 1, 2, ... in token order (a group's span, then its
// delimiters'), and such a set is checked by a range; the handles of other
// callers are sorted and searched.
class InputSpans {
 public:
  explicit InputSpans(const TokenStream& input) {
    const TokenTree* const end = input.trees.data() + input.trees.size();
    uint32_t expected = 1;
    for (const TokenTree* tree = input.trees.data(); tree != end && dense_; ++tree) {
      dense_ = tree->span.bits == expected++;
      if (tree->kind == TokenKind::Group) {
        dense_ = dense_ && tree->open.bits == expected && tree->close.bits == expected + 1;
        expected += 2;
      }
    }
    count_ = expected - 1;
    if (dense_) return;
    handles_.reserve(input.size());
    for (const TokenTree* tree = input.trees.data(); tree != end; ++tree) {
      handles_.push_back(tree->span.bits);
      if (tree->kind == TokenKind::Group) {
        handles_.push_back(tree->open.bits);
        handles_.push_back(tree->close.bits);
      }
    }
    tether::sort_handles(handles_.data(), handles_.size());
  }

  // The call site, or an input handle with or without the located-at bit.
  bool defines(Span span) const {
    if (span.is_call_site()) return true;
    if (dense_) return span.handle() - 1 < count_;  // handle 0 wraps round
    return tether::contains_handle(handles_.data(), handles_.size(), span.handle());
  }

 private:
  bool dense_ = true;
  uint32_t count_ = 0;
  Scratch<uint32_t> handles_;
};

bool spans_defined(const TokenTree& tree, const InputSpans& input) {
  if (!input.defines(tree.span)) return false;
  return tree.kind != TokenKind::Group || (input.defines(tree.open) && input.defines(tree.close));
}

// Whether the bridge receives the tree's text: identifiers, new strings and
// literals not copied from the input.
bool carries_text(const TokenTree& tree) {
  if (tree.kind == TokenKind::Ident) return true;
  return tree.kind == TokenKind::Literal &&
         (tree.literal_kind == tether::LiteralKind::NewString || tree.source == tether::kNoSource);
}

// Fills `token` from `tree`, its text copied to `text + offset`; returns
// what is wrong with the tree, or nullptr.
const char* write_token(const TokenTree& tree, size_t input_count, tether_token& token, char* text, size_t& offset) {
  token = tether_token{};
  token.span = tree.span.bits;
  token.source = TETHER_NO_SOURCE;
  switch (tree.kind) {
    case TokenKind::Ident:
      token.kind = TETHER_IDENT;
      token.flags = tree.raw ? TETHER_FLAG_RAW : 0;
      break;
    case TokenKind::Punct:
      if (!is_legal_punct(tree.punct)) return "derive produced an illegal punctuation character";
      token.kind = TETHER_PUNCT;
      token.punct = static_cast<uint8_t>(tree.punct);
      token.flags = tree.spacing == Spacing::Joint ? TETHER_FLAG_JOINT : 0;
      return nullptr;
    case TokenKind::Literal:
      token.kind = TETHER_LITERAL;
      if (tree.literal_kind == tether::LiteralKind::NewString) {
        token.flags = TETHER_FLAG_NEW_STRING;
      } else if (tree.source != tether::kNoSource) {
        if (tree.source >= input_count) return "derive produced a literal copied from a token that does not exist";
        token.source = tree.source;
        return nullptr;
      }
      break;
    case TokenKind::Group:
      token.kind = TETHER_GROUP;
      token.delimiter = static_cast<uint8_t>(tree.delimiter);
      token.open_span = tree.open.bits;
      token.close_span = tree.close.bits;
      token.descendants = tree.descendants;
      return nullptr;
  }
  token.text_offset = static_cast<uint32_t>(offset);
  token.text_len = static_cast<uint32_t>(tree.text.size());
  std::memcpy(text + offset, tree.text.data(), tree.text.size());
  offset += tree.text.size();
  return nullptr;
}

// Converts the derive's output straight into malloc'd arrays of their final
// sizes; returns what is wrong with it, or nullptr. On a fault the arrays
// are the caller's to free.
const char* write_output(const TokenStream& stream, const TokenStream& input, tether_output& output) {
  const size_t count = stream.trees.size();
  if (first_misnested_group(stream.trees.data(), count) != count) {
    return "derive produced a group that reaches past its enclosing group";
  }
  const TokenTree* const trees = stream.trees.data();
  uint64_t text_size = 0;
  for (size_t index = 0; index < count; ++index) {
    if (carries_text(trees[index])) text_size += trees[index].text.size();
  }
  if (text_size > UINT32_MAX) return "derive output text larger than 4 GiB";
  if (count > 0) output.tokens = static_cast<tether_token*>(std::malloc(sizeof(tether_token) * count));
  if (text_size > 0) output.text = static_cast<char*>(std::malloc(text_size));
  if ((count > 0 && output.tokens == nullptr) || (text_size > 0 && output.text == nullptr)) return out_of_memory;

  const InputSpans input_spans(input);
  const size_t input_count = input.size();
  size_t offset = 0;
  for (size_t index = 0; index < count; ++index) {
    if (!spans_defined(trees[index], input_spans)) return "derive produced a span that the input did not define";
    const char* fault = write_token(trees[index], input_count, output.tokens[index], output.text, offset);
    if (fault != nullptr) return fault;
  }
  output.token_count = count;
  output.text_len = text_size;
  return nullptr;
}

void set_message(tether_output& output, uint32_t status, tether::StringView message) {
  output.status = status;
  output.text = static_cast<char*>(std::malloc(message.size()));
  if (output.text != nullptr) {
    std::memcpy(output.text, message.data(), message.size());
    output.text_len = message.size();
  }
}

void expand(const tether_input& input, tether_output& output) {
  if (input.version != TETHER_ABI_VERSION) {
    Text message = "tether ABI version mismatch: caller speaks version ";
    message.append_decimal(input.version);
    message += ", core speaks version ";
    message.append_decimal(TETHER_ABI_VERSION);
    set_message(output, TETHER_VERSION_MISMATCH, message);
    return;
  }
  TokenStream in;
  Text fault = read_input(input, in);
  if (!fault.empty()) return set_message(output, TETHER_INTERNAL_ERROR, fault);

  tether::Arena arena;
  TokenStream result;
  tether::Error error;
  switch (tether::tetherable_derive(in.slice(), arena, result, error)) {
    case tether::Outcome::Impl: break;
    case tether::Outcome::Refused: tether::append_compile_error(error, arena, result); break;
    case tether::Outcome::Fault: return set_message(output, TETHER_INTERNAL_ERROR, error.messages.front().text);
  }

  if (const char* output_fault = write_output(result, in, output)) {
    tether_output_free(&output);
    return set_message(output, TETHER_INTERNAL_ERROR, output_fault);
  }
  output.status = TETHER_OK;
}

}  // namespace

extern "C" void tether_expand(const tether_input* input, tether_output* output) {
  if (output == nullptr) return;
  *output = tether_output{};
  if (input == nullptr) return set_message(*output, TETHER_INTERNAL_ERROR, "no input given");
#if __cpp_exceptions
  try {
    expand(*input, *output);
  } catch (const std::bad_alloc&) {
    tether_output_free(output);
    set_message(*output, TETHER_INTERNAL_ERROR, out_of_memory);
  } catch (const std::exception& error) {
    tether_output_free(output);
    try {
      set_message(*output, TETHER_INTERNAL_ERROR, Text("internal error in the derive: ") + error.what());
    } catch (...) {
      set_message(*output, TETHER_INTERNAL_ERROR, "internal error in the derive");
    }
  } catch (...) {
    tether_output_free(output);
    set_message(*output, TETHER_INTERNAL_ERROR, "internal error in the derive: unknown exception");
  }
#else
  // Built without exceptions (the plug-in), running out of memory ends the
  // process, as it does in rustc itself.
  expand(*input, *output);
#endif
}

extern "C" void tether_output_free(tether_output* output) {
  if (output == nullptr) return;
  std::free(output->tokens);
  std::free(output->text);
  *output = tether_output{};
}
