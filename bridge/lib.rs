//! `#[derive(Tetherable)]`: writes the `unsafe impl` of `tether::Tetherable<'a>`
//! for a struct, enum or union, so that a value of a type with one lifetime
//! parameter can be re-typed between the type at `'static` and the same type
//! at a caller's lifetime `'a`. The trait comes from the `tether` runtime
//! crate, which must be in scope as `tether` where the derive is used.
//!
//! The derive writes one of three impls:
//!
//! - **No lifetime parameter.** `Output` is `Self` and every method hands its
//!   argument on unchanged.
//!
//! - **One lifetime parameter.** A covariant impl: `Output` is the type at
//!   `'a`, and `transform` and `transform_owned` return `self` unchanged, so
//!   the compiler itself checks that the lifetime is covariant. If the derived
//!   impl fails to compile with lifetime errors, the lifetime is not covariant
//!   and the trait is not safe to implement for the type.
//!
//!   ```text
//!   #[derive(Tetherable)]
//!   struct Parsed<'x> {
//!       name: &'x str,
//!       parts: Vec<&'x str>,
//!   }
//!   ```
//!
//! - **One lifetime parameter and `#[tether(prove_covariance_manually)]`.**
//!   For fields whose types are containers generic over the item's type
//!   parameters, where the compiler cannot establish the covariance on its
//!   own. The impl converts the value field by field, through each field
//!   type's own `Tetherable` impl, and adds a bound for every field whose type
//!   mentions a type parameter. Unions are refused in this mode.
//!
//!   ```text
//!   #[derive(Tetherable)]
//!   #[tether(prove_covariance_manually)]
//!   struct Tree<'x, T: 'static> {
//!       leaves: Vec<T>,
//!       label: Option<&'x T>,
//!   }
//!   ```
//!
//! Every type parameter `T` of the item is required to be `'static`. An item
//! with two or more lifetime parameters is refused with the compile error
//! "derive(Tetherable) cannot have multiple lifetime parameters".
//!
//! The expansion is done by a C++ core that this crate compiles with the
//! system's C++ compiler (`CXX`, `CXXFLAGS`, `CXXSTDLIB` and `AR` are honoured).

extern crate proc_macro;

mod abi;
mod flatten;
mod rebuild;

use proc_macro::TokenStream;

#[proc_macro_derive(Tetherable, attributes(tether))]
pub fn tetherable_derive(input: TokenStream) -> TokenStream {
    let flat = flatten::flatten(input);
    let expansion = abi::Expansion::run(&flat.tokens, &flat.text);
    if expansion.status() != abi::STATUS_OK {
        return rebuild::compile_error(&String::from_utf8_lossy(expansion.text()));
    }
    rebuild::rebuild(expansion.tokens(), expansion.text(), &flat)
}
