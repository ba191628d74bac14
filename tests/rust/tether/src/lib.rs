//! The runtime side of `#[derive(Tetherable)]`, as the end-to-end tests need
//! it: the trait and impls for the standard types that derived items hold.
//!
//! Every impl keeps to the trait's contract: `Output` is `Self` with its
//! lifetimes at `'a` (so the two types have the same layout, lifetimes being
//! erased before layout is computed), and the methods only re-type the value.

#![no_std]

extern crate alloc;

use alloc::borrow::{Cow, ToOwned};
use alloc::boxed::Box;
use alloc::string::String;
use alloc::vec::Vec;
use core::mem::{self, ManuallyDrop};

/// A type that can be re-typed from itself, at `'static`, to `Output`, the
/// same type at the shorter lifetime `'a`.
///
/// # Safety
///
/// `Output` must be `Self` with its lifetime replaced by `'a`, that lifetime
/// must be covariant in `Self`, and every method must return its argument
/// re-typed, not another value.
pub unsafe trait Tetherable<'a>: 'static {
    type Output: 'a;
    fn transform(&'a self) -> &'a Self::Output;
    fn transform_owned(self) -> Self::Output;
    /// # Safety
    ///
    /// `from` must be valid at `'static`: it may borrow nothing shorter.
    unsafe fn make(from: Self::Output) -> Self;
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Self::Output);
}

/// Moves `value` into the type `B`.
///
/// # Safety
///
/// `B` must be `A` with only its lifetimes changed.
unsafe fn retype<A, B>(value: A) -> B {
    debug_assert!(mem::size_of::<A>() == mem::size_of::<B>());
    let value = ManuallyDrop::new(value);
    // SAFETY: same type up to lifetimes, so same layout; the source is never dropped.
    unsafe { core::ptr::read(&*value as *const A as *const B) }
}

/// # Safety
///
/// As for `retype`.
unsafe fn retype_ref<A, B>(value: &A) -> &B {
    // SAFETY: as for `retype`; the reference keeps its lifetime.
    unsafe { &*(value as *const A as *const B) }
}

/// # Safety
///
/// As for `retype`; moreover whatever is stored through the result must be
/// valid as an `A`, which the trait's `'static` callback bound ensures.
unsafe fn retype_mut<A, B>(value: &mut A) -> &mut B {
    // SAFETY: see above.
    unsafe { &mut *(value as *mut A as *mut B) }
}

/// Types without lifetimes: `Output` is `Self`.
macro_rules! lifetime_free {
    ($($t:ty),* $(,)?) => {$(
        // Sound: the type has no lifetime, so every method is the identity.
        unsafe impl<'a> Tetherable<'a> for $t {
            type Output = $t;
            fn transform(&'a self) -> &'a $t { self }
            fn transform_owned(self) -> $t { self }
            unsafe fn make(from: $t) -> $t { from }
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut $t),
            {
                f(self)
            }
        }
    )*};
}

lifetime_free!(
    (),
    bool,
    char,
    u8,
    u16,
    u32,
    u64,
    u128,
    usize,
    i8,
    i16,
    i32,
    i64,
    i128,
    isize,
    f32,
    f64,
    String,
);

// Sound: `&T` is covariant in its lifetime, so the compiler checks both
// conversions; `T` itself is unchanged.
unsafe impl<'a, T: ?Sized + 'static> Tetherable<'a> for &'static T {
    type Output = &'a T;
    fn transform(&'a self) -> &'a &'a T {
        self
    }
    fn transform_owned(self) -> &'a T {
        self
    }
    unsafe fn make(from: &'a T) -> Self {
        // SAFETY: the caller promises that `from` is valid at 'static.
        unsafe { retype(from) }
    }
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut &'a T),
    {
        // SAFETY: a 'static callback can store no reference shorter than 'static.
        f(unsafe { retype_mut(self) })
    }
}

// Sound: `Cow<'x, T>` is covariant in `'x`, so the compiler checks both
// conversions; `T` itself is unchanged.
unsafe impl<'a, T: ?Sized + ToOwned + 'static> Tetherable<'a> for Cow<'static, T> {
    type Output = Cow<'a, T>;
    fn transform(&'a self) -> &'a Cow<'a, T> {
        self
    }
    fn transform_owned(self) -> Cow<'a, T> {
        self
    }
    unsafe fn make(from: Cow<'a, T>) -> Self {
        // SAFETY: the caller promises that `from` is valid at 'static.
        unsafe { retype(from) }
    }
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Cow<'a, T>),
    {
        // SAFETY: a 'static callback can store no reference shorter than 'static.
        f(unsafe { retype_mut(self) })
    }
}

/// Containers of one element type `T`: `Output` holds `T::Output`, which is `T`
/// at `'a`, so the container at `'a` is the container re-typed.
macro_rules! container {
    ($($c:ident),*) => {$(
        // Sound: `T::Output` is `T` up to lifetimes (the trait's contract), so
        // `$c<T::Output>` is `$c<T>` up to lifetimes and has its layout.
        unsafe impl<'a, T: Tetherable<'a>> Tetherable<'a> for $c<T> {
            type Output = $c<T::Output>;
            fn transform(&'a self) -> &'a Self::Output {
                // SAFETY: see above.
                unsafe { retype_ref(self) }
            }
            fn transform_owned(self) -> Self::Output {
                // SAFETY: see above.
                unsafe { retype(self) }
            }
            unsafe fn make(from: Self::Output) -> Self {
                // SAFETY: see above; the caller promises validity at 'static.
                unsafe { retype(from) }
            }
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self::Output),
            {
                // SAFETY: see above; the 'static callback can store nothing shorter.
                f(unsafe { retype_mut(self) })
            }
        }
    )*};
}

container!(Option, Vec, Box);

// Sound: each element type's `Output` is that type up to lifetimes, so the
// array of outputs is the array up to lifetimes and has its layout.
unsafe impl<'a, T: Tetherable<'a>, const N: usize> Tetherable<'a> for [T; N] {
    type Output = [T::Output; N];
    fn transform(&'a self) -> &'a Self::Output {
        // SAFETY: see above.
        unsafe { retype_ref(self) }
    }
    fn transform_owned(self) -> Self::Output {
        self.map(T::transform_owned)
    }
    unsafe fn make(from: Self::Output) -> Self {
        // SAFETY: the caller promises validity at 'static for every element.
        from.map(|item| unsafe { T::make(item) })
    }
    fn transform_mut<F>(&'a mut self, f: F)
    where
        F: 'static + for<'b> FnOnce(&'b mut Self::Output),
    {
        // SAFETY: see above; the 'static callback can store nothing shorter.
        f(unsafe { retype_mut(self) })
    }
}

macro_rules! tuple {
    ($(($($t:ident $i:tt),+))*) => {$(
        // Sound: each element's `Output` is that element up to lifetimes, so
        // the tuple of outputs is the tuple up to lifetimes and has its layout.
        unsafe impl<'a, $($t: Tetherable<'a>),+> Tetherable<'a> for ($($t,)+) {
            type Output = ($($t::Output,)+);
            fn transform(&'a self) -> &'a Self::Output {
                // SAFETY: see above.
                unsafe { retype_ref(self) }
            }
            fn transform_owned(self) -> Self::Output {
                ($($t::transform_owned(self.$i),)+)
            }
            unsafe fn make(from: Self::Output) -> Self {
                // SAFETY: the caller promises validity at 'static for every element.
                ($(unsafe { $t::make(from.$i) },)+)
            }
            fn transform_mut<F>(&'a mut self, f: F)
            where
                F: 'static + for<'b> FnOnce(&'b mut Self::Output),
            {
                // SAFETY: see above; the 'static callback can store nothing shorter.
                f(unsafe { retype_mut(self) })
            }
        }
    )*};
}

tuple! {
    (A 0)
    (A 0, B 1)
    (A 0, B 1, C 2)
    (A 0, B 1, C 2, D 3)
}
