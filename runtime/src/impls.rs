//! The impls for the standard types.
//!
//! Two types that differ only in their lifetimes have the same layout
//! (lifetimes are erased before layout is computed), so a value of one can
//! be read as the other. Every impl here is of one of two shapes: a type
//! without lifetimes, whose `Output` is itself, or a type that is covariant
//! in its parameters, whose `Output` puts each parameter's own `Output` in
//! its place, so that the whole is re-typed as its parts are.

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::collections::{BTreeMap, BTreeSet, BinaryHeap, LinkedList, VecDeque};
use alloc::rc::Rc;
use alloc::string::String;
use alloc::sync::Arc;
use alloc::vec::Vec;
use core::any::TypeId;
use core::cell::{Cell, OnceCell, RefCell};
use core::cmp::{Ordering, Reverse};
use core::convert::Infallible;
use core::marker::PhantomData;
use core::mem::{size_of, ManuallyDrop};
use core::net::{IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6};
use core::num::{
    NonZeroI128, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI8, NonZeroIsize, NonZeroU128,
    NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU8, NonZeroUsize, ParseFloatError, ParseIntError,
    Saturating, Wrapping,
};
use core::ops::{Bound, ControlFlow, Range, RangeInclusive};
use core::ptr;
use core::str::Utf8Error;
use core::task::Poll;
use core::time::Duration;

use crate::Tetherable;

/// Moves `value` into the type `B`.
///
/// # Safety
///
/// `B` must be `A` with only its lifetimes changed.
#[inline]
unsafe fn retype<A, B>(value: A) -> B {
    debug_assert!(size_of::<A>() == size_of::<B>());
    let value = ManuallyDrop::new(value);
    // SAFETY: the same type up to lifetimes, so the same layout; the source is never dropped.
    unsafe { ptr::read(&*value as *const A as *const B) }
}

/// # Safety
///
/// As for `retype`.
#[inline]
unsafe fn retype_ref<A, B>(value: &A) -> &B {
    // SAFETY: as for `retype`; the borrow keeps its lifetime.
    unsafe { &*(value as *const A as *const B) }
}

/// # Safety
///
/// As for `retype`; what is stored through the result must moreover be valid
/// as an `A`, which `transform_mut`'s `'static` callback ensures.
#[inline]
unsafe fn retype_mut<A, B>(value: &mut A) -> &mut B {
    // SAFETY: see above.
    unsafe { &mut *(value as *mut A as *mut B) }
}

/// Impls for types without lifetimes: `Output` is `Self` and every method
/// hands its argument on.
macro_rules! unchanged {
    ($(#[$attr:meta])* $($t:ty),+ $(,)?) => {
        unchanged!(@each [$(#[$attr])*] $($t),+);
    };
    (@each $attrs:tt $($t:ty),+) => {
        $(unchanged!(@one $attrs $t);)+
    };
    (@one [$(#[$attr:meta])*] $t:ty) => {
        $(#[$attr])*
        // SAFETY: `Output` is `Self`, so there is nothing to re-type.
        unsafe impl<'a> Tetherable<'a> for $t {
            type Output = $t;
            #[inline]
            fn transform(&'a self) -> &'a $t {
                self
            }
            #[inline]
            fn transform_owned(self) -> $t {
                self
            }
            #[inline]
            unsafe fn make(from: $t) -> $t {
                from
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut $t),
            {
                f(self)
            }
        }
    };
}

/// Impls for the types with interior mutability around a lifetime-free `T`:
/// `Output` is `Self`, as for `unchanged!`.
///
/// They are invariant in `T`, so they could not be re-typed to a shorter
/// lifetime; but when `T` has no lifetime there is nothing to re-type. The
/// bound that `T`'s own `Output` is `T` at every lifetime says that `T` is
/// lifetime-free in the terms the compiler checks: a `Cell<&'static str>`
/// does not meet it, as `&'static str` becomes `&'a str`.
macro_rules! lifetime_free_inside {
    ($(#[$attr:meta])* $($wrapper:ident),+ $(,)?) => {
        lifetime_free_inside!(@each [$(#[$attr])*] $($wrapper),+);
    };
    (@each $attrs:tt $($wrapper:ident),+) => {
        $(lifetime_free_inside!(@one $attrs $wrapper);)+
    };
    (@one [$(#[$attr:meta])*] $wrapper:ident) => {
        $(#[$attr])*
        // SAFETY: `Output` is `Self`, so there is nothing to re-type.
        unsafe impl<'a, T> Tetherable<'a> for $wrapper<T>
        where
            T: for<'b> Tetherable<'b, Output = T>,
        {
            type Output = $wrapper<T>;
            #[inline]
            fn transform(&'a self) -> &'a Self {
                self
            }
            #[inline]
            fn transform_owned(self) -> Self {
                self
            }
            #[inline]
            unsafe fn make(from: Self) -> Self {
                from
            }
            #[inline]
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self),
            {
                f(self)
            }
        }
    };
}

/// `make` and `transform_mut` of an impl whose `Output` is `Self` at a
/// shorter, covariant lifetime: both re-type their argument back or forth.
macro_rules! retyping_inverse_methods {
    () => {
        #[inline]
        unsafe fn make(from: Self::Output) -> Self {
            // SAFETY: `Output` is `Self` at a shorter lifetime; the caller
            // promises that `from` is valid at 'static.
            unsafe { retype(from) }
        }
        #[inline]
        fn transform_mut<F>(&'a mut self, f: F)
        where
            F: 'static + for<'b> FnOnce(&'b mut Self::Output),
        {
            // SAFETY: `Output` is `Self` at a shorter lifetime; a 'static
            // callback can store nothing that borrows for less than 'static.
            f(unsafe { retype_mut(self) })
        }
    };
}

/// The four methods of an impl whose `Output` is `Self` at a shorter
/// lifetime, covariantly: each re-types its argument.
macro_rules! retyping_methods {
    () => {
        #[inline]
        fn transform(&'a self) -> &'a Self::Output {
            // SAFETY: `Output` is `Self` at a shorter, covariant lifetime.
            unsafe { retype_ref(self) }
        }
        #[inline]
        fn transform_owned(self) -> Self::Output {
            // SAFETY: as above.
            unsafe { retype(self) }
        }
        retyping_inverse_methods!();
    };
}

/// The four methods of an impl whose `Output` the compiler knows to be a
/// supertype of `Self`: `transform` and `transform_owned` return `self`
/// as it is, so the compiler checks the covariance that the other two rely on.
macro_rules! coercing_methods {
    () => {
        #[inline]
        fn transform(&'a self) -> &'a Self::Output {
            self
        }
        #[inline]
        fn transform_owned(self) -> Self::Output {
            self
        }
        retyping_inverse_methods!();
    };
}

/// Impls for covariant types: `[GENERICS] TYPE => OUTPUT;`.
macro_rules! retyped {
    ($($(#[$why:meta])* [$($generics:tt)*] $t:ty => $output:ty;)+) => {$(
        $(#[$why])*
        // SAFETY: the documentation of each impl says why `Self` is covariant
        // in what `Output` shortens; its parts are re-typed by their own impls.
        unsafe impl<$($generics)*> Tetherable<'a> for $t {
            type Output = $output;
            retyping_methods!();
        }
    )+};
}

unchanged! {
    /// Sound: no lifetime, so `Output` is `Self`.
    (), bool, char, f32, f64,
    u8, u16, u32, u64, u128, usize, i8, i16, i32, i64, i128, isize,
    NonZeroU8, NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU128, NonZeroUsize,
    NonZeroI8, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI128, NonZeroIsize,
    Ordering, Duration,
}

unchanged! {
    /// Sound: an address holds only numbers, no lifetime, so `Output` is `Self`.
    IpAddr, Ipv4Addr, Ipv6Addr, SocketAddr, SocketAddrV4, SocketAddrV6,
}

unchanged! {
    /// Sound: an error holds no borrow, so `Output` is `Self`.
    Infallible, ParseIntError, ParseFloatError, Utf8Error,
}

unchanged! {
    /// Sound: a type's identity has no lifetime, so `Output` is `Self`.
    TypeId,
}

lifetime_free_inside! {
    /// Sound for a lifetime-free `T` only, which the bound on `T` requires:
    /// `Output` is `Self`, nothing is re-typed. A cell of a type that
    /// borrows has no impl: it is invariant in what it holds.
    Cell, RefCell, OnceCell,
}

// The atomics, each where the target has it (a type that the target lacks
// cannot be named).
unchanged! {
    /// Sound: an atomic number has no lifetime, so `Output` is `Self`.
    #[cfg(target_has_atomic = "8")]
    core::sync::atomic::AtomicBool, core::sync::atomic::AtomicI8, core::sync::atomic::AtomicU8,
}
unchanged! {
    /// Sound: an atomic number has no lifetime, so `Output` is `Self`.
    #[cfg(target_has_atomic = "16")]
    core::sync::atomic::AtomicI16, core::sync::atomic::AtomicU16,
}
unchanged! {
    /// Sound: an atomic number has no lifetime, so `Output` is `Self`.
    #[cfg(target_has_atomic = "32")]
    core::sync::atomic::AtomicI32, core::sync::atomic::AtomicU32,
}
unchanged! {
    /// Sound: an atomic number has no lifetime, so `Output` is `Self`.
    #[cfg(target_has_atomic = "64")]
    core::sync::atomic::AtomicI64, core::sync::atomic::AtomicU64,
}
unchanged! {
    /// Sound: an atomic number has no lifetime, so `Output` is `Self`.
    #[cfg(target_has_atomic = "ptr")]
    core::sync::atomic::AtomicIsize, core::sync::atomic::AtomicUsize,
}

unchanged! {
    /// Sound: owned text has no lifetime, so `Output` is `Self`.
    String, Box<str>, Rc<str>, Arc<str>,
}

/// Sound: `&'x T` is covariant in `'x`; `T` itself is left as it is.
// SAFETY: `transform` returns `self`, so the compiler checks the covariance.
unsafe impl<'a, T: ?Sized + 'static> Tetherable<'a> for &'static T {
    type Output = &'a T;
    coercing_methods!();
}

/// Sound: `Cow<'x, T>` is covariant in `'x`; `T` itself is left as it is.
// SAFETY: `transform` returns `self`, so the compiler checks the covariance.
unsafe impl<'a, T: ?Sized + ToOwned + 'static> Tetherable<'a> for Cow<'static, T> {
    type Output = Cow<'a, T>;
    coercing_methods!();
}

retyped! {
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Option<T> => Option<T::Output>;
    /// Sound: covariant in `T` and `E`, each re-typed by its own impl.
    ['a, T: Tetherable<'a>, E: Tetherable<'a>] Result<T, E> => Result<T::Output, E::Output>;
    /// Sound: zero-sized and covariant in `T`.
    ['a, T: Tetherable<'a>] PhantomData<T> => PhantomData<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Reverse<T> => Reverse<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl; re-typing
    /// moves the value without dropping it.
    ['a, T: Tetherable<'a>] ManuallyDrop<T> => ManuallyDrop<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Wrapping<T> => Wrapping<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Saturating<T> => Saturating<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Poll<T> => Poll<T::Output>;
    /// Sound: covariant in `B` and `C`, each re-typed by its own impl.
    ['a, B: Tetherable<'a>, C: Tetherable<'a>] ControlFlow<B, C> => ControlFlow<B::Output, C::Output>;

    /// Sound: both ends are `T`s, covariant and re-typed by `T`'s own impl.
    ['a, T: Tetherable<'a>] Range<T> => Range<T::Output>;
    /// Sound: as for `Range<T>`; whether the range is exhausted is kept.
    ['a, T: Tetherable<'a>] RangeInclusive<T> => RangeInclusive<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Bound<T> => Bound<T::Output>;

    /// Sound: an owning pointer, covariant in `T`.
    ['a, T: Tetherable<'a>] Box<T> => Box<T::Output>;
    /// Sound: an owning pointer, covariant in `T`; the length is kept.
    ['a, T: Tetherable<'a>] Box<[T]> => Box<[T::Output]>;
    /// Sound: covariant in `T`; it lends `&mut` access only while it is the one handle.
    ['a, T: Tetherable<'a>] Rc<T> => Rc<T::Output>;
    /// Sound: as for `Rc<T>`; the length is kept.
    ['a, T: Tetherable<'a>] Rc<[T]> => Rc<[T::Output]>;
    /// Sound: covariant in `T`; it lends `&mut` access only while it is the one handle.
    ['a, T: Tetherable<'a>] Arc<T> => Arc<T::Output>;
    /// Sound: as for `Arc<T>`; the length is kept.
    ['a, T: Tetherable<'a>] Arc<[T]> => Arc<[T::Output]>;

    /// Sound: owns its elements and is covariant in `T`.
    ['a, T: Tetherable<'a>] Vec<T> => Vec<T::Output>;
    /// Sound: owns its elements and is covariant in `T`.
    ['a, T: Tetherable<'a>] VecDeque<T> => VecDeque<T::Output>;
    /// Sound: owns its elements and is covariant in `T`.
    ['a, T: Tetherable<'a>] LinkedList<T> => LinkedList<T::Output>;
    /// Sound: covariant in `T`; the order is unchanged, lifetimes do not take part in `Ord`.
    ['a, T: Tetherable<'a>] BinaryHeap<T> => BinaryHeap<T::Output>;
    /// Sound: covariant in `T`; the order is unchanged, lifetimes do not take part in `Ord`.
    ['a, T: Tetherable<'a>] BTreeSet<T> => BTreeSet<T::Output>;
    /// Sound: covariant in `K` and `V`; the order is unchanged, lifetimes do not take part in `Ord`.
    ['a, K: Tetherable<'a>, V: Tetherable<'a>] BTreeMap<K, V> => BTreeMap<K::Output, V::Output>;
}

/// Sound: each element is re-typed by its own impl, and the length is kept.
// SAFETY: `[T; N]` is covariant in `T`, whose own impl vouches for it.
unsafe impl<'a, T: Tetherable<'a>, const N: usize> Tetherable<'a> for [T; N] {
    type Output = [T::Output; N];
    retyping_methods!();
}

retyped! {
    /// Sound: each element is re-typed by its own impl.
    ///
    /// This trait is implemented for tuples up to twelve items long.
    #[cfg_attr(docsrs, doc(fake_variadic))]
    ['a, T: Tetherable<'a>] (T,) => (T::Output,);
}

/// Impls for the tuples of two items up to the list's length, each one item
/// longer than the one before; hidden, so that the trait's page lists tuples
/// once, at the impl for one item.
macro_rules! tuples {
    ([$($done:ident)+]) => {};
    ([$($done:ident)+] $next:ident $($rest:ident)*) => {
        retyped! {
            /// Sound: each element is re-typed by its own impl.
            #[doc(hidden)]
            ['a, $($done: Tetherable<'a>,)+ $next: Tetherable<'a>]
                ($($done,)+ $next,) => ($($done::Output,)+ $next::Output,);
        }
        tuples!([$($done)+ $next] $($rest)*);
    };
}

tuples!([T1] T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12);

#[cfg(feature = "std")]
mod with_std {
    use super::{retype, retype_mut, retype_ref};
    use crate::Tetherable;
    use std::boxed::Box;
    use std::collections::{HashMap, HashSet};
    use std::error::Error;
    use std::ffi::{CString, OsString};
    use std::path::PathBuf;
    use std::sync::{Mutex, RwLock};
    use std::time::{Instant, SystemTime};

    lifetime_free_inside! {
        /// Sound for a lifetime-free `T` only, which the bound on `T`
        /// requires: `Output` is `Self`, nothing is re-typed. A lock of a
        /// type that borrows has no impl: it is invariant in what it holds.
        #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
        Mutex, RwLock,
    }

    unchanged! {
        /// Sound: the boxed error is `'static`, as the type says when it
        /// names no other lifetime, so `Output` is `Self`; the object is
        /// left as it is.
        #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
        Box<dyn Error>, Box<dyn Error + Send>, Box<dyn Error + Send + Sync>,
    }

    unchanged! {
        /// Sound: no lifetime, so `Output` is `Self`.
        #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
        PathBuf, OsString, CString, Instant, SystemTime,
    }

    retyped! {
        /// Sound: covariant in `T`; the hasher has no lifetime and is kept;
        /// hashes are unchanged, lifetimes do not take part in `Hash`.
        #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
        ['a, T: Tetherable<'a>, S: 'static] HashSet<T, S> => HashSet<T::Output, S>;
        /// Sound: covariant in `K` and `V`; the hasher has no lifetime and is
        /// kept; hashes are unchanged, lifetimes do not take part in `Hash`.
        #[cfg_attr(docsrs, doc(cfg(feature = "std")))]
        ['a, K: Tetherable<'a>, V: Tetherable<'a>, S: 'static]
            HashMap<K, V, S> => HashMap<K::Output, V::Output, S>;
    }
}
