//! The [`Tetherable`] trait: a value whose type has one lifetime parameter,
//! re-typed between the type at `'static` and the same type at a caller's
//! shorter lifetime `'a`.
//!
//! A type such as `Parsed<'x>` that borrows its data can be stored as
//! `Parsed<'static>` next to the buffer that it borrows from (the buffer kept
//! alive and unmoved by its owner), and handed out as `Parsed<'a>` for a
//! borrow `'a` of that owner, so that no caller sees the false `'static`. The
//! trait is that re-typing, one method per way of holding the value.
//!
//! Implement it with `#[derive(Tetherable)]`, which this crate re-exports
//! (feature `derive`, on by default), so that one `use` brings both:
//!
//! ```
//! use tether::Tetherable;
//!
//! #[derive(Tetherable)]
//! struct Parsed<'x> {
//!     name: &'x str,
//!     parts: Vec<&'x str>,
//! }
//!
//! let stored: Parsed<'static> = Parsed { name: "a", parts: vec!["b", "c"] };
//! let view: &Parsed<'_> = stored.transform();
//! assert_eq!(view.parts, ["b", "c"]);
//! ```
//!
//! # Keeping a value with its owner
//!
//! [`Tethered`] is the safe way to keep such a value next to what it
//! borrows: it holds the owner (a `String`, `Vec`, `Box`, `Rc`, `Arc`,
//! `&'static`, `Cow<'static, str>`, `PathBuf`, ... or an owner of your own
//! that implements [`StableOwner`]) together with the value that a closure
//! or function builds from a borrow of the owner's target, and hands the
//! value out at the lifetime of a borrow of the `Tethered`. The caller
//! writes no `unsafe`. Name the type once, by an alias, and build and
//! borrow through it:
//!
//! ```
//! use tether::{Tetherable, Tethered};
//!
//! #[derive(Tetherable)]
//! struct Parsed<'x> {
//!     name: &'x str,
//!     parts: Vec<&'x str>,
//! }
//!
//! fn parse(text: &str) -> Parsed<'_> {
//!     let mut words = text.split(' ');
//!     Parsed { name: words.next().unwrap_or(""), parts: words.collect() }
//! }
//!
//! type Document = Tethered<Parsed<'static>, String>;
//!
//! fn name(document: &Document) -> &str {
//!     document.get().name
//! }
//!
//! let document = Document::new(String::from("a b c"), parse);
//! assert_eq!(name(&document), "a");
//! assert_eq!(document.get().parts, ["b", "c"]);
//! ```
//!
//! [`Tethered`]'s page shows the other ways to name the type, accessors
//! without an alias, the annotations that fallible builders, `map` and
//! `try_map` need, and what the compiler's E0271 on a builder means.
//!
//! The trait's own methods are what `Tethered` is built on; calling
//! [`make`](Tetherable::make) directly is `unsafe`, and its caller must then
//! keep the borrowed data alive and unchanged by hand.
//!
//! The crate implements the trait for the standard types that fields are
//! commonly made of; each impl's documentation says why it is sound, and the
//! trait's documentation why some types have none.
//!
//! # Under another name
//!
//! The derived impls reach this crate by the path `tether`. A crate that
//! depends on it under another name, or reaches it through a re-export of
//! its own, gives the path with `#[tether(crate = path)]` (or `crate =
//! "path"`). With the dependency renamed in `Cargo.toml`,
//!
//! ```toml
//! [dependencies]
//! tth = { package = "tether", path = "../tether-derive/runtime" }
//! ```
//!
//! an item derives with `crate = tth`, here through a module that stands for
//! the renamed crate:
//!
//! ```
//! mod tth {
//!     pub use tether::*;
//! }
//! use tth::Tetherable;
//!
//! #[derive(Tetherable)]
//! #[tether(crate = tth)]
//! struct Parsed<'x> {
//!     name: &'x str,
//! }
//!
//! let stored: Parsed<'static> = Parsed { name: "a" };
//! let view: &Parsed<'_> = stored.transform();
//! assert_eq!(view.name, "a");
//! ```
//!
//! # Features
//!
//! - `derive` (default): re-exports `#[derive(Tetherable)]`.
//! - `std` (default): impls for the types of `std` that `core` and `alloc` do
//!   not have: the hash collections, paths, OS strings, times, locks, boxed
//!   errors; and paths and OS strings as owners. Without it the crate is
//!   `no_std` and needs only `alloc`.
//! - `bytes`: `bytes::Bytes` as an owner, also a [`CloneableOwner`] (its
//!   clones share its bytes).
//! - `memmap2`: `memmap2::Mmap`, a read-only memory map, as an owner; the
//!   value is sound only as long as no one changes the mapped file, the
//!   promise that `memmap2`'s `unsafe` `Mmap::map` asks for.

#![no_std]
#![deny(clippy::undocumented_unsafe_blocks)]
#![deny(missing_docs)]
// Every example is written as a user under `rust_2018_idioms` would write it.
#![doc(test(attr(deny(rust_2018_idioms))))]
#![cfg_attr(docsrs, feature(doc_cfg, rustdoc_internals))]
#![cfg_attr(docsrs, allow(internal_features))]

extern crate alloc;
#[cfg(feature = "std")]
extern crate std;

#[cfg(feature = "derive")]
pub use tether_derive::Tetherable;

mod impls;
mod owner;
mod tethered;

pub use owner::{CloneableOwner, StableOwner};
pub use tethered::Tethered;

/// A type that can be re-typed from itself, at `'static`, to `Output`, the
/// same type at the shorter lifetime `'a`.
///
/// Every method hands back its argument unchanged, only under the type at
/// the other lifetime. `#[derive(Tetherable)]` writes the impl; the crate
/// implements it for the standard types that fields are made of.
///
/// # Safety
///
/// An impl promises that:
///
/// - `Output` is `Self` with its lifetime replaced by `'a`, and nothing else
///   changed: `Self` is the type at `'static`, so the two types have the same
///   layout and the same trait impls;
/// - that lifetime is covariant in `Self`: a value at `'static` may be used
///   where the value at `'a` is expected, so `Self` converted to `Output` is
///   what the compiler would allow if it could see the two as one type at
///   two lifetimes. A type whose lifetime is invariant (through a `Cell`
///   of a borrow, a `&mut` to something that holds the lifetime, a function
///   argument, ...) must not implement the trait; a `&'x mut T` whose `T`
///   does not hold `'x` is covariant in `'x`;
/// - each method only re-types its argument: `transform` returns `self`,
///   `transform_owned` returns the same value, `make` returns `from`, and
///   `transform_mut` calls `f` once with `self`.
///
/// Some types deliberately have no impl:
///
/// - `Cell`, `RefCell`, `UnsafeCell`, `Mutex` and the other types with
///   interior mutability are invariant in what they hold: through a view at
///   `'a`, a value borrowing for just `'a` could be stored where the owner
///   still reads it at `'static`. Around a lifetime-free type (`Cell<u32>`,
///   `Mutex<String>`) `Cell`, `RefCell`, `OnceCell`, `Mutex` and `RwLock`
///   have an impl whose `Output` is themselves: nothing is re-typed. Its
///   bound, that the content's `Output` be the content itself, holds only
///   for a lifetime-free content, and the compiler checks it as a lifetime:
///   a cell of a borrow is refused with a lifetime error ("mismatched
///   types", "one type is more general than the other", or "lifetime may
///   not live long enough" because the cell "is invariant").
/// - `&mut T`: it is invariant in `T`, so the one impl that is sound would
///   keep `T` at `'static` and could not convert a field such as
///   `&'x mut Node<'x>`; an item that holds a `&mut` is checked by the
///   compiler in the derive's covariant form instead.
/// - Raw pointers: their type states no lifetime of the data they point to,
///   so no impl can promise that it lives for `'a`; `*mut T` is invariant.
/// - `fn` pointers: argument types are contravariant; shortening a lifetime
///   there would let a function written for `'static` data receive shorter
///   borrows.
/// - Trait objects such as `Box<dyn Trait>`: the type behind `dyn Trait` is
///   unknown, so its variance cannot be checked, and `dyn Trait<'x>` is
///   invariant in `'x`. A `&'static dyn Trait` does convert: the impl for
///   `&'static T` leaves the object as it is; and `Box<dyn Error>` (also
///   with `+ Send` and `+ Send + Sync`), being `'static`, is its own
///   `Output`.
///
/// ```
/// use tether::Tetherable;
///
/// fn implements<T: for<'a> Tetherable<'a>>() {}
/// implements::<Vec<&'static str>>();
/// ```
///
/// ```
/// # use std::cell::Cell;
/// # use tether::Tetherable;
/// # fn implements<T: for<'a> Tetherable<'a>>() {}
/// implements::<(Cell<u32>, &'static str)>();
/// ```
///
/// ```compile_fail,E0308
/// # use std::cell::Cell;
/// # use tether::Tetherable;
/// # fn implements<T: for<'a> Tetherable<'a>>() {}
/// implements::<Cell<&'static str>>(); // invariant in a borrow
/// ```
#[diagnostic::on_unimplemented(
    message = "`{Self}` does not implement `Tetherable`, so it cannot be re-typed to a shorter lifetime",
    label = "no `Tetherable` impl",
    note = "types whose lifetime is not covariant (`&mut`, raw and `fn` pointers, `dyn Trait`; `Cell`, `RefCell` and the locks have impls only around lifetime-free types) have none on purpose: a view at a shorter lifetime could store a short borrow where the value is still read at `'static`",
    note = "a type of another crate cannot be given an impl in yours: for a field of a covariant item, drop `#[tether(prove_covariance_manually)]` so that the compiler checks the whole item; otherwise hold the type in a type of your own that derives `Tetherable`"
)]
pub unsafe trait Tetherable<'a>: 'static {
    /// `Self` with its lifetime shortened to `'a`.
    type Output: 'a;

    /// Views a stored value at the caller's lifetime.
    ///
    /// ```
    /// use tether::Tetherable;
    ///
    /// #[derive(Tetherable)]
    /// struct Words<'x>(Vec<&'x str>);
    ///
    /// let stored = Words(vec!["one", "two"]);
    /// let view: &Words<'_> = stored.transform();
    /// assert!(std::ptr::eq(view as *const Words<'_> as *const u8, &stored as *const Words<'_> as *const u8));
    /// ```
    fn transform(&'a self) -> &'a Self::Output;

    /// Moves a stored value into the type at the caller's lifetime, where it
    /// may take borrows that do not live for `'static`.
    ///
    /// ```
    /// use tether::Tetherable;
    ///
    /// #[derive(Tetherable)]
    /// struct Words<'x>(Vec<&'x str>);
    ///
    /// let local = String::from("local");
    /// let mut words = Words(vec!["static"]).transform_owned();
    /// words.0.push(&local);
    /// assert_eq!(words.0, ["static", "local"]);
    /// ```
    fn transform_owned(self) -> Self::Output;

    /// Moves a value at `'a` back into the type at `'static`; the inverse of
    /// `transform_owned`.
    ///
    /// To keep a value next to the data that it borrows, use
    /// [`Tethered`] instead: it calls `make` on what its
    /// builder returns and keeps the owner alive and unchanged for as long as
    /// the value, so that the caller writes no `unsafe`.
    ///
    /// # Safety
    ///
    /// Everything that `from` borrows must stay alive and unchanged for as
    /// long as the result, or anything made from it, is used: the result
    /// claims `'static`, and the compiler no longer checks its borrows. Most
    /// often the borrowed data is owned next to the result and dropped after
    /// it.
    ///
    /// ```
    /// use tether::Tetherable;
    ///
    /// #[derive(Tetherable)]
    /// struct Words<'x>(Vec<&'x str>);
    ///
    /// let text: Box<str> = "a b".into();
    /// let borrowed = Words(text.split(' ').collect());
    /// // SAFETY: `stored` is dropped before `text`, and `text` is not changed.
    /// let stored: Words<'static> = unsafe { Words::make(borrowed) };
    /// assert_eq!(stored.0, ["a", "b"]);
    /// drop(stored);
    /// drop(text);
    /// ```
    unsafe fn make(from: Self::Output) -> Self;

    /// Lets `f` change a stored value through its type at the caller's
    /// lifetime.
    ///
    /// `f` must be `'static`: it captures nothing that borrows for less than
    /// `'static`, so whatever it stores into the value was already valid at
    /// `'static`, and the stored value stays valid at its own type.
    ///
    /// ```
    /// use tether::Tetherable;
    ///
    /// #[derive(Tetherable)]
    /// struct Words<'x>(Vec<&'x str>);
    ///
    /// let mut stored = Words(vec!["b", "a"]);
    /// stored.transform_mut(|words| words.0.sort());
    /// assert_eq!(stored.0, ["a", "b"]);
    /// ```
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Self::Output);
}
