/*
 * Writes, for one field at a time, the tokens that carry it from its type at `'static` to its type
 * at `'a`. Both entry points first rename clashing binders, then derive the two forms of the type
 * and ask what it mentions. That answer decides whether a trait call is written at all. Results
 * are appended to the caller's streams and lists, while rewritten types live in the arena.
 */
#include "derive/field_proofs.h"

#include "derive/bounds.h"
#include "derive/lifetimes.h"
#include "derive/options.h"
#include "syntax/print.h"
#include "tokens/builder.h"

namespace tether {

namespace {

bool mentions_anything(TypeMentions mentions) { return mentions.parameter || mentions.lifetime; }

// The local token stream may die on return, because the parser's helper copies the tokens into the
// arena that the predicate points into.
WherePredicate* field_bound(const Type& at_static, const Type& output, const TokenSlice& crate_path, Arena& arena,
                            Fault& fault) {
  TokenStream tokens;
  tokens.trees.reserve(32);
  TokenBuilder(tokens).quote<"$0 : $2::Tetherable<'a, Output = $1 >">(
      {piece(at_static), piece(output), crate_root(crate_path)});
  return parse_written_predicate(tokens, arena, fault);
}

}  // namespace

void owned_conversion(const Field& field, uint32_t index, const ParamNameSet& names, const TokenSlice& crate_path,
                      Arena& arena, Scratch<WherePredicate*>& bounds, TokenStream& out, Fault& fault) {
  const Ident binding{binding_name(index, arena), Span::call_site(), false};
  // This must precede the replacement below: in `for<'a> fn(&'a T, &'x T)` an `'a` put in place of
  // `'x` would otherwise be captured by the binder.
  const Type& type = without_shadowing_binders(*field.type, arena);
  const Type* at_static = replace_lifetime(type, static_lt(), arena);
  const TypeMentions mentions = check_type_for_parameters(type, names);
  if (mentions.parameter) {
    // Without a lifetime both forms are the same, so `Vec<T>` has itself as output, while `Ref<'x,
    // T>` needs `Ref<'static, T>` with output `Ref<'a, T>`.
    const Type* output = mentions.lifetime ? replace_lifetime(type, custom_lt("'a", fault), arena) : at_static;
    bounds.push_back(field_bound(*at_static, *output, crate_path, arena, fault));
  }
  TokenBuilder b(out);
  // A field such as `u32` has one form for every lifetime and is moved over unchanged.
  if (mentions_anything(mentions)) {
    b.quote<"< $0 as $2::Tetherable<'a>>::transform_owned($1)">(
        {piece(*at_static), piece(binding), crate_root(crate_path)});
  } else {
    b.append(piece(binding));
  }
}

void borrowed_assertion(const Binding& binding, const ParamNameSet& names, const TokenSlice& crate_path, Arena& arena,
                        TokenStream& out, Fault& fault, bool binding_owned) {
  const Type& type = without_shadowing_binders(*binding.field->type, arena);
  if (!mentions_anything(check_type_for_parameters(type, names))) return;
  const Type* at_static = replace_lifetime(type, static_lt(), arena);
  const Type* at_a = replace_lifetime(type, custom_lt("'a", fault), arena);
  TokenBuilder b(out);
  // Dereferencing a raw pointer yields a reference whose lifetime is not tied to the local
  // binding, which a plain `&` could not give.
  if (binding_owned) {
    b.quote<"let _: & $0 = & < $1 as $3::Tetherable<'a>>::transform(unsafe { &*(& $2 as *const _) });">(
        {piece(*at_a), piece(*at_static), piece(binding.ident), crate_root(crate_path)});
  } else {
    b.quote<"let _: & $0 = & < $1 as $3::Tetherable<'a>>::transform($2);">(
        {piece(*at_a), piece(*at_static), piece(binding.ident), crate_root(crate_path)});
  }
}

}  // namespace tether
