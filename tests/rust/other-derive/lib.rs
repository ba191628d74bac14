//! `#[derive(Other)]`: writes nothing; it only makes `#[other]` a helper
//! attribute, as a derive of another crate does, so that the end-to-end
//! tests can put such an attribute next to `#[derive(Tetherable)]`.

use proc_macro::TokenStream;

#[proc_macro_derive(Other, attributes(other))]
pub fn other(_item: TokenStream) -> TokenStream {
    TokenStream::new()
}
