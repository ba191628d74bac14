// Helpers shared by the item, generics and type families of the parser.
#pragma once


#include "syntax/parser.h"

namespace tether::parse_detail {

using BoundPairs = Scratch<Punctuated<TypeParamBound*>::Pair>;

// A type without a nesting level of its own, for callers that already hold
// one (a group, an argument list).
Type* type_inner(Parser& p, bool allow_plus);

// An identifier that may begin a path segment: a non-reserved identifier
// other than `_`, or `self`, `super`, `crate`, `$crate`, `Self`.
bool peek_segment_ident(const Parser& p, unsigned n = 0);
bool peek_path_start(const Parser& p, unsigned n = 0);
// An identifier that may name an item, field or parameter (not `_`).
bool peek_name(const Parser& p, unsigned n = 0);
bool expect_name(Parser& p, Ident& out);
// `:` that is not the start of `::`; `=` that is not `==` or `=>`.
bool peek_colon(const Parser& p, unsigned n = 0);
bool peek_eq(const Parser& p, unsigned n = 0);
// The start of a const generic argument: a literal, `-`, a block, `true` or `false`.
bool peek_const_arg(const Parser& p);

bool peek_bound_start(const Parser& p, bool allow_precise_capture);
// A trait bound whose `for<...>` binder, if any, has already been parsed.
TraitBound* trait_bound(Parser& p, BoundLifetimes* binder);
// Continues a `+`-separated bound list after the pairs already in `pairs`.
bool more_bounds(Parser& p, BoundPairs& pairs, bool allow_precise_capture);

// Parses the remaining `::segment`s of a path whose first segments are in `segments`.
bool path_tail(Parser& p, Scratch<Punctuated<PathSegment>::Pair>& segments, Parser::PathStyle style);
// The type that begins with an already parsed path: a macro, a bare trait
// object when `allow_plus` and a `+` follows, else a type path.
Type* type_after_path(Parser& p, const Path& path, bool allow_plus);

}  // namespace tether::parse_detail
