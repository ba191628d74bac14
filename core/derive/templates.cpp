// The lifetime-free and the covariant impls, and the `make` and
// `transform_mut` items that the covariant and manual-covariance impls share.
#include "derive/templates.h"
#include "derive/options.h"
#include "syntax/print.h"
#include "tokens/builder.h"

namespace tether {

namespace {

// The preparation chose this name, not the user, so it carries the call-site span instead of an
// input position.
Ident callback_param(const PreparedParams& params) { return Ident{params.callback_param, Span::call_site()}; }

// The unused pointer gives this the signature of `write_qualified_output`, so `self_output` can
// pick either one.
void write_self_output(const void*, TokenStream& out) { TokenBuilder(out).quote<"Self::Output">(); }

void write_qualified_output(const void* params, TokenStream& out) {
  TokenBuilder(out).quote<"<Self as $0::Tetherable<'a>>::Output">(
      {crate_root(static_cast<const PreparedParams*>(params)->crate_path)});
}

}  // namespace

// The piece keeps the address of `params`, not a copy, so `params` must still exist when the piece
// is written out.
Piece self_output(const PreparedParams& params) {
  return {params.has_output_variant ? write_qualified_output : write_self_output, &params};
}

// With no lifetime to replace, `Output` is `Self` and the methods pass their argument on
// unchanged. The predicates in `$3` and `$6` bring their own commas, and the closing `Self: Sized`
// keeps the where clause from being empty.
void lifetime_free_impl(const PreparedParams& params, TokenStream& out) {
  const Ident f = callback_param(params);
  TokenBuilder(out)
      .quote<
          "unsafe impl<'a, $0 > $7::Tetherable<'a> for $1 < $2 > where $3 $6 Self: Sized {"
          "  type Output = Self;"
          "  #[inline] fn transform(&self) -> & $5 { self }"
          "  #[inline] fn transform_owned(self) -> $5 { self }"
          "  #[inline] unsafe fn make(this: $5 ) -> Self { this }"
          "  #[inline] fn transform_mut< $4 >(&'a mut self, f: $4 )"
          "  where $4: 'static + for<'b> FnOnce(&'b mut $5 ) { f(self) }"
          "}">({separated(params.decls), piece(params.item_ident), separated(params.names),
                terminated(params.static_bounds), piece(f), self_output(params), terminated(params.item_predicates),
                crate_root(params.crate_path)});
}

// Stops after the where clause, so the caller writes the braces. The item's lifetime is `'static`
// here and `'a` in `output_type_item`.
void one_lifetime_impl_head(const PreparedParams& params, const Scratch<WherePredicate*>& field_bounds,
                            TokenStream& out) {
  TokenBuilder(out).quote<"unsafe impl<'a, $0 > $6::Tetherable<'a> for $1 <'static, $2 > where $3 $4 $5">(
      {separated(params.decls), piece(params.item_ident), separated(params.names), terminated(params.static_bounds),
       terminated(field_bounds), terminated(params.item_predicates), crate_root(params.crate_path)});
}

void output_type_item(const PreparedParams& params, TokenStream& out) {
  TokenBuilder(out).quote<"type Output = $0 <'a, $1 >;">({piece(params.item_ident), separated(params.names)});
}

// `transform` returns plain `self`, which Rust accepts only if the item's `'static` can shrink to
// `'a`: the body is itself the covariance check.
void covariant_impl(const PreparedParams& params, TokenStream& out) {
  one_lifetime_impl_head(params, {}, out);
  const uint32_t body = out.open_group_call_site(Delimiter::Brace);
  output_type_item(params, out);
  TokenBuilder(out)
      .quote<
          "#[inline] fn transform(&'a self) -> &'a $0 { self }"
          "#[inline] fn transform_owned(self) -> $0 { self }">({self_output(params)});
  shared_make_and_transform_mut(params, out);
  out.close_group(body);
}

// `make` reads the bytes of `this` as `Self`; forgetting `this` first keeps its destructor from
// running on a value that lives on in the copy. `transform_mut` needs the transmute because `&mut`
// is invariant in its target, and `for<'b>` with `'static` keeps the callback from carrying the
// reference out.
void shared_make_and_transform_mut(const PreparedParams& params, TokenStream& out) {
  const Ident f = callback_param(params);
  TokenBuilder(out)
      .quote<
          "#[inline] unsafe fn make(this: $1 ) -> Self {"
          "  use core::{mem, ptr};"
          "  debug_assert!(mem::size_of::< $1 >() == mem::size_of::<Self>());"
          "  let ptr: *const Self = (&this as *const $1 ).cast();"
          "  #[allow(forgetting_copy_types, clippy::forget_copy, clippy::forget_non_drop)]"
          "  mem::forget(this);"
          "  ptr::read(ptr)"
          "}"
          "#[inline] fn transform_mut< $0 >(&'a mut self, f: $0 )"
          "where $0: 'static + for<'b> FnOnce(&'b mut $1 ) {"
          "  unsafe { f(core::mem::transmute::<&'a mut Self, &'a mut $1 >(self)) }"
          "}">({piece(f), self_output(params)});
}

}  // namespace tether
