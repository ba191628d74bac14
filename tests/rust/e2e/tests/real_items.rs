//! Items that real crates write and that once got impls which could not
//! compile: each table of items derives, and its impls run.

// `nested!` below recurses once per level of its type.
#![recursion_limit = "512"]
#![allow(dead_code)]
// The items compare callbacks only to check that they came through unchanged.
#![allow(unpredictable_function_pointer_comparisons)]

use tether::Tetherable;
use tether_e2e::check;

/// Manual form: only free lifetimes are re-typed. A `for<..>` binder keeps
/// its own lifetimes, `'_` stays elided, and nothing inside an expression
/// that a type holds is touched.
mod bound_lifetimes {
    // A loop stands in an array length for its label.
    #![allow(clippy::never_loop)]

    use tether::Tetherable;

    pub fn first(bytes: &[u8]) -> &u8 {
        &bytes[0]
    }
    pub fn same(byte: &u8) -> &u8 {
        byte
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub struct Handlers<'x> {
        pub callback: for<'b> fn(&'b [u8]) -> &'b u8,
        pub elided: fn(&u8) -> &'_ u8,
        pub labelled: [&'x u8; 'l: { break 'l 2 }],
        pub sized: [&'x str; core::mem::size_of::<&'static str>() / 8],
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub enum Event<'x, T> {
        Hook(for<'b> fn(&'b str) -> &'b str, &'x T),
        Bytes(
            [T; 'outer: loop {
                break 'outer 1;
            }],
        ),
    }
}

#[test]
fn bound_and_elided_lifetimes_and_expressions_are_left_alone() {
    use bound_lifetimes::*;
    let handlers = Handlers {
        callback: first,
        elided: same,
        labelled: [&1, &2],
        sized: ["a"; core::mem::size_of::<&'static str>() / 8],
    };
    check!(
        handlers.clone(),
        |out| out.labelled = [&3, &4],
        Handlers {
            labelled: [&3, &4],
            ..handlers
        }
    );
    let owned = handlers.transform_owned();
    assert_eq!(*(owned.callback)(&[9]), 9);
    assert_eq!(*(owned.elided)(&8), 8);
    fn id(text: &str) -> &str {
        text
    }
    check!(
        Event::Hook(id, &1u16),
        |out| *out = Event::Bytes([5]),
        Event::Bytes([5u16])
    );
}

/// What a macro of this crate names through `$crate`.
pub struct Local(pub u8);

/// The same items as a macro of this crate writes them.
macro_rules! local_dollar_crate_items {
    () => {
        #[derive(tether::Tetherable, Clone, Debug, PartialEq)]
        pub struct LocalFree(pub [u8; $crate::LOCAL_LEN]);

        #[derive(tether::Tetherable)]
        pub struct LocalCovariant<'x>(pub &'x $crate::Local);

        #[derive(tether::Tetherable)]
        #[tether(prove_covariance_manually)]
        pub enum LocalManual<'x> {
            Borrowed(&'x $crate::Local),
            Sized([&'x u8; $crate::LOCAL_LEN]),
        }
    };
}

const LOCAL_LEN: usize = 1;

mod dollar_crate {
    tether_e2e::dollar_crate_items!(Free, Covariant, Manual);
    local_dollar_crate_items!();
}

#[test]
fn dollar_crate_paths_of_either_crate_derive_in_every_form() {
    use dollar_crate::*;
    use tether_e2e::named::{Id, Wrap};
    check!(Free(Id(1), 2u8), |out| out.0 = Id(3), Free(Id(3), 2));
    check!(
        Covariant(&Id(1), [1, 2], 3),
        |out| out.2 = 4,
        Covariant(&Id(1), [1, 2], 4)
    );
    let manual = Manual {
        wrapped: Some(Wrap('w')),
        id: &Id(5),
        lengths: [&1, &2],
    };
    check!(
        manual.clone(),
        |out| out.wrapped = None,
        Manual {
            wrapped: None,
            ..manual
        }
    );
    check!(LocalFree([1]), |out| out.0 = [2], LocalFree([2]));
    static LOCAL: Local = Local(7);
    assert_eq!(LocalCovariant(&LOCAL).transform_owned().0 .0, 7);
    match LocalManual::Borrowed(&LOCAL).transform_owned() {
        LocalManual::Borrowed(local) => assert_eq!(local.0, 7),
        LocalManual::Sized(_) => unreachable!(),
    }
}

/// Helper attributes on type parameters, of another derive and of this one,
/// are for the derives that read the item, not for the impl.
mod param_attributes {
    use other_derive::Other;
    use tether::Tetherable;

    #[derive(Other, Tetherable, Clone, Debug, PartialEq)]
    pub struct Free<#[other] T, #[tether(note)] U = u8>(pub T, pub U);

    #[derive(Tetherable, Other, Clone, Debug, PartialEq)]
    pub struct Covariant<
        'x,
        #[other]
        #[other(more)] T,
    >(pub &'x str, pub T);

    #[derive(Other, Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub enum Manual<
        'x,
        #[tether(note)]
        #[other] T: Clone,
    > {
        Both(&'x T, Vec<T>),
    }
}

#[test]
fn helper_attributes_on_type_parameters_stay_out_of_the_impl() {
    use param_attributes::*;
    check!(Free(1u8, 2u8), |out| out.1 = 3, Free(1, 3));
    check!(Covariant("c", 1u8), |out| out.1 = 2, Covariant("c", 2));
    check!(
        Manual::Both(&1u8, vec![2]),
        |out| *out = Manual::Both(&3, vec![]),
        Manual::Both(&3, vec![])
    );
}

/// Manual form on packed structs, whose fields no reference may point at.
mod packed {
    use tether::Tetherable;

    #[derive(Tetherable)]
    #[repr(C, packed(2))]
    #[tether(prove_covariance_manually)]
    pub struct Header<'x, T> {
        pub tag: u8,
        pub name: &'x str,
        pub values: Vec<T>,
    }

    #[derive(Tetherable)]
    #[tether(prove_covariance_manually)]
    #[allow(clippy::repr_packed_without_abi)]
    #[repr(packed)]
    pub struct Pair<'x>(pub u8, pub &'x u64);
}

#[test]
fn packed_items_convert_field_by_field() {
    use packed::*;
    let header = Header {
        tag: 1,
        name: "h",
        values: vec![2u16, 3],
    };
    let viewed: &Header<'_, u16> = header.transform();
    assert_eq!({ viewed.tag }, 1);
    let Header { tag, name, values } = header.transform_owned();
    assert_eq!((tag, name, values), (1, "h", vec![2, 3]));
    // SAFETY: the value borrows only 'static data.
    let Pair(first, second) = unsafe { Pair::make(Pair(4, &5).transform_owned()) };
    assert_eq!((first, *second), (4, 5));
}

/// Wraps its type in one more `Option` per `x`, each time through a `$t:ty`
/// fragment, then derives the three forms for the type 200 levels deep.
macro_rules! nested {
    ([$x:tt $($rest:tt)*] $t:ty) => {
        nested!([$($rest)*] Option<$t>);
    };
    ([] $t:ty) => {
        #[derive(Tetherable, Debug, PartialEq)]
        pub struct DeepFree(pub $t);

        #[derive(Tetherable, Debug, PartialEq)]
        pub struct DeepCovariant<'x>(pub &'x $t);

        #[derive(Tetherable, Debug, PartialEq)]
        #[tether(prove_covariance_manually)]
        pub struct DeepManual<'x>(pub &'x $t, pub &'x str);
    };
}

mod deep {
    use tether::Tetherable;

    nested!(
        [
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        x x x x x x x x x x x x x x x x x x x x
        ]
        u8
    );
}

#[test]
fn types_nested_through_200_fragments_derive() {
    use deep::*;
    assert_eq!(DeepFree(None).transform_owned(), DeepFree(None));
    assert_eq!(DeepCovariant(&None).transform().0, &None);
    let manual = DeepManual(&Some(None), "m").transform_owned();
    assert_eq!((manual.0, manual.1), (&Some(None), "m"));
}

/// 300 generic levels written out, past the depth the parser once refused.
#[allow(clippy::type_complexity)]
#[derive(Tetherable)]
pub struct Deep300<'x>(pub &'x Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<Option<u8>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>>);

#[test]
fn types_nested_300_levels_derive() {
    assert!(Deep300(&None).transform_owned().0.is_none());
}
