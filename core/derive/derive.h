// The derive: item tokens in, the tokens of one `unsafe impl` of
// `tether::Tetherable<'a>` (or of a compile error) out. A pure function of
// its input; every text it creates lives in `arena`.
#pragma once

#include "tokens/arena.h"
#include "tokens/token.h"

namespace tether {

void tetherable_derive(TokenSlice input, Arena& arena, TokenStream& output);

}  // namespace tether
