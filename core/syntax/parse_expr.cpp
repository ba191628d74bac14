// Expressions, blocks, statements and patterns.
//
// Expressions are parsed by precedence climbing. Left-deep chains (binary
// operators, casts, postfix operators) are read in a loop: a chain of any
// length is one level of nesting, and each right operand binds tighter than
// its operator, so the recursion for one chain is bounded by the number of
// precedence levels. Only real nesting (groups, prefix operators, right
// operands of assignments, `else if`) holds the nesting guard.
#include <optional>

#include "syntax/parser.h"

namespace tether {

namespace {

using Nest = Parser::Nest;
using PathStyle = Parser::PathStyle;

// Binary operator precedence, lowest first; `as` binds tightest.
enum class Prec : uint8_t { Or, And, Compare, BitOr, BitXor, BitAnd, Shift, Sum, Product, Cast };

struct BinOp {
  tether::StringView op;
  Prec prec;
};

// Multi-character spellings come before their prefixes.
constexpr BinOp kBinOps[] = {
    {"&&", Prec::And},     {"||", Prec::Or},    {"==", Prec::Compare}, {"!=", Prec::Compare}, {"<=", Prec::Compare},
    {">=", Prec::Compare}, {"<<", Prec::Shift}, {">>", Prec::Shift},   {"<", Prec::Compare},  {">", Prec::Compare},
    {"+", Prec::Sum},      {"-", Prec::Sum},    {"*", Prec::Product},  {"/", Prec::Product},  {"%", Prec::Product},
    {"^", Prec::BitXor},   {"&", Prec::BitAnd}, {"|", Prec::BitOr},
};

constexpr tether::StringView kCompoundAssign[] = {"<<=", ">>=", "+=", "-=", "*=", "/=", "%=", "^=", "&=", "|="};

// Keywords that may begin an expression.
constexpr tether::StringView kExprKeywords[] = {
    "async", "break",  "const", "continue", "crate",  "false", "for",  "if",     "let",   "loop",  "match",
    "move",  "return", "self",  "Self",     "static", "super", "true", "unsafe", "while", "yield", "try"};

bool is_digits(tether::StringView text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_compare(const Expr* e) {
  const auto* bin = node_as<ExprBinary>(e);
  if (!bin) return false;
  const tether::StringView op = bin->op.op;
  return op == "==" || op == "!=" || op == "<" || op == ">" || op == "<=" || op == ">=";
}

bool is_block_like(const Expr* e) {
  switch (e->kind) {
    case ExprKind::If:
    case ExprKind::Match:
    case ExprKind::Loop:
    case ExprKind::While:
    case ExprKind::ForLoop:
    case ExprKind::Block:
    case ExprKind::Unsafe:
    case ExprKind::Const:
    case ExprKind::Async:
    case ExprKind::TryBlock: return true;
    case ExprKind::Macro: return static_cast<const ExprMacro*>(e)->mac.delim.delimiter == Delimiter::Brace;
    case ExprKind::Array:
    case ExprKind::Assign:
    case ExprKind::Await:
    case ExprKind::Binary:
    case ExprKind::Break:
    case ExprKind::Call:
    case ExprKind::Cast:
    case ExprKind::Closure:
    case ExprKind::Continue:
    case ExprKind::Field:
    case ExprKind::Group:
    case ExprKind::Index:
    case ExprKind::Infer:
    case ExprKind::Let:
    case ExprKind::Lit:
    case ExprKind::MethodCall:
    case ExprKind::Paren:
    case ExprKind::Path:
    case ExprKind::Range:
    case ExprKind::RawAddr:
    case ExprKind::Reference:
    case ExprKind::Repeat:
    case ExprKind::Return:
    case ExprKind::Struct:
    case ExprKind::Try:
    case ExprKind::Tuple:
    case ExprKind::Unary:
    case ExprKind::Yield: return false;
  }
  return false;
}

template <class T>
using Pairs = Scratch<typename Punctuated<T>::Pair>;

class Grammar {
 public:
  explicit Grammar(Parser& p) : p_(p) {}

  // ------------------------------------------------------------ levels --

  // Assignment (right-associative) over ranges. `first`, when given, is an
  // already parsed leading operand.
  Expr* assign(bool allow_struct, Expr* first = nullptr) {
    Expr* left = range(allow_struct, first);
    if (!left) return nullptr;
    if (peek_single_eq()) {
      Nest nest(p_);
      if (!nest.ok()) return nullptr;
      auto* e = make<ExprAssign>();
      e->left = left;
      p_.eat_punct("=", e->eq);
      e->right = assign(allow_struct);
      return e->right ? e : nullptr;
    }
    for (tether::StringView op : kCompoundAssign) {
      if (!p_.peek_punct(op)) continue;
      Nest nest(p_);
      if (!nest.ok()) return nullptr;
      auto* e = make<ExprBinary>();
      e->left = left;
      p_.eat_punct(op, e->op);
      e->right = assign(allow_struct);
      return e->right ? e : nullptr;
    }
    return left;
  }

  Expr* range(bool allow_struct, Expr* first) {
    if (!first && peek_range_op()) return range_from(nullptr, allow_struct);
    Expr* start = binary(Prec::Or, allow_struct, first);
    if (start && peek_range_op()) return range_from(start, allow_struct);
    return start;
  }

  Expr* range_from(Expr* start, bool allow_struct) {
    auto* e = make<ExprRange>();
    e->start = start;
    if (!p_.eat_punct("..=", e->limits)) p_.eat_punct("..", e->limits);
    if (can_begin_expr(allow_struct)) {
      e->end = binary(Prec::Or, allow_struct, nullptr);
      if (!e->end) return nullptr;
    }
    return e;
  }

  Expr* binary(Prec min, bool allow_struct, Expr* first) {
    Expr* left = first ? first : unary(allow_struct);
    return left ? binary_rest(left, min, allow_struct) : nullptr;
  }

  // The operators of the chain at `min` or above, one link per turn.
  Expr* binary_rest(Expr* left, Prec min, bool allow_struct) {
    while (left != nullptr) {
      if (p_.peek_keyword("as")) {
        left = cast(left);
        continue;
      }
      const BinOp* op = peek_binop();
      if (!op || op->prec < min) return left;
      if (op->prec == Prec::Compare && is_compare(left)) {
        p_.fail(p_.next_span(), "comparison operators cannot be chained");
        return nullptr;
      }
      auto* e = make<ExprBinary>();
      e->left = left;
      p_.eat_punct(op->op, e->op);
      e->right = binary(static_cast<Prec>(static_cast<int>(op->prec) + 1), allow_struct, nullptr);
      left = e->right ? e : nullptr;
    }
    return nullptr;
  }

  Expr* cast(Expr* operand) {
    auto* e = make<ExprCast>();
    e->expr = operand;
    e->as_kw = p_.take_ident();
    e->type = p_.type_no_bounds();
    return e->type ? e : nullptr;
  }

  // Prefix operators over postfix expressions; outer attributes attach here.
  Expr* unary(bool allow_struct, List<Attribute> attrs = {}) {
    if (attrs.empty() && !p_.outer_attributes(attrs)) return nullptr;
    std::optional<Nest> nest;
    if (!peek_any_group()) {  // a group is guarded by Parser::in_group
      nest.emplace(p_);
      if (!nest->ok()) return nullptr;
    }
    Expr* e = prefixed(allow_struct);
    if (e && !attrs.empty()) e->attrs = attrs;
    return e;
  }

  Expr* prefixed(bool allow_struct) {
    if (p_.peek_punct("&")) return reference(allow_struct);
    for (tether::StringView op : {tether::StringView("-"), tether::StringView("!"), tether::StringView("*")}) {
      if (!p_.peek_punct(op)) continue;
      auto* e = make<ExprUnary>();
      p_.eat_punct(op, e->op);
      e->expr = unary(allow_struct);
      return e->expr ? e : nullptr;
    }
    return postfix(atom(allow_struct));
  }

  // `&x`, `&mut x`, `&raw const x`, `&raw mut x`; `&&x` is two references.
  Expr* reference(bool allow_struct) {
    Punct ampersand;
    p_.eat_punct("&", ampersand);
    if (p_.peek_keyword("raw") && (p_.peek_keyword("const", 1) || p_.peek_keyword("mut", 1))) {
      auto* e = make<ExprRawAddr>();
      e->ampersand = ampersand;
      e->raw_kw = p_.take_ident();
      e->mutability = p_.take_ident();
      e->expr = unary(allow_struct);
      return e->expr ? e : nullptr;
    }
    auto* e = make<ExprReference>();
    e->ampersand = ampersand;
    p_.eat_keyword("mut", e->mut_kw);
    e->expr = unary(allow_struct);
    return e->expr ? e : nullptr;
  }

  // ----------------------------------------------------------- postfix --

  bool peek_postfix() const {
    return p_.peek_punct("?") || (p_.peek_punct(".") && !p_.peek_punct("..")) ||
           p_.peek_group(Delimiter::Parenthesis) || p_.peek_group(Delimiter::Bracket);
  }

  Expr* postfix(Expr* e) {
    while (e && peek_postfix()) e = postfix_step(e);
    return e;
  }

  Expr* postfix_step(Expr* base) {
    if (p_.peek_punct("?")) {
      auto* e = make<ExprTry>();
      e->expr = base;
      p_.eat_punct("?", e->question);
      return e;
    }
    if (p_.peek_group(Delimiter::Parenthesis)) {
      auto* e = make<ExprCall>();
      e->func = base;
      return args(e->paren, e->args) ? e : nullptr;
    }
    if (p_.peek_group(Delimiter::Bracket)) {
      auto* e = make<ExprIndex>();
      e->expr = base;
      bool ok = p_.in_group(Delimiter::Bracket, e->bracket, [&] { return (e->index = expr(true)) != nullptr; });
      return ok ? e : nullptr;
    }
    Punct dot;
    p_.eat_punct(".", dot);
    return member(base, dot);
  }

  // What follows a `.`: `await`, a field, a method call, a tuple index.
  // A float literal that ends in a dot (`x.0.` lexed as `x`, `.`, `0.`)
  // leaves that dot pending for the next member, in the same loop.
  Expr* member(Expr* base, Punct dot) {
    for (;;) {
      if (p_.peek_keyword("await")) {
        auto* e = make<ExprAwait>();
        e->base = base;
        e->dot = dot;
        e->await_kw = p_.take_ident();
        return e;
      }
      if (p_.peek_ident()) return named_member(base, dot, p_.take_ident());
      if (p_.peek_literal() && is_digits(p_.peek()->text)) return field_index(base, dot, p_.take_literal());
      if (!p_.peek_literal()) {
        p_.fail_expected("identifier or tuple index");
        return nullptr;
      }
      bool dot_pending = false;
      base = split_float_index(base, dot, dot_pending);
      if (!base || !dot_pending) return base;
    }
  }

  Expr* named_member(Expr* base, Punct dot, Ident name) {
    AngleBracketedArgs* turbofish = nullptr;
    if (p_.peek_punct("::")) {
      turbofish = p_.angle_bracketed_args(true);
      if (!turbofish) return nullptr;
    }
    if (turbofish || p_.peek_group(Delimiter::Parenthesis)) {
      auto* e = make<ExprMethodCall>();
      e->receiver = base;
      e->dot = dot;
      e->method = name;
      e->turbofish = turbofish;
      return args(e->paren, e->args) ? e : nullptr;
    }
    auto* e = make<ExprField>();
    e->base = base;
    e->dot = dot;
    e->member = name;
    return e;
  }

  Expr* field_index(Expr* base, Punct dot, Literal index) {
    auto* e = make<ExprField>();
    e->base = base;
    e->dot = dot;
    e->index = index;
    return e;
  }

  // `x.0.1` arrives with `0.1` as one float literal: two indices and the dot
  // between them, all with the literal's span. `1.` leaves the dot pending:
  // `dot` is then the literal's dot, for the member that follows.
  Expr* split_float_index(Expr* base, Punct& dot, bool& dot_pending) {
    const Literal lit = p_.take_literal();
    const size_t at = lit.text.find('.');
    const tether::StringView head = lit.text.substr(0, at);
    const tether::StringView tail = at == tether::StringView::npos ? tether::StringView{} : lit.text.substr(at + 1);
    if (!is_digits(head) || (!tail.empty() && !is_digits(tail)) || at == tether::StringView::npos) {
      p_.fail(lit.span, "expected identifier or tuple index");
      return nullptr;
    }
    Expr* first = field_index(base, dot, Literal{head, lit.span});
    dot = Punct{".", {lit.span}};
    dot_pending = tail.empty();
    return dot_pending ? first : field_index(first, dot, Literal{tail, lit.span});
  }

  bool args(Delim& paren, Punctuated<Expr*>& out) {
    return p_.in_group(Delimiter::Parenthesis, paren, [&] { return expr_list(out); });
  }

  // Comma-separated expressions up to the end of the group.
  bool expr_list(Punctuated<Expr*>& out, Expr* first = nullptr) {
    const bool ok = p_.separated(
        out, ",", [&] { return !first && p_.at_end(); },
        [&](Expr*& value) {
          value = first ? first : expr(true);
          first = nullptr;
          return value != nullptr;
        });
    return ok && p_.expect_comma_or_end();
  }

  // ------------------------------------------------------------- atoms --

  Expr* atom(bool allow_struct) {
    const TokenTree* t = p_.peek();
    if (!t) return fail_expr();
    switch (t->kind) {
      case TokenKind::Literal: {
        auto* e = make<ExprLit>();
        e->lit = p_.take_literal();
        return e;
      }
      case TokenKind::Group:
        if (p_.peek_lifetime()) return labeled();  // `$l: loop {}`
        return group_atom(t->delimiter);
      case TokenKind::Punct:
        if (t->punct == '|') return closure(allow_struct);
        if (p_.peek_lifetime()) return labeled();
        if (p_.peek_punct("<") || p_.peek_punct("::")) return path_expr(allow_struct);
        return fail_expr();
      case TokenKind::Ident: return word_atom(allow_struct);
    }
    return fail_expr();
  }

  Expr* group_atom(Delimiter delimiter) {
    switch (delimiter) {
      case Delimiter::Parenthesis: return paren_or_tuple();
      case Delimiter::Bracket: return array();
      case Delimiter::Brace: return block_expr(Label{});
      case Delimiter::None: break;
    }
    auto* e = make<ExprGroup>();
    bool ok = p_.in_group(Delimiter::None, e->group, [&] { return (e->expr = expr(true)) != nullptr; });
    return ok ? e : nullptr;
  }

  Expr* word_atom(bool allow_struct) {
    const TokenTree* t = p_.peek();
    const tether::StringView w = t->raw ? tether::StringView{} : t->text;
    if (w == "true" || w == "false") {
      auto* e = make<ExprLit>();
      e->word = p_.take_ident();
      return e;
    }
    if (w == "_") {
      auto* e = make<ExprInfer>();
      e->underscore = p_.take_ident();
      return e;
    }
    if (w == "if") return if_expr();
    if (w == "match") return match_expr();
    if (w == "loop" || w == "while") return loop_expr(Label{});
    if (w == "for") return p_.peek_punct("<", 1) ? closure(allow_struct) : loop_expr(Label{});
    if (w == "let") return let_expr(allow_struct);
    if (w == "return" || w == "yield") return return_like(allow_struct);
    if (w == "break") return break_expr(allow_struct);
    if (w == "continue") return continue_expr();
    if (w == "try" && peek_macro_bang_at(1)) return try_macro();
    if (w == "unsafe" || w == "try" || w == "const" || w == "async") {
      if (Expr* e = keyword_block()) return e;
      if (p_.failed()) return nullptr;
      if (names_2015_path(w)) return path_expr(allow_struct);
      if (w == "unsafe" || w == "try") {
        p_.take_ident();
        p_.fail_expected("`{`");
        return nullptr;
      }
      return closure(allow_struct);
    }
    if (w == "move" || w == "static") return closure(allow_struct);
    if (p_.peek_plain_ident() || p_.peek_path_keyword()) return path_expr(allow_struct);
    return fail_expr();
  }

  // `try` before no block, and `async` before neither a block nor a
  // closure, are edition-2015 names.
  bool names_2015_path(tether::StringView w) const {
    if (w == "try") return true;
    if (w != "async") return false;
    return !p_.peek_keyword("move", 1) && !p_.peek_punct("|", 1);
  }

  // `try!(..)`, the 2015-edition macro, where `try` is not yet a keyword.
  Expr* try_macro() {
    auto* e = make<ExprMacro>();
    e->mac.path = &static_cast<ExprPath*>(single_ident_path(p_.take_ident()))->path;
    return p_.macro_body(e->mac) ? e : nullptr;
  }

  // `unsafe {}`, `try {}`, `const {}`, `async {}`, `async move {}`; nullptr
  // without an error when the keyword is not followed by a block.
  Expr* keyword_block() {
    const tether::StringView w = p_.peek()->text;
    const bool moved = w == "async" && p_.peek_keyword("move", 1);
    if (!p_.peek_group(Delimiter::Brace, moved ? 2 : 1)) return nullptr;
    const Ident kw = p_.take_ident();
    if (w == "unsafe") return with_block(make<ExprUnsafe>(), kw);
    if (w == "try") return with_block(make<ExprTryBlock>(), kw);
    if (w == "const") return with_block(make<ExprConst>(), kw);
    auto* e = make<ExprAsync>();
    e->async_kw = kw;
    if (moved) e->move_kw = p_.take_ident();
    e->block = p_.block();
    return e->block ? e : nullptr;
  }

  template <class N>
  Expr* with_block(N* e, Ident kw) {
    if constexpr (N::kKind == ExprKind::Unsafe) e->unsafe_kw = kw;
    if constexpr (N::kKind == ExprKind::TryBlock) e->try_kw = kw;
    if constexpr (N::kKind == ExprKind::Const) e->const_kw = kw;
    e->block = p_.block();
    return e->block ? e : nullptr;
  }

  Expr* paren_or_tuple() {
    Delim paren;
    Punctuated<Expr*> elems;
    if (!p_.in_group(Delimiter::Parenthesis, paren, [&] { return expr_list(elems); })) return nullptr;
    if (elems.size() == 1 && !elems.pairs[0].sep.present()) {
      auto* e = make<ExprParen>();
      e->paren = paren;
      e->expr = elems[0];
      return e;
    }
    auto* e = make<ExprTuple>();
    e->paren = paren;
    e->elems = elems;
    return e;
  }

  // `[a, b]` or `[value; len]`.
  Expr* array() {
    Delim bracket;
    Punctuated<Expr*> elems;
    Expr* repeat = nullptr;
    Punct semi;
    Expr* len = nullptr;
    bool ok = p_.in_group(Delimiter::Bracket, bracket, [&] {
      if (p_.at_end()) return true;
      Expr* first = expr(true);
      if (!first) return false;
      if (!p_.eat_punct(";", semi)) return expr_list(elems, first);
      repeat = first;
      return (len = expr(true)) != nullptr;
    });
    if (!ok) return nullptr;
    if (repeat) {
      auto* e = make<ExprRepeat>();
      e->bracket = bracket;
      e->expr = repeat;
      e->semi = semi;
      e->len = len;
      return e;
    }
    auto* e = make<ExprArray>();
    e->bracket = bracket;
    e->elems = elems;
    return e;
  }

  Expr* block_expr(Label label) {
    auto* e = make<ExprBlock>();
    e->label = label;
    e->block = p_.block();
    return e->block ? e : nullptr;
  }

  // `'a: loop {}`, `'a: while ..`, `'a: for ..`, `'a: {}`.
  Expr* labeled() {
    const Label label = p_.label();
    if (!label.name.present()) return fail_expr();
    if (p_.peek_keyword("loop") || p_.peek_keyword("while") || p_.peek_keyword("for")) return loop_expr(label);
    if (p_.peek_group(Delimiter::Brace)) return block_expr(label);
    p_.fail_expected("`loop`, `while`, `for` or block after a label");
    return nullptr;
  }

  Expr* loop_expr(Label label) {
    if (p_.peek_keyword("loop")) {
      auto* e = make<ExprLoop>();
      e->label = label;
      e->loop_kw = p_.take_ident();
      return (e->body = p_.block()) ? e : nullptr;
    }
    if (p_.peek_keyword("while")) {
      auto* e = make<ExprWhile>();
      e->label = label;
      e->while_kw = p_.take_ident();
      if (!(e->cond = expr(false))) return nullptr;
      return (e->body = p_.block()) ? e : nullptr;
    }
    auto* e = make<ExprForLoop>();
    e->label = label;
    e->for_kw = p_.take_ident();
    if (!(e->pat = p_.pat())) return nullptr;
    if (!p_.expect_keyword("in", e->in_kw)) return nullptr;
    if (!(e->iter = expr(false))) return nullptr;
    return (e->body = p_.block()) ? e : nullptr;
  }

  Expr* if_expr() {
    auto* e = make<ExprIf>();
    e->if_kw = p_.take_ident();
    if (!(e->cond = expr(false))) return nullptr;
    if (!(e->then_branch = p_.block())) return nullptr;
    if (!p_.eat_keyword("else", e->else_kw)) return e;
    if (p_.peek_keyword("if")) {
      Nest nest(p_);
      if (!nest.ok()) return nullptr;
      return (e->else_branch = if_expr()) ? e : nullptr;
    }
    if (!p_.peek_group(Delimiter::Brace)) {
      p_.fail_expected("`{` or `if`");
      return nullptr;
    }
    return (e->else_branch = block_expr(Label{})) ? e : nullptr;
  }

  Expr* match_expr() {
    auto* e = make<ExprMatch>();
    e->match_kw = p_.take_ident();
    if (!(e->expr = expr(false))) return nullptr;
    Scratch<Arm> arms;
    bool ok = p_.in_group(Delimiter::Brace, e->brace, [&] {
      while (!p_.at_end()) {
        Arm arm;
        if (!match_arm(arm)) return false;
        arms.push_back(arm);
      }
      return true;
    });
    e->arms = p_.finish(arms);
    return ok ? e : nullptr;
  }

  bool match_arm(Arm& arm) {
    if (!p_.outer_attributes(arm.attrs)) return false;
    if (!(arm.pat = p_.pat())) return false;
    if (p_.eat_keyword("if", arm.if_kw) && !(arm.guard = expr(true))) return false;
    if (!p_.expect_punct("=>", arm.fat_arrow)) return false;
    bool block_like = false;
    if (!(arm.body = statement_expr({}, block_like))) return false;
    if (p_.eat_punct(",", arm.comma) || block_like || p_.at_end()) return true;
    return p_.fail_expected("`,`");
  }

  Expr* let_expr(bool allow_struct) {
    auto* e = make<ExprLet>();
    e->let_kw = p_.take_ident();
    if (!(e->pat = p_.pat())) return nullptr;
    if (!expect_single_eq(e->eq)) return nullptr;
    e->expr = binary(Prec::Compare, allow_struct, nullptr);
    return e->expr ? e : nullptr;
  }

  Expr* return_like(bool allow_struct) {
    const Ident kw = p_.take_ident();
    Expr* value = nullptr;
    if (can_begin_expr(allow_struct) && !(value = assign(allow_struct))) return nullptr;
    if (kw.is("return")) {
      auto* e = make<ExprReturn>();
      e->return_kw = kw;
      e->value = value;
      return e;
    }
    auto* e = make<ExprYield>();
    e->yield_kw = kw;
    e->value = value;
    return e;
  }

  Expr* break_expr(bool allow_struct) {
    auto* e = make<ExprBreak>();
    e->break_kw = p_.take_ident();
    if (p_.peek_lifetime() && !p_.expect_lifetime(e->label)) return nullptr;
    if (can_begin_expr(allow_struct) && !(e->value = assign(allow_struct))) return nullptr;
    return e;
  }

  Expr* continue_expr() {
    auto* e = make<ExprContinue>();
    e->continue_kw = p_.take_ident();
    if (p_.peek_lifetime() && !p_.expect_lifetime(e->label)) return nullptr;
    return e;
  }

  // `for<'a> const static async move |params| -> T { body }`
  Expr* closure(bool allow_struct) {
    auto* e = make<ExprClosure>();
    if (p_.peek_keyword("for") && !(e->binder = p_.bound_lifetimes())) return nullptr;
    p_.eat_keyword("const", e->const_kw);
    p_.eat_keyword("static", e->static_kw);
    p_.eat_keyword("async", e->async_kw);
    p_.eat_keyword("move", e->move_kw);
    if (!p_.eat_punct("||", e->first_bar)) {
      if (!p_.expect_punct("|", e->first_bar) || !closure_params(e->params)) return nullptr;
      if (!p_.expect_punct("|", e->second_bar)) return nullptr;
    }
    if (p_.peek_punct("->")) {
      if (!p_.return_type(e->output)) return nullptr;
      if (!p_.peek_group(Delimiter::Brace)) {
        p_.fail_expected("`{`");
        return nullptr;
      }
      return (e->body = block_expr(Label{})) ? e : nullptr;
    }
    return (e->body = assign(allow_struct)) ? e : nullptr;
  }

  bool closure_params(Punctuated<ClosureParam>& out) {
    const bool ok = p_.separated(
        out, ",", [&] { return p_.peek_punct("|"); },
        [&](ClosureParam& param) {
          if (!p_.outer_attributes(param.attrs)) return false;
          if (!(param.pat = p_.pat_no_top_alt())) return false;
          if (!peek_single_colon()) return true;
          p_.eat_punct(":", param.colon);
          return (param.type = p_.type()) != nullptr;
        });
    return ok && (p_.peek_punct("|") || p_.fail_expected("`,` or `|`"));
  }

  // A path, a macro call `path!(..)` or a struct literal `path { .. }`.
  Expr* path_expr(bool allow_struct) {
    QSelf* qself = nullptr;
    Path path;
    if (!qualified_path(qself, path)) return nullptr;
    if (!qself && peek_macro_bang()) {
      auto* e = make<ExprMacro>();
      e->mac.path = p_.arena().make<Path>(path);
      return p_.macro_body(e->mac) ? e : nullptr;
    }
    if (allow_struct && p_.peek_group(Delimiter::Brace)) return struct_expr(qself, path);
    auto* e = make<ExprPath>();
    e->qself = qself;
    e->path = path;
    return e;
  }

  bool qualified_path(QSelf*& qself, Path& path) {
    if (p_.peek_punct("<") && !p_.qself(qself)) return false;
    return p_.path(path, PathStyle::Expr);
  }

  Expr* struct_expr(QSelf* qself, const Path& path) {
    auto* e = make<ExprStruct>();
    e->qself = qself;
    e->path = path;
    Pairs<FieldValue> fields;
    bool ok = p_.in_group(Delimiter::Brace, e->brace, [&] {
      while (!p_.at_end()) {
        if (p_.eat_punct("..", e->dot_dot)) return p_.at_end() || (e->rest = expr(true)) != nullptr;
        typename Punctuated<FieldValue>::Pair pair;
        if (!field_value(pair.value)) return false;
        if (!p_.at_end() && !p_.expect_punct(",", pair.sep)) return false;
        fields.push_back(pair);
      }
      return true;
    });
    e->fields.pairs = p_.finish(fields);
    return ok ? e : nullptr;
  }

  bool field_value(FieldValue& f) {
    if (!p_.outer_attributes(f.attrs)) return false;
    if (p_.peek_literal()) {
      f.index = p_.take_literal();
    } else if (!p_.expect_plain_ident(f.member, "field name")) {
      return false;
    }
    if (peek_single_colon()) {
      p_.eat_punct(":", f.colon);
      return (f.value = expr(true)) != nullptr;
    }
    if (f.index.present()) return p_.fail_expected("`:`");
    f.value = single_ident_path(f.member);
    return true;
  }

  Expr* single_ident_path(Ident ident) {
    auto* e = make<ExprPath>();
    auto* pair = p_.arena().make_array<Punctuated<PathSegment>::Pair>(1);
    pair->value.ident = ident;
    e->path.segments.pairs = List<Punctuated<PathSegment>::Pair>{pair, 1};
    return e;
  }

  // ------------------------------------------------------- statements --

  // An expression in statement position or as a match arm's body: a
  // block-like expression ends there unless a method call, field or `?`
  // continues it.
  Expr* statement_expr(List<Attribute> attrs, bool& block_like) {
    block_like = false;
    if (peek_range_op()) {
      Expr* e = assign(true);
      if (e && !attrs.empty()) e->attrs = attrs;
      return e;
    }
    if (p_.peek_punct("&") || p_.peek_punct("-") || p_.peek_punct("!") || p_.peek_punct("*")) {
      Expr* first = unary(true, attrs);
      return first ? assign(true, first) : nullptr;
    }
    std::optional<Nest> nest;
    if (!peek_any_group()) {
      nest.emplace(p_);
      if (!nest->ok()) return nullptr;
    }
    Expr* e = atom(true);
    if (!e) return nullptr;
    if (!attrs.empty()) e->attrs = attrs;
    const bool continued = p_.peek_punct("?") || (p_.peek_punct(".") && !p_.peek_punct(".."));
    if (is_block_like(e) && !continued) {
      block_like = true;
      return e;
    }
    Expr* operand = postfix(e);
    return operand ? assign(true, operand) : nullptr;
  }

  Stmt* stmt() {
    if (p_.peek_punct(";")) {
      auto* empty = make_node<StmtEmpty>(p_.arena());
      p_.eat_punct(";", empty->semi);
      return empty;
    }
    const uint32_t start = p_.position();
    List<Attribute> attrs;
    if (!p_.outer_attributes(attrs)) return nullptr;
    if (p_.peek_keyword("let")) return local(attrs);
    if (item_start()) return item(start);
    bool block_like = false;
    auto* out = make_node<StmtExpr>(p_.arena());
    if (!(out->expr = statement_expr(attrs, block_like))) return nullptr;
    if (p_.eat_punct(";", out->semi) || block_like || p_.at_end()) return out;
    p_.fail_expected("`;`");
    return nullptr;
  }

  Stmt* local(List<Attribute> attrs) {
    auto* l = make_node<Local>(p_.arena());
    l->attrs = attrs;
    l->let_kw = p_.take_ident();
    if (!(l->pat = p_.pat_no_top_alt())) return nullptr;
    if (peek_single_colon()) {
      auto* typed = make<PatType>();
      typed->pat = l->pat;
      p_.eat_punct(":", typed->colon);
      if (!(typed->type = p_.type())) return nullptr;
      l->pat = typed;
    }
    if (peek_single_eq()) {
      p_.eat_punct("=", l->eq);
      if (!(l->init = expr(true))) return nullptr;
      if (p_.eat_keyword("else", l->else_kw) && !(l->diverge = p_.block())) return nullptr;
    }
    return p_.expect_punct(";", l->semi) ? l : nullptr;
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
    unsigned n = 0;
    if (p_.peek_keyword("pub")) n = p_.peek_group(Delimiter::Parenthesis, 1) ? 2 : 1;
    if (p_.peek_keyword("use", n) || p_.peek_keyword("type", n)) return true;
    if (p_.peek_keyword("extern", n)) return p_.peek_keyword("crate", n + 1);
    if (p_.peek_keyword("static", n)) return true;
    if (p_.peek_keyword("const", n))
      return !(p_.peek_keyword("fn", n + 1) || p_.peek_keyword("unsafe", n + 1) || p_.peek_keyword("extern", n + 1) ||
               p_.peek_keyword("impl", n + 1) || p_.peek_keyword("trait", n + 1));
    return false;
  }

  // A nested item, kept as tokens through its body `{..}` or its `;`. A
  // brace group inside generic brackets (`impl X<{ N }>`) is not the body.
  Stmt* item(uint32_t start) {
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
      if (body) {
        auto* out = make_node<StmtItem>(p_.arena());
        out->tokens = p_.slice_from(start);
        return out;
      }
    }
    p_.fail_expected(to_semicolon ? "`;`" : "`{` or `;`");
    return nullptr;
  }

  // ---------------------------------------------------------- patterns --

  Pat* pat() {
    Punct leading;
    if (peek_or()) p_.eat_punct("|", leading);
    Pat* first = pat_no_top_alt();
    if (!first || (!leading.present() && !peek_or())) return first;
    Pairs<Pat*> cases;
    typename Punctuated<Pat*>::Pair pair{first, {}};
    while (peek_or()) {
      p_.eat_punct("|", pair.sep);
      cases.push_back(pair);
      if (!(pair.value = pat_no_top_alt())) return nullptr;
      pair.sep = Punct{};
    }
    cases.push_back(pair);
    auto* p = make<PatOr>();
    p->leading_vert = leading;
    p->cases.pairs = p_.finish(cases);
    return p;
  }

  Pat* pat_no_top_alt() {
    std::optional<Nest> nest;
    if (!peek_any_group()) {
      nest.emplace(p_);
      if (!nest->ok()) return nullptr;
    }
    const TokenTree* t = p_.peek();
    if (!t) return fail_pat();
    switch (t->kind) {
      case TokenKind::Literal: return lit_pat();
      case TokenKind::Group: return group_pat(t->delimiter);
      case TokenKind::Punct: return punct_pat();
      case TokenKind::Ident: return word_pat();
    }
    return fail_pat();
  }

  Pat* punct_pat() {
    if (p_.peek_punct("&")) {
      auto* p = make<PatReference>();
      p_.eat_punct("&", p->ampersand);
      p_.eat_keyword("mut", p->mut_kw);
      return (p->pat = pat_no_top_alt()) ? p : nullptr;
    }
    if (p_.peek_punct("-")) return lit_pat();
    if (p_.peek_punct("..=") || (p_.peek_punct("..") && !p_.peek_punct("...") && can_begin_range_end(2))) {
      return range_pat(nullptr);
    }
    if (p_.peek_punct("..")) {
      auto* p = make<PatRest>();
      p_.eat_punct("..", p->dot_dot);
      return p;
    }
    if (p_.peek_punct("<") || p_.peek_punct("::")) return path_pat();
    return fail_pat();
  }

  Pat* word_pat() {
    const TokenTree* t = p_.peek();
    const tether::StringView w = t->raw ? tether::StringView{} : t->text;
    if (w == "_") {
      auto* p = make<PatWild>();
      p->underscore = p_.take_ident();
      return p;
    }
    if (w == "ref" || w == "mut") return ident_pat();
    if (w == "true" || w == "false") return lit_pat();
    if (w == "const" && p_.peek_group(Delimiter::Brace, 1)) {
      auto* p = make<PatConst>();
      p->const_kw = p_.take_ident();
      return (p->block = p_.block()) ? p : nullptr;
    }
    const bool path_word = p_.peek_path_keyword();
    if (!path_word && !p_.peek_plain_ident()) return fail_pat();
    const bool binding = !path_word && !p_.peek_punct("::", 1) && !p_.peek_punct("!", 1) &&
                         !p_.peek_group(Delimiter::Parenthesis, 1) && !p_.peek_group(Delimiter::Brace, 1) &&
                         !peek_range_pat_op(1);
    return binding ? ident_pat() : path_pat();
  }

  // `ref mut name @ subpattern`
  Pat* ident_pat() {
    auto* p = make<PatIdent>();
    p_.eat_keyword("ref", p->by_ref);
    p_.eat_keyword("mut", p->mut_kw);
    if (!p_.expect_plain_ident(p->ident)) return nullptr;
    if (p_.eat_punct("@", p->at) && !(p->subpat = pat_no_top_alt())) return nullptr;
    return p;
  }

  // A literal, `-literal`, `true` or `false`, maybe starting a range.
  Pat* lit_pat() {
    Expr* value = range_end();
    if (!value) return nullptr;
    if (peek_range_pat_op(0)) return range_pat(value);
    auto* p = make<PatLit>();
    p->expr = value;
    return p;
  }

  Pat* range_pat(Expr* start) {
    auto* p = make<PatRange>();
    p->start = start;
    if (!p_.eat_punct("..=", p->limits) && !p_.eat_punct("...", p->limits)) p_.eat_punct("..", p->limits);
    if (can_begin_range_end(0) && !(p->end = range_end())) return nullptr;
    return p;
  }

  // One end of a range pattern: a literal, `-literal` or a path.
  Expr* range_end() {
    if (p_.peek_keyword("true") || p_.peek_keyword("false")) {
      auto* e = make<ExprLit>();
      e->word = p_.take_ident();
      return e;
    }
    if (p_.peek_punct("-")) {
      auto* e = make<ExprUnary>();
      p_.eat_punct("-", e->op);
      if (!p_.peek_literal()) {
        p_.fail_expected("literal");
        return nullptr;
      }
      e->expr = range_end();
      return e;
    }
    if (p_.peek_literal()) {
      auto* e = make<ExprLit>();
      e->lit = p_.take_literal();
      return e;
    }
    auto* e = make<ExprPath>();
    return qualified_path(e->qself, e->path) ? e : nullptr;
  }

  Pat* path_pat() {
    QSelf* qself = nullptr;
    Path path;
    if (!qualified_path(qself, path)) return nullptr;
    if (!qself && peek_macro_bang()) {
      auto* p = make<PatMacro>();
      p->mac.path = p_.arena().make<Path>(path);
      return p_.macro_body(p->mac) ? p : nullptr;
    }
    if (p_.peek_group(Delimiter::Parenthesis)) {
      auto* p = make<PatTupleStruct>();
      p->qself = qself;
      p->path = path;
      return pat_list(Delimiter::Parenthesis, p->paren, p->elems) ? p : nullptr;
    }
    if (p_.peek_group(Delimiter::Brace)) return struct_pat(qself, path);
    if (peek_range_pat_op(0)) {
      auto* start = make<ExprPath>();
      start->qself = qself;
      start->path = path;
      return range_pat(start);
    }
    auto* p = make<PatPath>();
    p->qself = qself;
    p->path = path;
    return p;
  }

  bool pat_list(Delimiter delimiter, Delim& delim, Punctuated<Pat*>& out) {
    return p_.in_group(delimiter, delim,
                       [&] { return p_.comma_list(out, [&](Pat*& value) { return (value = pat()) != nullptr; }); });
  }

  Pat* group_pat(Delimiter delimiter) {
    if (delimiter == Delimiter::Brace) return fail_pat();
    Delim delim;
    Punctuated<Pat*> elems;
    if (delimiter == Delimiter::Bracket) {
      auto* p = make<PatSlice>();
      return pat_list(delimiter, p->bracket, p->elems) ? p : nullptr;
    }
    if (!pat_list(delimiter, delim, elems)) return nullptr;
    if (delimiter == Delimiter::None || (elems.size() == 1 && !elems.pairs[0].sep.present())) {
      if (elems.size() != 1 || elems.pairs[0].sep.present()) {
        p_.fail(delim.open, "expected one pattern in the group");
        return nullptr;
      }
      auto* p = make<PatParen>();
      p->paren = delim;
      p->pat = elems[0];
      return p;
    }
    auto* p = make<PatTuple>();
    p->paren = delim;
    p->elems = elems;
    return p;
  }

  Pat* struct_pat(QSelf* qself, const Path& path) {
    auto* p = make<PatStruct>();
    p->qself = qself;
    p->path = path;
    Pairs<FieldPat> fields;
    bool ok = p_.in_group(Delimiter::Brace, p->brace, [&] {
      while (!p_.at_end()) {
        List<Attribute> attrs;
        if (!p_.outer_attributes(attrs)) return false;
        if (p_.peek_punct("..")) {
          p->rest_attrs = attrs;
          p_.eat_punct("..", p->rest);
          return true;
        }
        typename Punctuated<FieldPat>::Pair pair;
        pair.value.attrs = attrs;
        if (!field_pat(pair.value)) return false;
        if (!p_.at_end() && !p_.expect_punct(",", pair.sep)) return false;
        fields.push_back(pair);
      }
      return true;
    });
    p->fields.pairs = p_.finish(fields);
    return ok ? p : nullptr;
  }

  // `name: pat`, `0: pat`, or the shorthand `ref mut name`.
  bool field_pat(FieldPat& f) {
    const bool shorthand = p_.peek_keyword("ref") || p_.peek_keyword("mut") ||
                           (p_.peek_plain_ident() && !(p_.peek_punct(":", 1) && !p_.peek_punct("::", 1)));
    if (shorthand) {
      Pat* binding = ident_pat();
      if (!binding) return false;
      f.member = static_cast<PatIdent*>(binding)->ident;
      f.pat = binding;
      return true;
    }
    if (p_.peek_literal()) {
      f.index = p_.take_literal();
    } else if (!p_.expect_plain_ident(f.member, "field name")) {
      return false;
    }
    if (!p_.expect_punct(":", f.colon)) return false;
    return (f.pat = pat()) != nullptr;
  }

  // ------------------------------------------------------- const args --

  Expr* const_arg() {
    if (p_.peek_group(Delimiter::Brace)) return block_expr(Label{});
    if (p_.peek_invisible()) return group_atom(Delimiter::None);
    if (p_.peek_literal() || p_.peek_keyword("true") || p_.peek_keyword("false") ||
        (p_.peek_punct("-") && p_.peek_literal(1)))
      return range_end();
    if (p_.peek_plain_ident() || p_.peek_punct("::") || p_.peek_punct("<") || p_.peek_path_keyword()) {
      auto* e = make<ExprPath>();
      return qualified_path(e->qself, e->path) ? e : nullptr;
    }
    p_.fail_expected("const argument");
    return nullptr;
  }

  // ---------------------------------------------------------- helpers --

  Expr* expr(bool allow_struct) { return assign(allow_struct); }

  Block* block() {
    auto* b = p_.arena().make<Block>();
    Scratch<Stmt*> stmts;
    bool ok = p_.in_group(Delimiter::Brace, b->brace, [&] {
      if (!p_.inner_attributes(b->attrs)) return false;
      while (!p_.at_end()) {
        Stmt* s = stmt();
        if (!s) return false;
        stmts.push_back(s);
      }
      return true;
    });
    b->stmts = p_.finish(stmts);
    return ok ? b : nullptr;
  }

  Label label() {
    Label l;
    if (!p_.peek_lifetime() || !peek_single_colon(p_.after_lifetime())) return l;
    p_.expect_lifetime(l.name);
    p_.eat_punct(":", l.colon);
    return l;
  }

 private:
  template <class N>
  N* make() {
    return make_node<N>(p_.arena());
  }

  Expr* fail_expr() {
    p_.fail_expected("expression");
    return nullptr;
  }
  Pat* fail_pat() {
    p_.fail_expected("pattern");
    return nullptr;
  }

  bool peek_any_group() const {
    const TokenTree* t = p_.peek();
    return t && t->kind == TokenKind::Group;
  }
  bool peek_single_eq() const { return p_.peek_punct("=") && !p_.peek_punct("==") && !p_.peek_punct("=>"); }
  bool expect_single_eq(Punct& out) {
    if (!peek_single_eq()) return p_.fail_expected("`=`");
    return p_.eat_punct("=", out);
  }
  bool peek_single_colon(unsigned n = 0) const { return p_.peek_punct(":", n) && !p_.peek_punct("::", n); }
  bool peek_range_op() const { return p_.peek_punct("..") && !p_.peek_punct("..."); }
  bool peek_range_pat_op(unsigned n) const { return p_.peek_punct("..", n); }
  bool peek_or() const { return p_.peek_punct("|") && !p_.peek_punct("||"); }
  bool peek_macro_bang() const { return peek_macro_bang_at(0); }
  bool peek_macro_bang_at(unsigned n) const {
    if (!p_.peek_punct("!", n) || p_.peek_punct("!=", n)) return false;
    const TokenTree* t = p_.peek(n + 1);
    return t && t->kind == TokenKind::Group && t->delimiter != Delimiter::None;
  }

  const BinOp* peek_binop() const {
    for (tether::StringView op : kCompoundAssign) {
      if (p_.peek_punct(op)) return nullptr;
    }
    for (const BinOp& op : kBinOps) {
      if (p_.peek_punct(op.op)) return &op;
    }
    return nullptr;
  }

  bool can_begin_expr(bool allow_struct) const {
    const TokenTree* t = p_.peek();
    if (!t) return false;
    switch (t->kind) {
      case TokenKind::Literal: return true;
      case TokenKind::Group: return allow_struct || t->delimiter != Delimiter::Brace;
      case TokenKind::Ident: {
        if (p_.peek_plain_ident()) return true;
        for (tether::StringView kw : kExprKeywords) {
          if (t->text == kw) return true;
        }
        return false;
      }
      case TokenKind::Punct:
        return p_.peek_punct("-") || p_.peek_punct("!") || p_.peek_punct("*") || p_.peek_punct("&") ||
               p_.peek_punct("|") || p_.peek_punct("<") || p_.peek_punct("::") || p_.peek_punct("#") ||
               p_.peek_punct("..") || p_.peek_lifetime();
    }
    return false;
  }

  // Whether the tree `at` places ahead can begin the end of a range pattern.
  bool can_begin_range_end(unsigned at) const {
    const TokenTree* t = p_.peek(at);
    if (!t) return false;
    if (t->kind == TokenKind::Literal) return true;
    if (t->kind == TokenKind::Ident)
      return p_.peek_plain_ident(at) || t->is_ident("true") || t->is_ident("false") || p_.peek_path_keyword(at);
    return p_.peek_punct("-", at) || p_.peek_punct("::", at) || p_.peek_punct("<", at);
  }

  Parser& p_;
};

}  // namespace

Expr* Parser::expr() { return Grammar(*this).expr(true); }
Expr* Parser::expr_no_struct() { return Grammar(*this).expr(false); }
Expr* Parser::const_arg() { return Grammar(*this).const_arg(); }
Block* Parser::block() { return Grammar(*this).block(); }
Stmt* Parser::stmt() { return Grammar(*this).stmt(); }
Pat* Parser::pat() { return Grammar(*this).pat(); }
Pat* Parser::pat_no_top_alt() { return Grammar(*this).pat_no_top_alt(); }
Label Parser::label() { return Grammar(*this).label(); }

}  // namespace tether
