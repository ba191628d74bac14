// Printing of tokens, types and paths.
#include "syntax/print_internal.h"

namespace tether {

uint32_t open_delim(const Delim& delim, Delimiter fallback, TokenStream& out) {
  if (!delim.present) return out.open_group_call_site(fallback);
  return out.open_group(delim.delimiter, delim.span, delim.open, delim.close);
}

void print(const Ident& node, TokenStream& out) {
  if (node.present()) out.push(TokenTree::ident(node.text, node.span, node.raw));
}

void print(const Lifetime& node, TokenStream& out) {
  if (!node.present()) return;
  out.push(TokenTree::punctuation('\'', Spacing::Joint, node.apostrophe));
  print(node.ident, out);
}

void print(const Punct& node, TokenStream& out) {
  if (!node.present()) return;
  const size_t last = node.op.size() - 1;
  for (size_t i = 0; i < node.op.size(); ++i)
    out.push(TokenTree::punctuation(node.op[i], i < last ? Spacing::Joint : Spacing::Alone, node.spans[i]));
}

void print(const Literal& node, TokenStream& out) {
  if (!node.present()) return;
  TokenTree tree = TokenTree::literal(node.text, node.span, node.source);
  tree.literal_kind = node.kind;
  out.push(tree);
}

void print_or(const Punct& node, std::string_view op, TokenStream& out) {
  if (node.present()) return print(node, out);
  Punct fallback;
  fallback.op = op;
  print(fallback, out);
}

// ------------------------------------------------------------------ paths --

static void print(const PathSegment& node, TokenStream& out) {
  print(node.ident, out);
  switch (node.args.kind) {
    case PathArgsKind::None: break;
    case PathArgsKind::AngleBracketed: print(node.args.angle, out); break;
    case PathArgsKind::Parenthesized: {
      const ParenthesizedArgs& args = *node.args.paren;
      const uint32_t group = open_delim(args.paren, Delimiter::Parenthesis, out);
      print_punctuated(args.inputs, out);
      close_delim(group, out);
      print(args.output, out);
      break;
    }
  }
}

void print(const Path& node, TokenStream& out) {
  print(node.leading_colon, out);
  print_punctuated(node.segments, out);
}

void print(const QSelf& node, TokenStream& out) {
  print_or(node.lt, "<", out);
  print(node.self_type, out);
  print(node.as_kw, out);
  print(node.trait_path, out);
  print_or(node.gt, ">", out);
}

void print(const ReturnType& node, TokenStream& out) {
  if (!node.type) return;
  print_or(node.arrow, "->", out);
  print(*node.type, out);
}

void print(const GenericArg& node, TokenStream& out) {
  switch (node.kind) {
    case GenericArgKind::Lifetime: print(node.lifetime, out); break;
    case GenericArgKind::Type: print(node.type, out); break;
    case GenericArgKind::Const: print(node.expr, out); break;
    case GenericArgKind::AssocType:
    case GenericArgKind::AssocConst:
      print(node.ident, out);
      print(node.generics, out);
      print_or(node.eq, "=", out);
      if (node.kind == GenericArgKind::AssocType) print(node.type, out);
      else print(node.expr, out);
      break;
    case GenericArgKind::Constraint:
      print(node.ident, out);
      print(node.generics, out);
      print_or(node.colon, ":", out);
      print_punctuated(node.bounds, out);
      break;
  }
}

void print(const AngleBracketedArgs& node, TokenStream& out) {
  print(node.colon2, out);
  print_or(node.lt, "<", out);
  print_lifetimes_first(node.args, [](const GenericArg& arg) { return arg.kind == GenericArgKind::Lifetime; }, out);
  print_or(node.gt, ">", out);
}

void print(const Macro& node, TokenStream& out) {
  print(node.path, out);
  print_or(node.bang, "!", out);
  const uint32_t group = open_delim(node.delim, Delimiter::Parenthesis, out);
  out.append(node.tokens);
  close_delim(group, out);
}

// ------------------------------------------------------------------ types --

static void print(const BareFnArg& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.name, out);
  print(node.colon, out);
  print(node.type, out);
}

static void print(const BareVariadic& node, TokenStream& out) {
  print_all(node.attrs, out);
  print(node.name, out);
  print(node.colon, out);
  print_or(node.dots, "...", out);
  print(node.comma, out);
}

static void print_bare_fn(const TypeBareFn& node, TokenStream& out) {
  print(node.binder, out);
  print(node.unsafe_kw, out);
  print(node.extern_kw, out);
  print(node.abi, out);
  print(node.fn_kw, out);
  const uint32_t group = open_delim(node.paren, Delimiter::Parenthesis, out);
  print_punctuated(node.inputs, out);
  print(node.variadic, out);
  close_delim(group, out);
  print(node.output, out);
}

static void print_delimited(const Delim& delim, Delimiter fallback, const Type* elem, TokenStream& out) {
  const uint32_t group = open_delim(delim, fallback, out);
  print(elem, out);
  close_delim(group, out);
}

void print(const Type& node, TokenStream& out) {
  switch (node.kind) {
    case TypeKind::Path: {
      const auto& t = static_cast<const TypePath&>(node);
      print(t.qself, out);
      print(t.path, out);
      break;
    }
    case TypeKind::Reference: {
      const auto& t = static_cast<const TypeReference&>(node);
      print_or(t.and_, "&", out);
      print(t.lifetime, out);
      print(t.mut_kw, out);
      print(t.elem, out);
      break;
    }
    case TypeKind::Ptr: {
      const auto& t = static_cast<const TypePtr&>(node);
      print_or(t.star, "*", out);
      print(t.const_kw, out);
      print(t.mut_kw, out);
      print(t.elem, out);
      break;
    }
    case TypeKind::Slice: {
      const auto& t = static_cast<const TypeSlice&>(node);
      print_delimited(t.bracket, Delimiter::Bracket, t.elem, out);
      break;
    }
    case TypeKind::Array: {
      const auto& t = static_cast<const TypeArray&>(node);
      const uint32_t group = open_delim(t.bracket, Delimiter::Bracket, out);
      print(t.elem, out);
      print_or(t.semi, ";", out);
      print(t.len, out);
      close_delim(group, out);
      break;
    }
    case TypeKind::Tuple: {
      const auto& t = static_cast<const TypeTuple&>(node);
      const uint32_t group = open_delim(t.paren, Delimiter::Parenthesis, out);
      print_punctuated(t.elems, out);
      if (t.elems.size() == 1 && !t.elems.pairs[0].sep.present())
        out.push(TokenTree::punctuation(',', Spacing::Alone, Span::call_site()));
      close_delim(group, out);
      break;
    }
    case TypeKind::Paren: {
      const auto& t = static_cast<const TypeParen&>(node);
      print_delimited(t.paren, Delimiter::Parenthesis, t.elem, out);
      break;
    }
    case TypeKind::Never: print_or(static_cast<const TypeNever&>(node).bang, "!", out); break;
    case TypeKind::Infer: {
      const Ident& underscore = static_cast<const TypeInfer&>(node).underscore;
      if (underscore.present()) print(underscore, out);
      else out.push(TokenTree::ident("_", Span::call_site()));
      break;
    }
    case TypeKind::BareFn: print_bare_fn(static_cast<const TypeBareFn&>(node), out); break;
    case TypeKind::TraitObject: {
      const auto& t = static_cast<const TypeTraitObject&>(node);
      print(t.dyn_kw, out);
      print_punctuated(t.bounds, out);
      break;
    }
    case TypeKind::ImplTrait: {
      const auto& t = static_cast<const TypeImplTrait&>(node);
      print(t.impl_kw, out);
      print_punctuated(t.bounds, out);
      break;
    }
    case TypeKind::Macro: print(static_cast<const TypeMacro&>(node).mac, out); break;
    case TypeKind::Group: {
      const auto& t = static_cast<const TypeGroup&>(node);
      print_delimited(t.group, Delimiter::None, t.elem, out);
      break;
    }
    case TypeKind::Verbatim: out.append(static_cast<const TypeVerbatim&>(node).tokens); break;
  }
}

}  // namespace tether
