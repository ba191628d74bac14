// The parser's public face: token trees to syntax nodes. Every function
// consumes all of its input; on failure it returns nullptr (or false) and
// sets `error` to a message whose span points at the offending token, or at
// the closing delimiter of a group that ended too early ("unexpected end of
// input, expected ..."), the call-site span at the top level. Nesting deeper
// than kMaxNesting is refused with an error rather than risking the stack.
#pragma once

#include "util/string_view.h"

#include "syntax/ast.h"
#include "syntax/error.h"

namespace tether {

// Measured in the plug-in on rustc's thread, a level takes at most 2.3 KB of
// stack built by clang++ -O0 and 1.2 KB by g++ -Og (a parenthesised
// expression, which runs the whole precedence chain; types take less), and
// 7.7 KB with AddressSanitizer. 512 levels then fit in 1.2 MB: a 2 MiB
// thread, Rust's default, holds them, and rustc's 8 MiB threads (its main
// thread, and its workers with `-Z threads`, 7.7 MB left where a derive
// runs) hold them six times over, a sanitized build twice.
constexpr unsigned kMaxNesting = 512;

// Outer attributes, visibility, `struct` / `enum` / `union`, name, generics,
// body and where clause.
DeriveInput* parse_derive_input(TokenSlice tokens, Arena& arena, Error& error);

// One where-predicate: `T: 'static`, `for<'b> F: Fn(&'b u8)`, `'a: 'b`.
WherePredicate* parse_where_predicate(TokenSlice tokens, Arena& arena, Error& error);

// Exactly one identifier (a delimited attribute argument list such as
// `(prove_covariance_manually)`), with nothing before or after it; an
// invisible group around it is looked through.
bool parse_single_ident(TokenSlice tokens, Ident& out);

Type* parse_type(TokenSlice tokens, Arena& arena, Error& error);
Expr* parse_expr(TokenSlice tokens, Arena& arena, Error& error);

// A lifetime from its text with the apostrophe (`'a`), both tokens with
// `span`; returns false for text that is not a lifetime.
bool make_lifetime(tether::StringView text, Span span, Lifetime& out);

}  // namespace tether
