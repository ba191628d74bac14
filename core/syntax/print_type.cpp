// Printing of tokens, types and paths.
#include "syntax/print_internal.h"

namespace tether {

// Returns the header index that `close_delim` needs to end the group. A delimiter that is present
// prints as its own kind, and `fallback` counts only when it is absent.
uint32_t open_delim(const Delim& delim, Delimiter fallback, TokenStream& out) {
  if (!delim.present) return out.open_group_call_site(fallback);
  return out.open_group(delim.delimiter, delim.span, delim.open, delim.close);
}

void print(const Ident& node, TokenStream& out) {
  // Absent identifiers print nothing, which lets the node printers below pass optional keywords
  // and names without testing them.
  if (node.present()) out.push(TokenTree::ident(node.text, node.span, node.raw));
}

void print(const Lifetime& node, TokenStream& out) {
  if (!node.present()) return;
  // The apostrophe must be joint with the identifier, or the two would not read back as a
  // lifetime.
  out.push(TokenTree::punctuation('\'', Spacing::Joint, node.apostrophe));
  print(node.ident, out);
}

void print(const Punct& node, TokenStream& out) {
  if (!node.present()) return;
  // `..=` becomes two joint dots and a lone `=`. The last character is alone whatever followed it
  // in the input, because the node holds no spacing.
  const size_t last = node.op.size() - 1;
  for (size_t i = 0; i < node.op.size(); ++i)
    out.push(TokenTree::punctuation(node.op[i], i < last ? Spacing::Joint : Spacing::Alone, node.spans[i]));
}

void print(const Literal& node, TokenStream& out) {
  if (!node.present()) return;
  TokenTree tree = TokenTree::literal(node.text, node.span, node.source);
  // The factory is not given the kind, so it is copied over by hand to survive a round trip
  // through the parser.
  tree.literal_kind = node.kind;
  out.push(tree);
}

// ------------------------------------------------------------------ paths --

static void print_node(const AngleBracketedArgs& node, TokenStream& out) { print(node, out); }

// The return type follows the closed group, as in `Fn(A) -> B`.
static void print_node(const ParenthesizedArgs& node, TokenStream& out) {
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  print_punctuated(node.inputs, out);
  close_delim(group, out);
  print(node.output, out);
}

// The kind list expands to one case per node type, and the cast relies on `kind` naming the node's
// real type. A new kind needs its `print_node` overload declared above this switch.
static void print(const PathArgs& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_PATH_ARGS(kind, node_type) \
  case PathArgsKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_PATH_ARGS_KINDS(TETHER_PRINT_PATH_ARGS)
#undef TETHER_PRINT_PATH_ARGS
  }
}

static void print(const PathSegment& node, TokenStream& out) {
  print(node.ident, out);
  print(node.args, out);
}

namespace {

// Prints an expression's flat tokens in one pass, swapping in held pieces and adjusting the tokens
// that the node's index lists name. A cursor into each list waits at its next entry and moves on
// only when the walk reaches that index. The lists must therefore be in ascending order, and an
// entry the walk skips, such as one inside a replaced piece, would block those after it. A printer
// serves for a single pass, as the cursors do not go back.
class ExprPrinter {
 public:
  ExprPrinter(const Expr& node, const ExprPrint& how, TokenStream& out) : node_(node), how_(how), out_(out) {}

  // Covers the half-open range from `begin` to `end` and recurses into groups. For a group at 3
  // holding two leaves, `next` is 6, so the inner call writes 4 and 5 and the walk resumes at 6.
  // The cursors are members, so they keep their place across the levels.
  void write(uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end;) {
      const TokenTree& tree = node_.tokens[i];
      // Tested before the group case, so a piece that starts at a group replaces it instead of
      // being printed inside it.
      if (next_held_ < how_.held.size && how_.held[next_held_].start == i) {
        i += write_held();
      } else if (tree.kind == TokenKind::Group) {
        const uint32_t group = out_.open_group(delimiter_at(i), tree.span, tree.open, tree.close);
        write(i + 1, tree.next(i));
        out_.close_group(group);
        i = tree.next(i);
      } else {
        write_leaf(i++);
      }
    }
  }

 private:
  // Returns how many trees the piece spanned.
  uint32_t write_held() {
    Held& held = how_.held[next_held_++];
    // Read before printing, because recording overwrites `size`. A piece that spanned 3 trees and
    // prints as 5 at output index 10 ends with start 10 and size 5, while the caller still
    // advances by 3. The recorded start counts what `out_` held beforehand.
    const uint32_t spanned = held.size;
    const uint32_t start = out_.size();
    print(held.type, out_);
    print(held.qself, out_);
    print(held.path, out_);
    print(held.turbofish, out_);
    if (how_.record) {
      held.start = start;
      held.size = out_.size() - start;
    }
    return spanned;
  }

  // Moves the cursor on a match. With offsets 2 and 7, index 2 matches, 5 does not, and 7 matches
  // next.
  static bool at(const List<uint32_t>& offsets, uint32_t& next, uint32_t index) {
    if (next >= offsets.size || offsets[next] != index) return false;
    ++next;
    return true;
  }

  Delimiter delimiter_at(uint32_t index) {
    const Delimiter delimiter = node_.tokens[index].delimiter;
    // The cursor has to move past a loose group in both modes, so this test comes before the
    // choice of delimiter.
    if (!at(node_.loose_groups, next_loose_, index)) return delimiter;
    if (how_.loose_groups_parenthesized) return Delimiter::Parenthesis;
    // Runs before the group is opened, so the output size is the index its header is about to
    // take.
    if (how_.loose_kept) how_.loose_kept->push_back(out_.size());
    return delimiter;
  }

  // `0.1` after `.` prints as `0`, `.` and `1`, each with the literal's
  // span; `1.` as `1` and `.`.
  void write_leaf(uint32_t index) {
    // A copy, so that changing the spacing leaves the node's own token as it was.
    TokenTree tree = node_.tokens[index];
    if (at(node_.split_indices, next_split_, index)) {
      const tether::StringView text = tree.text;
      // An index listed for splitting must name a literal with a dot in it. This branch returns
      // before the `alone` list is consulted, so an index belongs in one of the two lists at most.
      const size_t dot = text.find('.');
      out_.push(TokenTree::literal(text.substr(0, dot), tree.span));
      out_.push(TokenTree::punctuation('.', Spacing::Alone, tree.span));
      if (dot + 1 < text.size()) out_.push(TokenTree::literal(text.substr(dot + 1), tree.span));
      return;
    }
    if (at(node_.alone, next_alone_, index)) tree.spacing = Spacing::Alone;
    out_.push(tree);
  }

  const Expr& node_;
  const ExprPrint& how_;
  TokenStream& out_;
  uint32_t next_held_ = 0;
  uint32_t next_loose_ = 0;
  uint32_t next_alone_ = 0;
  uint32_t next_split_ = 0;
};

}  // namespace

// The slice's size counts nested tokens too, so the range covers the whole expression. A new
// printer per call starts the cursors at zero.
void print_expr(const Expr& node, const ExprPrint& how, TokenStream& out) {
  ExprPrinter(node, how, out).write(0, node.tokens.size);
}

// Uses the node's own held pieces with recording off, so their places stay valid for the node's
// tokens and it can be printed again.
void print(const Expr& node, TokenStream& out) { print_expr(node, ExprPrint{node.held}, out); }

void print(const Path& node, TokenStream& out) {
  print(node.leading_colon, out);
  print_punctuated(node.segments, out);
}

// Without a trait the `as` and the path print nothing, leaving `<T>`.
void print(const QSelf& node, TokenStream& out) {
  print(node.lt, out);
  print(node.self_type, out);
  print(node.as_kw, out);
  print(node.trait_path, out);
  print(node.gt, out);
}

void print(const ReturnType& node, TokenStream& out) {
  // Tested first so that no arrow is printed without a type after it.
  if (!node.type) return;
  print(node.arrow, out);
  print(*node.type, out);
}

static void print_node(const LifetimeArg& node, TokenStream& out) { print(node.lifetime, out); }
static void print_node(const TypeArg& node, TokenStream& out) { print(node.type, out); }
static void print_node(const ConstArg& node, TokenStream& out) { print(node.expr, out); }

static void print_node(const AssocType& node, TokenStream& out) {
  print(node.ident, out);
  print(node.generics, out);
  print(node.eq, out);
  print(node.type, out);
}

static void print_node(const AssocConst& node, TokenStream& out) {
  print(node.ident, out);
  print(node.generics, out);
  print(node.eq, out);
  print(node.expr, out);
}

// Prints the form `Item: A + B`, each `+` coming from the separators kept in the list.
static void print_node(const Constraint& node, TokenStream& out) {
  print(node.ident, out);
  print(node.generics, out);
  print(node.colon, out);
  print_punctuated(node.bounds, out);
}

void print(const GenericArg& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_ARG(kind, node_type) \
  case GenericArgKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_GENERIC_ARG_KINDS(TETHER_PRINT_ARG)
#undef TETHER_PRINT_ARG
  }
}

void print(const AngleBracketedArgs& node, TokenStream& out) {
  print(node.colon_colon, out);
  print(node.lt, out);
  // `<T, 'a>` comes out as `<'a, T,>`: the lifetime had no separator, so a comma is inserted, and
  // `T` keeps the one written after it. The test reads `arg->kind`, so the list must hold no null
  // arguments.
  print_lifetimes_first(
      node.args, [](const GenericArg* arg) { return arg->kind == GenericArgKind::Lifetime; }, out);
  print(node.gt, out);
}

void print(const Macro& node, TokenStream& out) {
  print(node.path, out);
  print(node.bang, out);
  const uint32_t group = open_delim(node.delim, Delimiter::Parenthesis, out);
  // The arguments are appended without being interpreted, whatever syntax they use.
  out.append(node.tokens);
  close_delim(group, out);
}

// ------------------------------------------------------------------ types --

static void print(const BareFnArg& node, TokenStream& out) {
  // An unnamed parameter has no name or colon, so `fn(u8)` prints just the type here.
  print_all(node.attrs, out);
  print(node.name, out);
  print(node.colon, out);
  print(node.type, out);
}

static void print(const BareVariadic& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.name, out);
  print(node.colon, out);
  print(node.dots, out);
  // The variadic stands outside the list of inputs, so it carries its own trailing comma.
  print(node.comma, out);
}

// A null `elem` prints nothing and leaves an empty group.
static void print_delimited(const Delim& delim, Delimiter fallback, const Type* elem, TokenStream& out) {
  const uint32_t group = open_delim(delim, fallback, out);
  print(elem, out);
  close_delim(group, out);
}

static void print_node(const TypePath& node, TokenStream& out) {
  // The qualified part must come first, as the path continues it in `<T as Trait>::Name`.
  print(node.qself, out);
  print(node.path, out);
}

static void print_node(const TypeReference& node, TokenStream& out) {
  print(node.ampersand, out);
  print(node.lifetime, out);
  print(node.mut_kw, out);
  print(node.elem, out);
}

static void print_node(const TypePtr& node, TokenStream& out) {
  print(node.star, out);
  print(node.const_kw, out);
  print(node.mut_kw, out);
  print(node.elem, out);
}

static void print_node(const TypeSlice& node, TokenStream& out) {
  print_delimited(node.bracket, Delimiter::Bracket, node.elem, out);
}

static void print_node(const TypeArray& node, TokenStream& out) {
  const uint32_t group = open_delim(node.bracket, Delimiter::Bracket, out);
  print(node.elem, out);
  print(node.semi, out);
  print(node.len, out);
  close_delim(group, out);
}

static void print_node(const TypeTuple& node, TokenStream& out) {
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  // The separators matter here: `(T,)` is a tuple of one, and without its comma it would read back
  // as a parenthesized type.
  print_punctuated(node.elems, out);
  close_delim(group, out);
}

static void print_node(const TypeParen& node, TokenStream& out) {
  print_delimited(node.paren, Delimiter::Parenthesis, node.elem, out);
}

static void print_node(const TypeNever& node, TokenStream& out) { print(node.bang, out); }

static void print_node(const TypeInfer& node, TokenStream& out) { print(node.underscore, out); }

static void print_node(const TypeBareFn& node, TokenStream& out) {
  print(node.binder, out);
  print(node.unsafe_kw, out);
  print(node.extern_kw, out);
  print(node.abi, out);
  print(node.fn_kw, out);
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  print_punctuated(node.inputs, out);
  // Printed inside the parentheses after the inputs. The comma before the dots is the separator of
  // the last input.
  print(node.variadic, out);
  close_delim(group, out);
  print(node.output, out);
}

// A bare trait object has no `dyn`, so `A + B` prints as the bounds alone.
static void print_node(const TypeTraitObject& node, TokenStream& out) {
  print(node.dyn_kw, out);
  print_punctuated(node.bounds, out);
}

static void print_node(const TypeImplTrait& node, TokenStream& out) {
  print(node.impl_kw, out);
  print_punctuated(node.bounds, out);
}

static void print_node(const TypeMacro& node, TokenStream& out) { print(node.mac, out); }

// The invisible group is printed again because it holds the type together. With `A + B` inside, a
// `&` in front applies to the whole group, while without it the `&` would take in just `A`.
static void print_node(const TypeGroup& node, TokenStream& out) {
  print_delimited(node.group, Delimiter::None, node.elem, out);
}

// Dispatches on `kind` as the path arguments do, so the tag must match the node's real type for
// the cast to hold.
void print(const Type& node, TokenStream& out) {
  switch (node.kind) {
#define TETHER_PRINT_TYPE(kind, node_type) \
  case TypeKind::kind: return print_node(static_cast<const node_type&>(node), out);
    TETHER_TYPE_KINDS(TETHER_PRINT_TYPE)
#undef TETHER_PRINT_TYPE
  }
}

}  // namespace tether
