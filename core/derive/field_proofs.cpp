#include "derive/field_proofs.h"

#include <string>

#include "derive/lifetimes.h"
#include "syntax/parse.h"
#include "syntax/print.h"
#include "tokens/builder.h"

namespace tether {

namespace {

bool mentions_anything(TypeMentions mentions) { return mentions.parameter || mentions.lifetime; }

// Parses tokens kept in the arena, since the predicate may refer to them.
WherePredicate* parse_kept(const TokenStream& tokens, Arena& arena, Error& error) {
  TokenTree* kept = arena.make_array<TokenTree>(tokens.size());
  for (uint32_t i = 0; i < tokens.size(); ++i) kept[i] = tokens.trees[i];
  return parse_where_predicate(TokenSlice{kept, tokens.size()}, arena, error);
}

WherePredicate* field_bound(const Type& at_static, const Type& output, Arena& arena, Error& error) {
  TokenStream tokens;
  tokens.trees.reserve(32);
  TokenBuilder(tokens).quote<"$0 : tether::Tetherable<'a, Output = $1 >">({piece(at_static), piece(output)});
  return parse_kept(tokens, arena, error);
}

}  // namespace

bool owned_conversion(const Field& field, uint32_t index, const ParamNameSet& names, Arena& arena,
                      std::vector<WherePredicate*>& bounds, TokenStream& out, Error& error) {
  const Ident binding{arena.save("__binding_" + std::to_string(index)), Span::call_site(), false};
  const Type& type = *field.type;
  const Type* at_static = replace_lifetime(type, static_lt(), arena);
  const TypeMentions mentions = check_type_for_parameters(type, names);
  if (mentions.parameter) {
    const Type* output = mentions.lifetime ? replace_lifetime(type, custom_lt("'a"), arena) : at_static;
    WherePredicate* bound = field_bound(*at_static, *output, arena, error);
    if (!bound) return false;
    bounds.push_back(bound);
  }
  TokenBuilder b(out);
  if (mentions_anything(mentions)) {
    b.quote<"< $0 as tether::Tetherable<'a>>::transform_owned($1)">({piece(*at_static), piece(binding)});
  } else {
    b.append(piece(binding));
  }
  return true;
}

void borrowed_assertion(const Binding& binding, const ParamNameSet& names, Arena& arena, TokenStream& out) {
  const Type& type = *binding.field->type;
  if (!mentions_anything(check_type_for_parameters(type, names))) return;
  const Type* at_static = replace_lifetime(type, static_lt(), arena);
  const Type* at_a = replace_lifetime(type, custom_lt("'a"), arena);
  TokenBuilder(out).quote<"let _: & $0 = & < $1 as tether::Tetherable<'a>>::transform($2);">(
      {piece(*at_a), piece(*at_static), piece(binding.ident)});
}

}  // namespace tether
