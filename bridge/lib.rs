//! `#[derive(Tetherable)]`: writes the `unsafe impl` of `tether::Tetherable<'a>`
//! for a struct, enum or union. See [`macro@Tetherable`] for what it writes and
//! its limits.
//!
//! Use it through the `tether` crate, which holds the trait and re-exports
//! this derive, so that `use tether::Tetherable;` brings both.
//!
//! The expansion is done by a C++ core that this crate compiles with the
//! system's C++ compiler (`CXX`, `CXXFLAGS`, `CXXSTDLIB` and, for Apple's
//! targets, `AR` are honoured).

mod abi;
mod flatten;
mod rebuild;

use proc_macro::TokenStream;

/// Implements [`Tetherable`] for a struct, enum or union with at most one
/// lifetime parameter, so that a value of the type at `'static` can be
/// re-typed to the type at a caller's lifetime `'a`.
///
/// What it is for: a value that borrows its data, such as the parse of a
/// text, kept together with the data that it borrows. [`Tethered`] holds the
/// two with no `unsafe` in the user's code: its closure builds the value
/// from a borrow of the owner, and `get` hands it out at the lifetime of a
/// borrow of the `Tethered`. The derive writes the re-typing that this needs
/// and makes the compiler check that it is sound.
///
/// ```
/// use tether::{Tetherable, Tethered};
///
/// #[derive(Tetherable)]
/// struct Words<'x> {
///     words: Vec<&'x str>,
/// }
///
/// let text = String::from("a b");
/// let words = Tethered::<Words<'static>, String>::new(text, |text| Words {
///     words: text.split(' ').collect(),
/// });
/// assert_eq!(words.get().words, ["a", "b"]);
/// ```
///
/// The default form is the covariant one: the compiler itself checks that
/// the item's lifetime is covariant, and the field types need no impls of
/// their own. `#[tether(prove_covariance_manually)]` is for the items whose
/// covariance the compiler cannot see (fields whose types are generic over
/// the item's type parameters); it converts field by field and has its own
/// limits:
///
/// - Every field type that holds the lifetime or a type parameter needs a
///   `Tetherable` impl. The `tether` crate has them for the common standard
///   types; for a type of another crate that has none (such as
///   `std::path::Component<'x>`), a user cannot add one, as the orphan rule
///   forbids it.
/// - A generic type that holds itself, such as `Tree<'x, T>` with a field
///   `Vec<Tree<'x, T>>`, needs its own impl to prove its own impl, and the
///   compiler stops with "overflow evaluating the requirement" (E0275).
///
/// - A field type that the derive cannot see into is refused: a macro in type
///   position (`ty!(..)`), or an associated type of `Self` or of a type
///   parameter (`T::Item`, `<Self as Tr>::Assoc`), or `Self` itself, behind
///   which a type alias may hide such an associated type (`Alias<Self>`).
///   The lifetime it may hide would go unchecked; write the type out (the
///   item's own type by its name).
///
/// All of these compile in the default form when the item is covariant.
///
/// The generated code names the trait as `tether::Tetherable`: depend on the
/// `tether` crate, whose `derive` feature (on by default) re-exports this
/// derive beside the trait, or name it with `crate = ..` (below).
///
/// [`Tetherable`]: ../tether/trait.Tetherable.html
/// [`Tethered`]: ../tether/struct.Tethered.html
///
/// # The three forms
///
/// **No lifetime parameter.** `Output` is `Self` and every method hands its
/// argument on unchanged.
///
/// ```
/// use tether::Tetherable;
///
/// #[derive(Tetherable, Debug, PartialEq)]
/// struct Config<T> {
///     name: String,
///     value: T,
/// }
///
/// fn output_is_self<T: for<'a> Tetherable<'a, Output = T>>() {}
/// output_is_self::<Config<u8>>();
/// ```
///
/// **One lifetime parameter.** A covariant impl: `Output` is the type at
/// `'a`, and `transform` and `transform_owned` return `self` unchanged, so
/// the compiler itself checks that the lifetime is covariant.
///
/// ```
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// struct Parsed<'x> {
///     name: &'x str,
///     parts: Vec<&'x str>,
/// }
///
/// let stored: Parsed<'static> = Parsed { name: "n", parts: vec!["a"] };
/// let local = String::from("local");
/// let mut view = stored.transform_owned();
/// view.parts.push(&local);
/// assert_eq!(view.parts, ["a", "local"]);
/// ```
///
/// If the derived impl fails to compile with lifetime errors, the lifetime is
/// not covariant (it sits in a `Cell`, behind a `&mut`, in a function
/// argument, ...) and the trait must not be implemented for the type:
///
/// ```compile_fail
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// struct Slot<'x> {
///     target: &'x mut &'x str, // invariant in 'x: lifetime may not live long enough
/// }
/// ```
///
/// **One lifetime parameter and `#[tether(prove_covariance_manually)]`.** For
/// fields whose types are containers generic over the item's type
/// parameters, where the compiler cannot see the covariance on its own. The
/// impl converts the value field by field, through each field type's own
/// `Tetherable` impl (the `tether` crate has them for the standard types),
/// and adds a bound for every field whose type mentions a type parameter.
/// Unions are refused in this form.
///
/// ```
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// #[tether(prove_covariance_manually)]
/// struct Tree<'x, T> {
///     leaves: Vec<T>,
///     label: Option<&'x T>,
/// }
///
/// let tree = Tree { leaves: vec![1u8, 2], label: None }.transform_owned();
/// let two = 2u8;
/// let tree = Tree { label: Some(&two), ..tree };
/// assert_eq!(tree.label, Some(&2));
/// ```
///
/// A field type without an impl is reported at the field:
///
/// ```compile_fail,E0277
/// use std::cell::Cell;
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// #[tether(prove_covariance_manually)]
/// struct Shared<'x> {
///     cell: Cell<&'x u8>, // `Cell<&'static u8>` does not implement `Tetherable`
/// }
/// ```
///
/// Every type parameter must be `'static`: the impl requires `T: 'static`
/// for each. An item with two or more lifetime parameters is refused with
/// "derive(Tetherable) cannot have multiple lifetime parameters":
///
/// ```compile_fail
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// struct Pair<'x, 'y>(&'x str, &'y str);
/// ```
///
/// # Generics and where clauses
///
/// The impl declares the item's type and const parameters and requires
/// their bounds and the item's `where` clause. The impl names the item at
/// `'static` and at the caller's `'a`, never at the item's own lifetime, so
/// a bound or predicate that names that lifetime is required for every
/// lifetime: `T: 'x + Clone + From<&'x str>` becomes `T: Clone` and
/// `for<'x> T: 'x + From<&'x str>`. A `?Sized` type parameter that is the
/// last field of a struct is required to be `Sized` by the impl.
///
/// ```
/// use tether::Tetherable;
///
/// #[derive(Tetherable)]
/// struct Table<'x, T: 'x + From<&'x str>, const N: usize>
/// where
///     T: Clone,
/// {
///     cells: [T; N],
///     source: &'x str,
/// }
///
/// let text = String::from("cell");
/// let table = Table { cells: [String::new()], source: "" }.transform_owned();
/// let table = Table { source: &text, ..table };
/// assert_eq!(table.source, "cell");
/// ```
///
/// # The runtime under another name
///
/// A crate that depends on the `tether` crate under another name, or reaches
/// it through a re-export, names it with `#[tether(crate = path)]`; the path
/// may also be written as a string, `crate = "path"`. With a dependency
/// renamed in `Cargo.toml`,
///
/// ```toml
/// [dependencies]
/// tth = { package = "tether", path = "../tether-derive/runtime" }
/// ```
///
/// the items derive with `crate = tth`; a re-export works the same way:
///
/// ```
/// mod reexport {
///     pub use tether as tth;
/// }
/// use reexport::tth::Tetherable;
///
/// #[derive(Tetherable)]
/// #[tether(crate = reexport::tth, prove_covariance_manually)]
/// struct Parsed<'x, T> {
///     name: &'x str,
///     values: Vec<T>,
/// }
///
/// let parsed = Parsed { name: "n", values: vec![1u8] }.transform_owned();
/// assert_eq!(parsed.values, [1]);
/// ```
///
/// A `#[tether(..)]` list that holds `crate` is a list of options separated
/// by `,`: `crate = path` and `prove_covariance_manually`. Any other option, a
/// value that is not a path, or a second `crate` is a compile error.
///
/// # Known limits
///
/// - The generated code uses the relative path `core::`. A local module named
///   `core`, or `#![no_implicit_prelude]`, breaks it; rename the module, or
///   keep the derived item outside it. A local module named `tether` is
///   passed by with `#[tether(crate = ::tether)]`.
#[proc_macro_derive(Tetherable, attributes(tether))]
pub fn tetherable_derive(input: TokenStream) -> TokenStream {
    let flat = flatten::flatten(input);
    let expansion = abi::Expansion::run(&flat.tokens, &flat.text);
    if expansion.status() != abi::STATUS_OK {
        return rebuild::compile_error(&String::from_utf8_lossy(expansion.text()));
    }
    rebuild::rebuild(expansion.tokens(), expansion.text(), &flat)
}
