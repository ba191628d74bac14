//! Items that `macro_rules!` macros write: rustc hands the derive most
//! fragments wrapped in invisible groups. Every fragment kind stands in each
//! position it can take, in the three forms of impl, and the impls are used
//! at run time.

#![allow(dead_code)]

use std::borrow::Cow;
use std::fmt::Debug;
use std::marker::PhantomData;

use tether::Tetherable;

#[derive(Clone, Copy, Debug, PartialEq)]
pub struct Fixed<const N: usize>;

// SAFETY: `Fixed` holds no lifetime, so every method is the identity.
unsafe impl<'a, const N: usize> Tetherable<'a> for Fixed<N> {
    type Output = Self;
    fn transform(&'a self) -> &'a Self {
        self
    }
    fn transform_owned(self) -> Self {
        self
    }
    unsafe fn make(from: Self) -> Self {
        from
    }
    fn transform_mut<F: 'static + for<'b> FnOnce(&'b mut Self)>(&'a mut self, f: F) {
        f(self)
    }
}

pub trait Holds<X> {}
impl Holds<[u8; 4]> for u8 {}
impl Holds<[u8; 4]> for u32 {}

pub trait Marker {}
impl Marker for u8 {}
impl Marker for u32 {}

/// `T::make`, with `T` taken from the first argument.
fn remade<'a, T: Tetherable<'a>>(_like: &T, owned: T::Output) -> T {
    // SAFETY: every value here borrows only 'static data.
    unsafe { T::make(owned) }
}

/// Re-types a value both ways: `transform` and `transform_owned` keep its
/// contents, `make` gives it back; then changes it through `transform_mut`.
macro_rules! exercise {
    ($value:expr, |$out:ident| $change:expr, $after:expr) => {{
        let value = $value;
        let text = format!("{value:?}");
        assert_eq!(format!("{:?}", value.transform()), text);
        let owned = value.clone().transform_owned();
        assert_eq!(format!("{owned:?}"), text);
        assert_eq!(remade(&value, owned), value);
        let mut value = value;
        value.transform_mut(|$out| $change);
        assert_eq!(value, $after);
    }};
}

// No lifetime parameter: meta, visibility (also empty), type, path (as a
// bound and as a type), expression, literal, identifier and tt fragments.
macro_rules! lifetime_free {
    ($m:meta, $v:vis, $empty:vis, $t:ty, $p:path, $q:path, $e:expr, $lit:literal, $i:ident, $tt:tt) => {
        #[derive(Tetherable, Clone, Debug, PartialEq)]
        #[$m]
        $v struct $i<#[$m] T: $p + Debug + Holds<[u8; $e * 2]> = $t, const N: usize = $lit>
        where
            T: $p,
            $t: $p,
        {
            $v bytes: [$t; $e * 2],
            $empty value: T,
            tt: $tt,
            sized: Fixed<$lit>,
            braced: Fixed<{ $e }>,
            path: Option<$q>,
        }

        #[derive(Tetherable, Clone, Copy, Debug, PartialEq)]
        #[repr(u8)]
        $empty enum Level {
            Low = $lit,
            High = $e * 2,
        }
    };
}

lifetime_free!(allow(unused), pub, , u8, Marker, std::string::String, 1 + 1, 3, FreeItem, u16);

// One lifetime parameter: the compiler checks the covariance.
macro_rules! covariant {
    ($m:meta, $v:vis, $l:lifetime, $h:lifetime, $t:ty, $p:path, $e:expr, $lit:literal, $i:ident) => {
        #[derive(Tetherable, Clone, Debug, PartialEq)]
        #[$m]
        $v struct $i<$l, T: $p + Debug = $t>
        where
            T: $l,
            $t: $l,
            $l: $l,
        {
            $v text: &$l str,
            list: Vec<&$l $t>,
            cow: Cow<$l, str>,
            array: [&$l str; $e * 2],
            value: T,
            sized: Fixed<$lit>,
            hr: PhantomData<for<$h> fn(&$h u8) -> &$h u8>,
        }

        #[derive(Tetherable, Clone, Debug, PartialEq)]
        $v enum CovariantChoice<$l> {
            #[$m]
            Word(#[$m] &$l str),
            Bytes { bytes: [u8; $e] },
        }
    };
}

covariant!(allow(unused), pub(crate), 'x, 'h, u8, Marker, 1 + 1, 3, CovariantItem);

// A type fragment whose own tokens hold a lifetime fragment.
macro_rules! typed_field {
    ($l:lifetime, $i:ident) => {
        manual_with_type! { $l, &$l str, $i }
    };
}

// `#[tether(prove_covariance_manually)]` as a meta fragment: converted field
// by field, every field type re-typed through the groups.
macro_rules! manual_with_type {
    ($l:lifetime, $t:ty, $i:ident) => {
        manual! { tether(prove_covariance_manually), pub, $l, $t, Vec<T>, Marker, 1 + 1, 2, -2i32, $i }
    };
}

macro_rules! manual {
    ($m:meta, $v:vis, $l:lifetime, $t:ty, $generic:ty, $p:path, $e:expr, $lit:literal, $neg:literal, $i:ident) => {
        #[derive(Tetherable, Clone, Debug, PartialEq)]
        #[$m]
        $v struct $i<$l, T: $p + Debug + Clone> {
            $v text: $t,
            list: $generic,
            maybe: Option<&$l T>,
            words: [&$l str; $e * 2],
            cow: Cow<$l, str>,
            sized: Fixed<$lit>,
            pair: (Fixed<$lit>, &$l str),
            signs: [&$l str; $neg.unsigned_abs() as usize],
        }

        #[derive(Tetherable, Clone, Debug, PartialEq)]
        #[$m]
        $v enum ManualChoice<$l, T: $p> {
            Named { value: $generic, label: $t },
            Positional(Option<&$l T>, [u8; $e]),
            Unit,
        }
    };
}

typed_field!('y, ManualItem);

// A trait object with `+` behind a reference: without its group (or
// parentheses) `&'x dyn Debug + Sync` would not be a type.
macro_rules! object_field {
    ($l:lifetime, $t:ty, $m:meta) => {
        #[derive(Tetherable)]
        #[$m]
        pub struct Object<$l>(pub &$l $t, pub Box<$t>);
    };
}

object_field!('z, dyn Debug + Sync, tether(prove_covariance_manually));

#[test]
fn lifetime_free_items() {
    let item = FreeItem::<u32> {
        bytes: [1; 4],
        value: 2,
        tt: 3,
        sized: Fixed,
        braced: Fixed,
        path: Some("p".into()),
    };
    exercise!(
        item.clone(),
        |out| out.value = 5,
        FreeItem { value: 5, ..item }
    );
    exercise!(Level::Low, |out| *out = Level::High, Level::High);
    assert_eq!((Level::Low as u8, Level::High as u8), (3, 4));
}

#[test]
fn covariant_items() {
    let item = CovariantItem {
        text: "t",
        list: vec![&1],
        cow: Cow::Borrowed("c"),
        array: ["a"; 4],
        value: 2u8,
        sized: Fixed,
        hr: PhantomData,
    };
    exercise!(
        item.clone(),
        |out| out.list.push(&3),
        CovariantItem {
            list: vec![&1, &3],
            ..item.clone()
        }
    );
    exercise!(
        CovariantChoice::Word("w"),
        |out| *out = CovariantChoice::Bytes { bytes: [1, 2] },
        CovariantChoice::Bytes { bytes: [1, 2] }
    );

    let local = String::from("local");
    let mut owned = item.transform_owned();
    owned.text = &local;
    assert_eq!(owned.text, "local");
}

#[test]
fn manual_items() {
    let item = ManualItem {
        text: "t",
        list: vec![1u8],
        maybe: Some(&2),
        words: ["w"; 4],
        cow: Cow::Borrowed("c"),
        sized: Fixed,
        pair: (Fixed, "p"),
        signs: ["s"; 2],
    };
    exercise!(
        item.clone(),
        |out| {
            out.list.push(3);
            out.cow = Cow::Owned("owned".into());
        },
        ManualItem {
            list: vec![1, 3],
            cow: Cow::Owned("owned".into()),
            ..item.clone()
        }
    );
    exercise!(
        ManualChoice::Named {
            value: vec![1u32],
            label: "l",
        },
        |out| *out = ManualChoice::Positional(None, [1, 2]),
        ManualChoice::Positional(None, [1, 2])
    );

    let local = String::from("local");
    let mut owned = item.transform_owned();
    owned.text = &local;
    owned.words[0] = &local;
    assert_eq!((owned.text, owned.words[0]), ("local", "local"));

    let object = Object(&1u8, Box::new(2u8)).transform_owned();
    assert_eq!(format!("{:?} {:?}", object.0, object.1), "1 2");
}
