//! [`Tethered`]: a value kept together with the owner of the data it borrows.

#![deny(clippy::undocumented_unsafe_blocks)]

use core::cmp::Ordering;
use core::convert::Infallible;
use core::fmt;
use core::hash::{Hash, Hasher};
use core::mem::{self, ManuallyDrop, MaybeUninit};
use core::ptr;

use crate::{CloneableOwner, StableOwner, Tetherable};

/// A value that borrows from the target of its owner, kept together with
/// that owner: a parse beside its text, an index beside its buffer, with no
/// `unsafe` for the user.
///
/// The value is built by a closure or function that receives a borrow of
/// the owner's target, and read back by [`get`](Tethered::get) at the
/// lifetime of a borrow of the `Tethered`. `Y` is the value's type at
/// `'static`, such as `Parsed<'static>`; no caller sees that `'static`.
///
/// # Naming the type
///
/// The compiler cannot tell `Y` from what the builder returns (many types
/// could be re-typed to it), so the type is best named once, by an alias,
/// and the alias used everywhere: to build, in fields and in signatures.
///
/// ```
/// use tether::{Tetherable, Tethered};
///
/// #[derive(Tetherable)]
/// struct Parsed<'x> {
///     name: &'x str,
///     parts: Vec<&'x str>,
/// }
///
/// fn parse(text: &str) -> Parsed<'_> {
///     let mut words = text.split_whitespace();
///     let name = words.next().unwrap_or("");
///     Parsed { name, parts: words.collect() }
/// }
///
/// /// A text and its parse.
/// type Document = Tethered<Parsed<'static>, String>;
///
/// fn name(document: &Document) -> &str {
///     document.get().name
/// }
///
/// let document = Document::new(String::from("colors red green"), parse);
/// assert_eq!(name(&document), "colors");
/// assert_eq!(document.get().parts, ["red", "green"]);
/// assert_eq!(document.owner().len(), 16);
/// ```
///
/// Without an alias, the call names `Y` with its lifetime,
/// `Tethered::<Parsed<'static>, _>::new(text, parse)` (`_` stands for the
/// owner; `Tethered::<Parsed, _>` works too, but hides a lifetime, which the
/// lint `elided_lifetimes_in_paths` of `rust_2018_idioms` reports). An
/// accessor whose parameter spells out `Tethered<Parsed<'static>, String>`
/// needs a named lifetime on its result: the `'static` counts as a second
/// lifetime of the parameters, so the compiler does not pick one for the
/// result (E0106, "missing lifetime specifier"):
///
/// ```
/// # use tether::{Tetherable, Tethered};
/// # #[derive(Tetherable)]
/// # struct Parsed<'x> {
/// #     name: &'x str,
/// # }
/// fn name<'d>(document: &'d Tethered<Parsed<'static>, String>) -> &'d str {
///     document.get().name
/// }
///
/// let document = Tethered::<Parsed<'static>, _>::new(String::from("hi"), |text| Parsed { name: text });
/// assert_eq!(name(&document), "hi");
/// ```
///
/// A closure written in the call may also take `Y` from the type that the
/// result is stored as, a field's or a `let`'s:
///
/// ```
/// # use tether::Tethered;
/// struct Words {
///     words: Tethered<Vec<&'static str>, String>,
/// }
///
/// let words = Words { words: Tethered::new(String::from("a b"), |text| text.split(' ').collect()) };
/// assert_eq!(words.words.get().len(), 2);
/// ```
///
/// A function passed by name may not: with `Y` not named in the call, the
/// compiler stops with
///
/// ```text
/// error[E0271]: expected `parse` to return `<_ as Tetherable<'_>>::Output`, but it returns `Parsed<'_>`
/// ```
///
/// and the hint "consider calling `transform_owned`", which does not apply:
/// the `_` is `Y`, which it did not know when it checked `parse`. Name `Y`
/// by the alias or in the call, or wrap the function in a closure,
/// `|text| parse(text)`.
///
/// A builder must be a function or a closure written in the call: a closure
/// bound to a variable first does not get the signature that ties its
/// result to its argument, and is refused with a lifetime error.
///
/// # Builders that fail, and `map`
///
/// The error type of [`try_new`](Tethered::try_new) comes from the builder:
/// a function's return type names it, and a closure whose every `Err` is
/// of one type needs nothing more. A closure that only passes errors on
/// with `?` names it in its last expression, as in `Ok::<_, ParseIntError>`:
///
/// ```
/// use std::num::ParseIntError;
/// use tether::Tethered;
///
/// type Numbers = Tethered<Vec<u32>, String>;
///
/// let numbers = Numbers::try_new(String::from("1 2 3"), |text| {
///     let mut numbers = Vec::new();
///     for word in text.split(' ') {
///         numbers.push(word.parse()?);
///     }
///     Ok::<_, ParseIntError>(numbers)
/// });
/// assert_eq!(numbers.unwrap().get(), &[1, 2, 3]);
/// ```
///
/// [`map`](Tethered::map) and [`try_map`](Tethered::try_map) make a new
/// value type `P`, which the compiler cannot tell from the closure either:
/// name it in the call (`map::<P, _>`, `try_map::<P, E, _>`) or by the type
/// that the result is stored as:
///
/// ```
/// use tether::Tethered;
///
/// type Words = Tethered<Vec<&'static str>, String>;
/// type Word = Tethered<&'static str, String>;
///
/// let words = Words::new(String::from("a b c"), |text| text.split(' ').collect());
/// let last = words.map::<&'static str, _>(|words, _| words[2]);
/// assert_eq!(*last.get(), "c");
/// let first: Result<Word, &str> = last.try_map(|_, text| text.split(' ').next().ok_or("empty"));
/// assert_eq!(*first.unwrap().get(), "a");
/// ```
///
/// # Drops, threads and comparisons
///
/// The value is dropped first, then the owner, also when the value's drop
/// panics. `Tethered` is `Send` and `Sync` when both `Y` and `O` are.
/// `PartialEq`, `Eq`, `PartialOrd`, `Ord` and `Hash` look at the value alone:
/// the owner is only what the value was built from.
pub struct Tethered<Y: for<'a> Tetherable<'a>, O: StableOwner> {
    // Both fields are `MaybeUninit` so that the compiler assumes nothing of
    // them: a `Box` owner, moved or passed as a plain field, would be
    // treated as the one pointer to its target, and the borrows in the
    // value as pointers no one else writes or frees.
    /// Initialised from construction until it is dropped, before the owner.
    value: MaybeUninit<Y>,
    /// Initialised from construction until it is dropped; never moved out as
    /// an `O`, nor borrowed mutably, while `value` lives.
    owner: MaybeUninit<O>,
}

/// Drops the owner at a raw pointer when it goes out of scope: on the way
/// out of a panicking builder, `map` closure or value drop.
struct DropOwner<O>(*mut O);

impl<O> Drop for DropOwner<O> {
    fn drop(&mut self) {
        // SAFETY: a `DropOwner` is made only for an initialised owner that
        // nothing else drops, and is forgotten where the owner is kept.
        unsafe { ptr::drop_in_place(self.0) }
    }
}

/// The target of an initialised owner, borrowed for a lifetime the caller
/// chooses.
///
/// # Safety
///
/// `owner` is initialised and the borrow ends before the owner is dropped.
unsafe fn target<'t, O: StableOwner>(owner: &MaybeUninit<O>) -> &'t O::Target {
    // SAFETY: the owner is initialised; its target does not move with it and
    // stays valid until it drops (`StableOwner`), and the caller ends `'t`
    // before that.
    unsafe { &*(owner.assume_init_ref().deref() as *const O::Target) }
}

impl<Y: for<'a> Tetherable<'a>, O: StableOwner> Tethered<Y, O> {
    /// Keeps `owner` and the value that `build` makes from a borrow of its
    /// target.
    ///
    /// `build` must work for every lifetime `'a`, so the value can borrow
    /// only the target and `'static` data. If it panics, the owner is
    /// dropped.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let first_line: Tethered<&'static str, String> =
    ///     Tethered::new(String::from("one\ntwo"), |text| text.lines().next().unwrap_or(""));
    /// assert_eq!(*first_line.get(), "one");
    /// ```
    pub fn new<F>(owner: O, build: F) -> Self
    where
        F: for<'a> FnOnce(&'a O::Target) -> <Y as Tetherable<'a>>::Output,
    {
        match Self::try_new_or_recover(owner, |target| Ok::<_, Infallible>(build(target))) {
            Ok(tethered) => tethered,
            Err((_, never)) => match never {},
        }
    }

    /// As [`new`](Tethered::new), for a `build` that can fail; on failure the
    /// owner is dropped and the error returned.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let number = Tethered::<&str, _>::try_new(String::from("12 apples"), |text| {
    ///     text.split(' ').next().filter(|word| word.parse::<u32>().is_ok()).ok_or("no number")
    /// });
    /// assert_eq!(*number.unwrap().get(), "12");
    /// ```
    pub fn try_new<E, F>(owner: O, build: F) -> Result<Self, E>
    where
        F: for<'a> FnOnce(&'a O::Target) -> Result<<Y as Tetherable<'a>>::Output, E>,
    {
        Self::try_new_or_recover(owner, build).map_err(|(_, error)| error)
    }

    /// As [`try_new`](Tethered::try_new), but a failure hands back the owner,
    /// undropped, beside the error.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let failed = Tethered::<&str, _>::try_new_or_recover(String::from("no digits"), |text| {
    ///     text.find(char::is_numeric).map(|at| &text[at..]).ok_or("no number")
    /// });
    /// let (text, error) = failed.err().unwrap();
    /// assert_eq!((text.as_str(), error), ("no digits", "no number"));
    /// ```
    pub fn try_new_or_recover<E, F>(owner: O, build: F) -> Result<Self, (O, E)>
    where
        F: for<'a> FnOnce(&'a O::Target) -> Result<<Y as Tetherable<'a>>::Output, E>,
    {
        // The owner is a `MaybeUninit` before its target is borrowed, so that
        // moving it into the `Tethered` afterwards claims nothing about the
        // target (see the fields); the target itself does not move.
        let mut owner = MaybeUninit::new(owner);
        let guard = DropOwner(owner.as_mut_ptr());
        // SAFETY: the owner is initialised; the borrow goes into the value,
        // which is dropped before the owner, or ends with `build`.
        let built = build(unsafe { target(&owner) });
        mem::forget(guard);
        match built {
            // SAFETY: the value borrows at most the target, which stays where
            // it is and unchanged until the owner, stored beside the value,
            // is dropped after it.
            Ok(value) => Ok(unsafe { Self::from_parts(Y::make(value), owner) }),
            // SAFETY: no value was made, and the error borrows nothing (its
            // type is the same for every `'a`), so the owner may leave.
            Err(error) => Err((unsafe { owner.assume_init() }, error)),
        }
    }

    /// The value, at the lifetime of this borrow.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("a b c"), |text| text.split(' ').collect());
    /// let view: &Vec<&str> = words.get();
    /// assert_eq!(view, &["a", "b", "c"]);
    /// ```
    pub fn get<'a>(&'a self) -> &'a <Y as Tetherable<'a>>::Output {
        // SAFETY: the value is initialised while `self` lives.
        unsafe { self.value.assume_init_ref() }.transform()
    }

    /// The owner.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("a b c"), |text| text.split(' ').collect());
    /// assert_eq!(words.owner(), "a b c");
    /// ```
    pub fn owner(&self) -> &O {
        // SAFETY: the owner is initialised while `self` lives.
        unsafe { self.owner.assume_init_ref() }
    }

    /// Lets `change` change the value, given with a borrow of the owner's
    /// target; returns what `change` returns.
    ///
    /// `change` must work for every lifetime `'a`, so it can store into the
    /// value only parts of it, borrows of the target and `'static` data, and
    /// its result cannot borrow either. The value is borrowed for a shorter
    /// lifetime than `'a`, so no borrow of the value itself can be stored
    /// into it: that borrow would dangle once the part it points into is
    /// changed or dropped.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let mut words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("b a c"), |text| text.split(' ').collect());
    /// let count = words.with_mut(|words, text| {
    ///     words.sort();
    ///     words.push(&text[..1]);
    ///     words.len()
    /// });
    /// assert_eq!((count, words.get().as_slice()), (4, &["a", "b", "c", "b"][..]));
    /// ```
    pub fn with_mut<R, F>(&mut self, change: F) -> R
    where
        F: for<'a, 'b> FnOnce(&'b mut <Y as Tetherable<'a>>::Output, &'a O::Target) -> R,
    {
        // SAFETY: the owner is initialised, and the borrow ends with `change`.
        let target = unsafe { target(&self.owner) };
        let value = self
            .value
            .as_mut_ptr()
            .cast::<<Y as Tetherable<'_>>::Output>();
        // SAFETY: the value is initialised, and `Output` is `Y` with only its
        // lifetime changed, so it has the same layout. `change` works for
        // every `'a` behind an invariant `&mut`, so what it stores is valid
        // at `'static` or borrows the target, which outlives the value; the
        // `&mut` lives for its own `'b`, shorter than `'a`, so a borrow of
        // the value cannot pass for a borrow at `'a` and be stored into it.
        change(unsafe { &mut *value }, target)
    }

    /// Drops the value and gives back the owner.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("a b"), |text| text.split(' ').collect());
    /// assert_eq!(words.into_owner(), "a b");
    /// ```
    pub fn into_owner(self) -> O {
        let mut this = ManuallyDrop::new(self);
        let guard = DropOwner(this.owner.as_mut_ptr());
        // SAFETY: the value is initialised and dropped only here, as `this`
        // is never dropped; if its drop panics, `guard` drops the owner.
        unsafe { this.value.as_mut_ptr().drop_in_place() };
        mem::forget(guard);
        // SAFETY: the owner is initialised and read out once; nothing
        // borrows it any more.
        unsafe { this.owner.as_ptr().read() }
    }

    /// Replaces the value by what `f` makes of it and of the owner's target,
    /// such as a part of it.
    ///
    /// If `f` panics, the owner is dropped after the value.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("a b c"), |text| text.split(' ').collect());
    /// let last: Tethered<&'static str, String> = words.map(|words, _| words[2]);
    /// assert_eq!(*last.get(), "c");
    /// ```
    pub fn map<P, F>(self, f: F) -> Tethered<P, O>
    where
        P: for<'a> Tetherable<'a>,
        F: for<'a> FnOnce(
            <Y as Tetherable<'a>>::Output,
            &'a O::Target,
        ) -> <P as Tetherable<'a>>::Output,
    {
        match self.try_map(|value, target| Ok::<_, Infallible>(f(value, target))) {
            Ok(tethered) => tethered,
            Err(never) => match never {},
        }
    }

    /// As [`map`](Tethered::map), for an `f` that can fail; on failure the
    /// owner is dropped and the error returned.
    ///
    /// ```
    /// use tether::Tethered;
    ///
    /// let words: Tethered<Vec<&'static str>, String> =
    ///     Tethered::new(String::from("a b c"), |text| text.split(' ').collect());
    /// let fourth = words.try_map::<&str, _, _>(|words, _| words.get(3).copied().ok_or("too short"));
    /// assert_eq!(fourth.err(), Some("too short"));
    /// ```
    pub fn try_map<P, E, F>(self, f: F) -> Result<Tethered<P, O>, E>
    where
        P: for<'a> Tetherable<'a>,
        F: for<'a> FnOnce(
            <Y as Tetherable<'a>>::Output,
            &'a O::Target,
        ) -> Result<<P as Tetherable<'a>>::Output, E>,
    {
        let this = ManuallyDrop::new(self);
        // SAFETY: both are initialised and taken out once, as `this` is never
        // dropped; the owner stays a `MaybeUninit`.
        let (value, mut owner) = unsafe { (this.value.as_ptr().read(), ptr::read(&this.owner)) };
        let guard = DropOwner(owner.as_mut_ptr());
        // SAFETY: the owner is initialised; the borrow goes into the new
        // value, which is dropped before the owner, or ends with `f`.
        let mapped = f(value.transform_owned(), unsafe { target(&owner) });
        match mapped {
            Ok(value) => {
                mem::forget(guard);
                // SAFETY: as in `try_new_or_recover`.
                Ok(unsafe { Tethered::from_parts(P::make(value), owner) })
            }
            Err(error) => Err(error),
        }
    }

    /// # Safety
    ///
    /// `owner` is initialised, and `value` borrows only its target or
    /// `'static` data.
    unsafe fn from_parts(value: Y, owner: MaybeUninit<O>) -> Self {
        Tethered {
            value: MaybeUninit::new(value),
            owner,
        }
    }
}

/// Clones the owner, and the value at the lifetime of a borrow, so that the
/// clone borrows the target that both owners share. `Clone` is required of
/// the value at every lifetime: an impl for the type at `'static` alone
/// could keep a borrow as `'static`.
///
/// ```
/// use std::sync::Arc;
/// use tether::Tethered;
///
/// let words: Tethered<Vec<&'static str>, Arc<str>> =
///     Tethered::new(Arc::from("a b"), |text| text.split(' ').collect());
/// let copy = words.clone();
/// drop(words);
/// assert_eq!(copy.get(), &["a", "b"]);
/// ```
impl<Y, O> Clone for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: Clone,
    O: CloneableOwner,
{
    fn clone(&self) -> Self {
        // The value first: should the owner's clone panic, the value's clone
        // is dropped while the original owner keeps its borrows valid.
        let value = self.get().clone();
        let owner = MaybeUninit::new(self.owner().clone());
        // SAFETY: the clone of the value is made by an impl for every
        // lifetime, so it borrows what the original borrows: the target,
        // which the cloned owner shares (`CloneableOwner`) and keeps.
        unsafe { Self::from_parts(Y::make(value), owner) }
    }
}

/// Shows the value; the owner is left out.
///
/// ```
/// use tether::Tethered;
///
/// let word: Tethered<&'static str, String> = Tethered::new(String::from("hi"), |text| text);
/// assert_eq!(format!("{word:?}"), r#"Tethered { value: "hi", .. }"#);
/// ```
impl<Y, O> fmt::Debug for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: fmt::Debug,
    O: StableOwner,
{
    fn fmt(&self, f: &mut fmt::Formatter<'_>) -> fmt::Result {
        f.debug_struct("Tethered")
            .field("value", self.get())
            .finish_non_exhaustive()
    }
}

/// Compares the values; the owners are left out, as each value is what was
/// built from its owner. As for `Clone`, the value must be comparable at
/// every lifetime: an impl for the type at `'static` alone could keep a
/// borrow of the other value as `'static`.
///
/// ```
/// use tether::Tethered;
///
/// type Word = Tethered<&'static str, String>;
/// let first = Word::new(String::from("a b"), |text| &text[..1]);
/// let second = Word::new(String::from("a c"), |text| &text[..1]);
/// assert!(first == second);
/// assert!(first != Word::new(String::from("b"), |text| text));
/// ```
impl<Y, O> PartialEq for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: PartialEq,
    O: StableOwner,
{
    fn eq(&self, other: &Self) -> bool {
        self.get() == other.get()
    }
}

/// The values' equality is an equivalence at every lifetime.
impl<Y, O> Eq for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: Eq,
    O: StableOwner,
{
}

/// Orders by the values alone, as `PartialEq` compares them.
///
/// ```
/// use tether::Tethered;
///
/// type Word = Tethered<&'static str, String>;
/// let mut words = vec![Word::new("b".into(), |text| text), Word::new("a".into(), |text| text)];
/// words.sort();
/// assert_eq!(*words[0].get(), "a");
/// ```
impl<Y, O> PartialOrd for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: PartialOrd,
    O: StableOwner,
{
    fn partial_cmp(&self, other: &Self) -> Option<Ordering> {
        self.get().partial_cmp(other.get())
    }
}

/// Orders by the values alone.
impl<Y, O> Ord for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: Ord,
    O: StableOwner,
{
    fn cmp(&self, other: &Self) -> Ordering {
        self.get().cmp(other.get())
    }
}

/// Hashes the value alone, so that equal tethers hash alike whatever their
/// owners.
///
/// ```
/// use std::collections::HashSet;
/// use tether::Tethered;
///
/// type Word = Tethered<&'static str, String>;
/// let words: HashSet<Word> = ["a", "b", "a"].map(|word| Word::new(word.into(), |text| text)).into();
/// assert_eq!(words.len(), 2);
/// ```
impl<Y, O> Hash for Tethered<Y, O>
where
    Y: for<'a> Tetherable<'a>,
    for<'a> <Y as Tetherable<'a>>::Output: Hash,
    O: StableOwner,
{
    fn hash<H: Hasher>(&self, state: &mut H) {
        self.get().hash(state);
    }
}

impl<Y: for<'a> Tetherable<'a>, O: StableOwner> Drop for Tethered<Y, O> {
    fn drop(&mut self) {
        let owner = DropOwner(self.owner.as_mut_ptr());
        // SAFETY: the value is initialised and dropped once, here; if its drop
        // panics, `owner` still drops the owner.
        unsafe { self.value.as_mut_ptr().drop_in_place() };
        drop(owner);
    }
}
