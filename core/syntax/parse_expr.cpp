// Expressions, kept as their tokens (ast.h: Expr). rustc has parsed every
// derive input before the derive sees it, so no expression tree is built:
// a scan over the trees, level by level (a group's contents are a level,
// and each group a level of nesting), finds where the expression ends and
// records what the derive reads in it: the types and the paths with
// generic arguments written in it, parsed by the type grammar, and the
// invisible groups in operand position whose contents read otherwise
// among operators. The scan follows what decides those: whether an operand
// or an operator comes next (`<` opens a qualified path or compares, `|`
// opens a closure's parameters or is an operator), patterns (after `let`
// and `for`, in match arms and closure parameters, where a `:` starts a
// type), and statements (a nested item is skipped whole: what it names is
// not the expression's).
#include "syntax/parse.h"
#include "syntax/parse_internal.h"

namespace tether {

namespace {

// What the tokens of one level are read as.
enum class LevelKind : uint8_t { Expression, Block, Match, Pattern };

// In a pattern: what ends it.
enum class PatternEnd : uint8_t { Nothing, Let, For, Arm, ClosureParams };

struct Level {
  LevelKind kind = LevelKind::Expression;
  bool outermost = false;  // the expression's own level, which `,` and `;` end
  bool in_pattern = false;
  PatternEnd pattern_end = PatternEnd::Nothing;
  bool operand_next = true;
  bool statement_start = false;       // Block: a statement or item may begin here
  bool block_like_statement = false;  // Block: the statement began as `if`, `match`, `{`, ...
  bool match_pending = false;         // a `match` waits for its body
  bool arm_body_next = false;         // Match: the tree after `=>`
  bool after_operator = false;        // the last tree was an operator that needs an operand after it
};

// From tree `n` on, a chain of primaries and postfix forms: paths (with
// their `::<...>` and qualified selves), calls, indexing, fields, methods,
// `?`, macros; no binary operator, cast or range outside angle brackets.
bool postfix_chain(const Parser& p, unsigned n) {
  int angle = 0;
  if (p.peek_punct("<", n)) {
    angle = 1;
    ++n;
  }
  for (; p.peek(n); ++n) {
    const TokenTree* t = p.peek(n);
    if (t->kind == TokenKind::Ident && angle == 0 && t->is_ident("as")) return false;
    if (t->kind != TokenKind::Punct) continue;
    if (angle > 0) {
      if (t->punct == '<') ++angle;
      if (t->punct == '>' && !(n > 0 && p.peek_punct("->", n - 1))) --angle;
      continue;
    }
    if (p.peek_punct("::", n)) {
      ++n;
      if (p.peek_punct("<", n + 1)) {
        angle = 1;
        ++n;
      }
      continue;
    }
    if (p.peek_punct("..", n)) return false;
    const bool macro_bang =
        t->punct == '!' && !p.peek_punct("!=", n) && p.peek(n + 1) && p.peek(n + 1)->kind == TokenKind::Group;
    if (t->punct == '.' || t->punct == '?' || macro_bang) continue;
    return false;
  }
  return true;
}

// Whether an invisible group's contents, an expression, read the same
// whatever operators stand around them. Groups nested deeper than the
// parser allows are refused when the scan enters them.
bool stands_alone(const Parser& p, unsigned depth = 0) {
  unsigned n = 0;
  while (p.peek_punct("#", n)) n += p.peek_punct("!", n + 1) ? 3 : 2;
  const TokenTree* t = p.peek(n);
  if (!t) return true;
  if (p.peek_invisible(n) && !p.peek(n + 1))
    return depth >= kMaxNesting || stands_alone(p.inside_invisible(n), depth + 1);
  if (p.peek_lifetime(n)) {  // a labelled block stands alone, a labelled loop does not
    const unsigned after = p.after_lifetime(n);
    return p.peek_punct(":", after) && p.peek_group(Delimiter::Brace, after + 1) && postfix_chain(p, after + 2);
  }
  if (t->kind == TokenKind::Punct) return (p.peek_punct("<", n) || p.peek_punct("::", n)) && postfix_chain(p, n);
  if (t->kind != TokenKind::Ident || t->raw) return postfix_chain(p, n);
  if (t->is_ident("const") || t->is_ident("unsafe"))
    return p.peek_group(Delimiter::Brace, n + 1) && postfix_chain(p, n + 2);
  static constexpr tether::StringView kNotAlone[] = {"if",    "match",    "loop",  "while",  "for",  "return",
                                                     "break", "continue", "yield", "let",    "move", "static",
                                                     "async", "try",      "box",   "become", "do"};
  for (tether::StringView word : kNotAlone) {
    if (t->is_ident(word)) return false;
  }
  return postfix_chain(p, n);
}

// The operators of more than one character, longest first.
constexpr tether::StringView kOperators[] = {
    "<<=", ">>=", "...", "..=", "::", "->", "=>", "==", "!=", "<=", ">=", "&&",
    "||",  "..",  "<<",  ">>",  "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|="};

bool is_digits(tether::StringView text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

class ExprScanner {
 public:
  explicit ExprScanner(Parser& p) : p_(p), start_(p.position()) {}

  // The expression from the cursor up to a `,` or `;` of this level or
  // its end.
  Expr* expression() {
    Level level;
    level.outermost = true;
    if (!scan(level)) return nullptr;
    if (p_.position() == start_) {
      p_.fail_expected("expression");
      return nullptr;
    }
    return finish();
  }

  Expr* const_arg() {
    bool ok = true;
    if (p_.peek_group(Delimiter::Brace)) {
      ok = enter(LevelKind::Block);
    } else if (p_.peek_invisible()) {
      ok = enter(LevelKind::Expression);  // the group of the whole value is kept
    } else if (p_.peek_literal() || p_.peek_keyword("true") || p_.peek_keyword("false")) {
      take(1);
    } else if (p_.peek_punct("-") && p_.peek_literal(1)) {
      take_operator(true);
      take(1);
    } else if (p_.peek_plain_ident() || p_.peek_punct("::") || p_.peek_punct("<") || p_.peek_path_keyword()) {
      ok = path();
    } else {
      p_.fail_expected("const argument");
      return nullptr;
    }
    return ok ? finish() : nullptr;
  }

 private:
  Expr* finish() {
    auto* out = p_.arena().make<Expr>();
    out->tokens = p_.slice_from(start_);
    out->held = p_.finish(held_);
    out->loose_groups = p_.finish(loose_);
    out->alone = p_.finish(alone_);
    out->split_indices = p_.finish(split_);
    return out;
  }

  uint32_t offset() const { return p_.position() - start_; }

  // An operator with no operand after it is the one fault of an
  // expression's own tokens that the scan checks.
  bool scan(Level& level) {
    while (!p_.at_end()) {
      if (level.outermost && !level.in_pattern && (p_.peek_punct(",") || p_.peek_punct(";"))) break;
      const bool ok = level.in_pattern ? pattern_step(level) : expression_step(level);
      if (!ok) return false;
    }
    return !level.after_operator || p_.fail_expected("expression");
  }

  // Scans the contents of the group at the cursor as a level of `kind`.
  bool enter(LevelKind kind) {
    Delim ignored;
    const bool invisible = p_.peek_invisible();
    return p_.in_group(p_.peek()->delimiter, ignored, [&] {
      if (invisible && kind == LevelKind::Expression && p_.at_end()) return p_.fail_expected("expression");
      Level inner;
      inner.kind = kind;
      inner.in_pattern = kind == LevelKind::Pattern;
      inner.statement_start = kind == LevelKind::Block;
      if (kind == LevelKind::Match) begin_arm(inner);
      return scan(inner);
    });
  }

  static void begin_arm(Level& level) {
    level.in_pattern = true;
    level.pattern_end = PatternEnd::Arm;
  }

  static void end_pattern(Level& level) {
    level.in_pattern = false;
    level.operand_next = true;
  }

  bool held_type(Type* (Parser::*parse)()) {
    Held held;
    held.kind = HeldKind::Type;
    held.start = offset();
    held.type = (p_.*parse)();
    if (!held.type) return false;
    held.size = offset() - held.start;
    held_.push_back(held);
    return true;
  }

  // A path at the cursor; held when it has a qualified self or generic
  // arguments. A macro's path is followed by its tokens, which are skipped.
  bool path() {
    if (holds_arguments()) {
      Held held;
      held.kind = HeldKind::Path;
      held.start = offset();
      held.path = p_.arena().make<Path>();
      if (p_.peek_punct("<") && !p_.qself(held.qself)) return false;
      if (!p_.path(*held.path, Parser::PathStyle::Expr)) return false;
      held.size = offset() - held.start;
      held_.push_back(held);
    } else {
      if (p_.peek_punct("::")) take_operator(false);
      while (parse_detail::peek_segment_ident(p_)) {
        take(1);
        if (!p_.peek_punct("::") || !parse_detail::peek_segment_ident(p_, 2)) break;
        take_operator(false);
      }
    }
    if (p_.peek_punct("!") && !p_.peek_punct("!=") && p_.peek(1) && p_.peek(1)->kind == TokenKind::Group) {
      take_operator(false);
      take(1);
    }
    return true;
  }

  bool holds_arguments() const {
    if (p_.peek_punct("<")) return true;
    unsigned n = p_.peek_punct("::") ? 2 : 0;
    while (parse_detail::peek_segment_ident(p_, n)) {
      if (!p_.peek_punct("::", n + 1)) return false;
      if (p_.peek_punct("<", n + 3)) return true;
      n += 3;
    }
    return false;
  }

  void take(unsigned trees) {
    for (unsigned i = 0; i < trees; ++i) p_.take_tree();
  }

  // Takes the operator at the cursor, as long as it reads (a `&` in
  // operand position is one reference however many follow). Its last
  // character ends it, though the lexer may have joined it to the next.
  void take_operator(bool operand_position) {
    unsigned length = 1;
    if (!(operand_position && p_.peek_punct("&"))) {
      for (tether::StringView op : kOperators) {
        if (p_.peek_punct(op)) {
          length = static_cast<unsigned>(op.size());
          break;
        }
      }
    }
    take(length - 1);
    if (p_.peek()->spacing == Spacing::Joint) alone_.push_back(offset());
    take(1);
  }

  bool attribute_ahead() const {
    const unsigned bracket = p_.peek_punct("!", 1) ? 2 : 1;
    return p_.peek_punct("#") && p_.peek_group(Delimiter::Bracket, bracket);
  }
  // `#`, `!` if inner, and the bracket, whose contents print as written.
  void skip_attribute() {
    take_operator(false);
    if (p_.peek_punct("!")) take_operator(false);
    take(1);
  }

  bool pattern_step(Level& level) {
    const bool colon = parse_detail::peek_colon(p_);
    switch (level.pattern_end) {
      case PatternEnd::Let:
        if (colon) {
          take_operator(false);
          end_pattern(level);
          level.operand_next = false;
          return held_type(&Parser::type);
        }
        if (parse_detail::peek_eq(p_)) {
          take_operator(false);
          end_pattern(level);
          return true;
        }
        if (p_.peek_punct(";")) {
          end_pattern(level);
          return true;
        }
        break;
      case PatternEnd::For:
        if (p_.peek_keyword("in")) {
          take(1);
          end_pattern(level);
          return true;
        }
        break;
      case PatternEnd::Arm:
        if (p_.peek_punct("=>") || p_.peek_keyword("if")) {
          level.arm_body_next = p_.peek_punct("=>");
          if (level.arm_body_next) {
            take_operator(false);
          } else {
            take(1);
          }
          end_pattern(level);
          return true;
        }
        break;
      case PatternEnd::ClosureParams:
        if (colon) {
          take_operator(false);
          return held_type(&Parser::type);
        }
        if (p_.peek_punct(",")) {
          take_operator(false);
          return true;
        }
        if (p_.peek_punct("|")) {
          take_operator(false);
          end_pattern(level);
          if (!p_.peek_punct("->")) return true;
          take_operator(false);
          return held_type(&Parser::type_no_bounds);
        }
        break;
      case PatternEnd::Nothing: break;
    }
    return pattern_tree();
  }

  bool pattern_tree() {
    if (attribute_ahead()) {
      skip_attribute();
      return true;
    }
    if (p_.peek_punct("<") || p_.peek_punct("::") || parse_detail::peek_segment_ident(p_)) return path();
    const TokenTree* t = p_.peek();
    if (t->kind == TokenKind::Punct && !p_.peek_lifetime()) {
      take_operator(true);
      return true;
    }
    if (t->kind != TokenKind::Group || p_.peek_lifetime()) {
      take(p_.peek_lifetime() ? p_.after_lifetime() : 1);
      return true;
    }
    return enter(LevelKind::Pattern);
  }

  bool expression_step(Level& level) {
    const bool arm_body = level.arm_body_next;
    level.arm_body_next = false;
    if (level.statement_start) {
      if (attribute_ahead()) {
        skip_attribute();
        return true;
      }
      if (item_start()) return item();
      level.statement_start = false;
      level.block_like_statement = block_like_start();
    }
    if (attribute_ahead()) {
      skip_attribute();
      return true;
    }
    const bool after_operator = level.after_operator;
    level.after_operator = false;
    if (p_.peek_punct(";") || p_.peek_punct(",")) {
      if (after_operator) return p_.fail_expected("expression");
      const bool next_arm = p_.peek_punct(",") && level.kind == LevelKind::Match;
      const bool repeat_length = p_.peek_punct(";") && level.kind == LevelKind::Expression;  // `[x; N]`
      take_operator(false);
      level.after_operator = repeat_length;
      level.operand_next = true;
      level.statement_start = level.kind == LevelKind::Block;
      if (next_arm) begin_arm(level);
      return true;
    }
    if (p_.peek_lifetime()) {  // a label, or the lifetime of `break 'a`
      take(p_.after_lifetime());
      level.operand_next = true;
      return true;
    }
    const TokenTree* t = p_.peek();
    switch (t->kind) {
      case TokenKind::Literal:
        take(1);
        level.operand_next = false;
        return true;
      case TokenKind::Group: return group(level, arm_body);
      case TokenKind::Ident: return word(level);
      case TokenKind::Punct: return punctuation(level);
    }
    return true;
  }

  bool group(Level& level, bool arm_body) {
    const TokenTree* t = p_.peek();
    if (t->delimiter == Delimiter::None && level.operand_next && !stands_alone(p_.inside_invisible()))
      loose_.push_back(offset());
    LevelKind kind = LevelKind::Expression;
    if (t->delimiter == Delimiter::Brace) kind = level.match_pending ? LevelKind::Match : LevelKind::Block;
    if (kind == LevelKind::Match) level.match_pending = false;
    if (!enter(kind)) return false;
    level.operand_next = false;
    if (t->delimiter != Delimiter::Brace || continues_expression()) return true;
    if (level.kind == LevelKind::Block && level.block_like_statement && !p_.peek_keyword("else")) {
      level.statement_start = true;
      level.block_like_statement = false;
      level.operand_next = true;
    } else if (level.kind == LevelKind::Match && arm_body && !p_.peek_punct(",")) {
      begin_arm(level);
    }
    return true;
  }

  // A method call, field, `?` or `.await` after a block-like expression.
  bool continues_expression() const { return p_.peek_punct("?") || (p_.peek_punct(".") && !p_.peek_punct("..")); }

  bool word(Level& level) {
    if ((p_.peek_plain_ident() || p_.peek_path_keyword()) && !p_.peek_keyword("_")) {
      level.operand_next = false;
      return path();
    }
    if (p_.peek_keyword("as")) {
      take(1);
      level.operand_next = false;
      return held_type(&Parser::type_no_bounds);
    }
    if (p_.peek_keyword("for") && p_.peek_punct("<", 1)) {  // a closure's binder
      level.operand_next = true;
      return p_.bound_lifetimes() != nullptr;
    }
    const bool operand = p_.peek_keyword("true") || p_.peek_keyword("false") || p_.peek_keyword("_");
    if (p_.peek_keyword("let") || p_.peek_keyword("for")) {
      level.in_pattern = true;
      level.pattern_end = p_.peek_keyword("let") ? PatternEnd::Let : PatternEnd::For;
    }
    if (p_.peek_keyword("match")) level.match_pending = true;
    take(1);
    level.operand_next = !operand;
    return true;
  }

  bool punctuation(Level& level) {
    if (p_.peek_punct(".") && !p_.peek_punct("..")) return member(level);
    if (p_.peek_punct("?")) {
      take_operator(false);
      level.operand_next = false;
      return true;
    }
    if (level.operand_next && (p_.peek_punct("<") || p_.peek_punct("::"))) {
      level.operand_next = false;
      return path();
    }
    if (level.operand_next && p_.peek_punct("|")) {
      const bool no_parameters = p_.peek_punct("||");
      take_operator(false);
      if (!no_parameters) {
        level.in_pattern = true;
        level.pattern_end = PatternEnd::ClosureParams;
      }
      return true;
    }
    if (level.kind == LevelKind::Match && p_.peek_punct("=>")) level.arm_body_next = true;
    const bool range = p_.peek_punct("..");
    take_operator(level.operand_next);
    level.operand_next = true;
    level.after_operator = !range && !level.arm_body_next;
    return true;
  }

  // `.field`, `.0`, `.0.1` (lexed as a float), `.await`, `.method::<...>`
  bool member(Level& level) {
    take_operator(false);
    level.operand_next = false;
    // A float such as `0.` ends in the dot of the next member: `x.0. y`.
    while (p_.peek_literal()) {
      bool ends_in_dot = false;
      if (!tuple_index(ends_in_dot)) return false;
      if (!ends_in_dot) return true;
    }
    if (!p_.peek_ident()) return p_.fail_expected("identifier or tuple index");
    take(1);
    if (!p_.peek_punct("::")) return true;
    Held held;
    held.kind = HeldKind::Turbofish;
    held.start = offset();
    held.turbofish = p_.angle_bracketed_args(true);
    if (!held.turbofish) return false;
    held.size = offset() - held.start;
    held_.push_back(held);
    return true;
  }

  bool tuple_index(bool& ends_in_dot) {
    const tether::StringView text = p_.peek()->text;
    const size_t dot = text.find('.');
    if (dot != tether::StringView::npos) {
      const tether::StringView tail = text.substr(dot + 1);
      if (!is_digits(text.substr(0, dot)) || !(tail.empty() || is_digits(tail)))
        return p_.fail(p_.next_span(), "expected identifier or tuple index");
      split_.push_back(offset());
      ends_in_dot = tail.empty();
    } else if (!is_digits(text)) {
      return p_.fail(p_.next_span(), "expected identifier or tuple index");
    }
    take(1);
    return true;
  }

  bool block_like_start() const {
    if (p_.peek_group(Delimiter::Brace)) return true;
    if (p_.peek_lifetime()) return true;
    if (p_.peek_keyword("const") || p_.peek_keyword("async")) return p_.peek_group(Delimiter::Brace, 1);
    static constexpr tether::StringView kBlockLike[] = {"if", "match", "loop", "while", "for", "unsafe", "try"};
    for (tether::StringView word : kBlockLike) {
      if (p_.peek_keyword(word)) return true;
    }
    return false;
  }

  bool item_start() const {
    if (p_.peek_keyword("pub")) return true;
    const TokenTree* t = p_.peek();
    if (!t || t->kind != TokenKind::Ident || t->raw) return false;
    const tether::StringView w = t->text;
    if (w == "fn" || w == "struct" || w == "enum" || w == "impl" || w == "mod" || w == "trait" || w == "type" ||
        w == "use" || w == "extern")
      return true;
    if (w == "union" || w == "auto") return p_.peek_plain_ident(1) || p_.peek_keyword("trait", 1);
    if (w == "static") return p_.peek_keyword("mut", 1) || p_.peek_plain_ident(1);
    if (w == "const")
      return p_.peek_plain_ident(1) || p_.peek_keyword("fn", 1) || p_.peek_keyword("unsafe", 1) ||
             p_.peek_keyword("extern", 1) || p_.peek_keyword("impl", 1) || p_.peek_keyword("trait", 1);
    if (w == "unsafe")
      return p_.peek_keyword("fn", 1) || p_.peek_keyword("impl", 1) || p_.peek_keyword("trait", 1) ||
             p_.peek_keyword("extern", 1) || p_.peek_keyword("mod", 1) || p_.peek_keyword("auto", 1);
    if (w == "async") return p_.peek_keyword("fn", 1) || p_.peek_keyword("unsafe", 1);
    if (w == "macro_rules") return p_.peek_punct("!", 1) && p_.peek_ident(2);
    if (w == "default")
      return p_.peek_keyword("fn", 1) || p_.peek_keyword("impl", 1) || p_.peek_keyword("unsafe", 1) ||
             p_.peek_keyword("async", 1) || p_.peek_keyword("const", 1) || p_.peek_keyword("type", 1);
    return false;
  }

  // Items ending in `;` whatever braces they hold (`use a::{b};`, `const X: S = S {};`).
  bool semicolon_item() const {
    // Counts the trees taken up by visibility: none, one for `pub`, two for `pub(crate)`. The
    // attributes must already have been consumed, as stmt() does.
    unsigned n = 0;
    if (p_.peek_keyword("pub")) n = p_.peek_group(Delimiter::Parenthesis, 1) ? 2 : 1;
    if (p_.peek_keyword("use", n) || p_.peek_keyword("type", n)) return true;
    // `extern crate a;` ends at its semicolon, while `extern "C" { .. }` ends with its braces.
    if (p_.peek_keyword("extern", n)) return p_.peek_keyword("crate", n + 1);
    if (p_.peek_keyword("static", n)) return true;
    if (p_.peek_keyword("const", n))
      return !(p_.peek_keyword("fn", n + 1) || p_.peek_keyword("unsafe", n + 1) || p_.peek_keyword("extern", n + 1) ||
               p_.peek_keyword("impl", n + 1) || p_.peek_keyword("trait", n + 1));
    return false;
  }

  // A nested item, skipped through its body `{..}` or its `;`. A brace
  // group inside generic brackets (`impl X<{ N }>`) is not the body.
  bool item() {
    const bool to_semicolon = semicolon_item();
    int angle = 0;
    bool after_joint_minus = false;
    while (const TokenTree* t = p_.peek()) {
      const bool body = t->is_punct(';') || (!to_semicolon && angle == 0 && t->kind == TokenKind::Group &&
                                             t->delimiter == Delimiter::Brace);
      if (t->is_punct('<')) ++angle;
      if (t->is_punct('>') && angle > 0 && !after_joint_minus) --angle;
      after_joint_minus = t->is_punct('-') && t->spacing == Spacing::Joint;
      p_.take_tree();
      if (body) return true;
    }
    return p_.fail_expected(to_semicolon ? "`;`" : "`{` or `;`");
  }

  Parser& p_;
  uint32_t start_;
  Scratch<Held> held_;
  Scratch<uint32_t> loose_;
  Scratch<uint32_t> alone_;
  Scratch<uint32_t> split_;
};

}  // namespace

Expr* Parser::expr() { return ExprScanner(*this).expression(); }
Expr* Parser::const_arg() { return ExprScanner(*this).const_arg(); }

}  // namespace tether
