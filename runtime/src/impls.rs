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
use core::cmp::{Ordering, Reverse};
use core::marker::PhantomData;
use core::mem::{self, ManuallyDrop};
use core::num::{
    NonZeroI128, NonZeroI16, NonZeroI32, NonZeroI64, NonZeroI8, NonZeroIsize, NonZeroU128,
    NonZeroU16, NonZeroU32, NonZeroU64, NonZeroU8, NonZeroUsize,
};
use core::ptr;
use core::time::Duration;

use crate::Tetherable;

/// Moves `value` into the type `B`.
///
/// # Safety
///
/// `B` must be `A` with only its lifetimes changed.
#[inline]
unsafe fn retype<A, B>(value: A) -> B {
    debug_assert!(mem::size_of::<A>() == mem::size_of::<B>());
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
    (#[$why:meta] $($t:ty),+ $(,)?) => {$(
        #[$why]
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
    )+};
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
        #[inline]
        unsafe fn make(from: Self::Output) -> Self {
            // SAFETY: as above; the caller promises that `from` is valid at 'static.
            unsafe { retype(from) }
        }
        #[inline]
        fn transform_mut<F>(&'a mut self, f: F)
        where
            F: 'static + for<'b> FnOnce(&'b mut Self::Output),
        {
            // SAFETY: as above; a 'static callback can store nothing that
            // borrows for less than 'static.
            f(unsafe { retype_mut(self) })
        }
    };
}

/// Impls for covariant types: `[GENERICS] TYPE => OUTPUT;`.
macro_rules! retyped {
    ($($(#[$why:meta])* [$($generics:tt)*] $t:ty => $output:ty;)+) => {$(
        $(#[$why])*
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
    /// Sound: owned text has no lifetime, so `Output` is `Self`.
    String, Box<str>, Rc<str>, Arc<str>,
}

retyped! {
    /// Sound: `&'x T` is covariant in `'x`; `T` itself is left as it is.
    ['a, T: ?Sized + 'static] &'static T => &'a T;
    /// Sound: `Cow<'x, T>` is covariant in `'x`; `T` itself is left as it is.
    ['a, T: ?Sized + ToOwned + 'static] Cow<'static, T> => Cow<'a, T>;

    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Option<T> => Option<T::Output>;
    /// Sound: covariant in `T` and `E`, each re-typed by its own impl.
    ['a, T: Tetherable<'a>, E: Tetherable<'a>] Result<T, E> => Result<T::Output, E::Output>;
    /// Sound: zero-sized and covariant in `T`.
    ['a, T: Tetherable<'a>] PhantomData<T> => PhantomData<T::Output>;
    /// Sound: covariant in `T`, which is re-typed by its own impl.
    ['a, T: Tetherable<'a>] Reverse<T> => Reverse<T::Output>;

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
unsafe impl<'a, T: Tetherable<'a>, const N: usize> Tetherable<'a> for [T; N] {
    type Output = [T::Output; N];
    retyping_methods!();
}

/// Impls for tuples of every length from the list's down to one.
macro_rules! tuples {
    () => {};
    ($first:ident $($rest:ident)*) => {
        tuples!($($rest)*);
        retyped! {
            /// Sound: each element is re-typed by its own impl.
            ['a, $first: Tetherable<'a>, $($rest: Tetherable<'a>),*]
                ($first, $($rest,)*) => ($first::Output, $($rest::Output,)*);
        }
    };
}

tuples!(T1 T2 T3 T4 T5 T6 T7 T8 T9 T10 T11 T12);

#[cfg(feature = "std")]
mod with_std {
    use super::{retype, retype_mut, retype_ref};
    use crate::Tetherable;
    use std::collections::{HashMap, HashSet};
    use std::ffi::{CString, OsString};
    use std::path::PathBuf;
    use std::time::{Instant, SystemTime};

    unchanged! {
        /// Sound: no lifetime, so `Output` is `Self`.
        PathBuf, OsString, CString, Instant, SystemTime,
    }

    retyped! {
        /// Sound: covariant in `T`; the hasher has no lifetime and is kept;
        /// hashes are unchanged, lifetimes do not take part in `Hash`.
        ['a, T: Tetherable<'a>, S: 'static] HashSet<T, S> => HashSet<T::Output, S>;
        /// Sound: covariant in `K` and `V`; the hasher has no lifetime and is
        /// kept; hashes are unchanged, lifetimes do not take part in `Hash`.
        ['a, K: Tetherable<'a>, V: Tetherable<'a>, S: 'static]
            HashMap<K, V, S> => HashMap<K::Output, V::Output, S>;
    }
}
