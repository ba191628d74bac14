//! Items that derive `Tetherable`, one module per form of impl; the tests
//! under `tests/` exercise their impls at run time.

#![allow(dead_code)]

/// No lifetime parameter: `Output` is `Self`.
pub mod lifetime_free {
    use std::fmt::Debug;
    use tether_derive::Tetherable;

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Unit;

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Tuple(pub u8, pub String);

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Named {
        pub id: u32,
        pub bytes: Vec<u8>,
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub enum Shape {
        Circle(f64),
        Rect { w: u32, h: u32 },
        Empty,
    }

    #[derive(Tetherable, Clone, Copy)]
    pub union Bits {
        pub int: u32,
        pub float: f32,
    }

    /// Bounds are kept, defaults dropped.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Generic<T: Clone + Debug = u8, U = ()> {
        pub t: T,
        pub u: U,
    }

    /// `F` is also the name the impl would give `transform_mut`'s parameter.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Callback<F>(pub F);

    /// A raw identifier stays raw through the bridge.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct r#Raw<r#T>(pub r#T);

    pub mod nested {
        use tether_derive::Tetherable;

        #[derive(Tetherable, Clone, Debug, PartialEq)]
        pub enum Deep<T> {
            Leaf(T),
            Pair(Box<Deep<T>>, Box<Deep<T>>),
        }
    }
}

/// One lifetime parameter: the compiler checks the covariance itself.
pub mod covariant {
    use std::borrow::Cow;
    use std::fmt::Debug;
    use tether_derive::Tetherable;

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Borrowed<'x>(pub &'x str);

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Parsed<'x> {
        pub name: &'x str,
        pub parts: Vec<&'x str>,
        pub note: Cow<'x, str>,
        pub lengths: [usize; 2],
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub enum Token<'x> {
        Word(&'x str),
        Number { value: i64, text: &'x str },
        End,
    }

    #[derive(Tetherable, Clone, Copy)]
    pub union RefOrInt<'x> {
        pub reference: &'x u8,
        pub int: usize,
    }

    /// The item's lifetime need not be called `'a`; bounds are kept, defaults dropped.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Generic<'data, T: Clone + Debug, U = u8> {
        pub items: &'data [T],
        pub extra: Option<U>,
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Callback<'x, F> {
        pub f: F,
        pub name: &'x str,
    }

    pub mod nested {
        use tether_derive::Tetherable;

        #[derive(Tetherable, Clone, Debug, PartialEq)]
        pub enum Tree<'x> {
            Leaf(&'x str),
            Node(Vec<Tree<'x>>),
        }
    }
}

/// `#[tether(prove_covariance_manually)]`: converted field by field.
pub mod manual {
    use std::borrow::Cow;
    use tether_derive::Tetherable;

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub struct Fields<'x, T> {
        pub list: Vec<T>,
        pub maybe: Option<&'x T>,
        pub plain: T,
        pub boxed: Box<T>,
        pub pair: (T, &'x str),
        pub note: Cow<'x, str>,
        pub words: [&'x str; 2],
        pub count: u32,
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub enum Choice<'x, T> {
        Named { value: T, label: &'x str },
        Positional(Vec<T>, Option<&'x T>),
        Unit,
    }

    /// No type parameter, so no field adds a bound.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub struct Plain<'x> {
        pub name: &'x str,
        pub id: u8,
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub struct Callback<'x, F>(pub F, pub &'x str);

    /// A type of another crate that has no impl, held in a type of this
    /// crate that derives one, as the message for a field type without an
    /// impl advises; an item in the manual form can then hold it.
    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Part<'x>(pub std::path::Component<'x>);

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    #[tether(prove_covariance_manually)]
    pub struct Located<'x, T> {
        pub items: Vec<T>,
        pub part: Part<'x>,
    }
}

/// The types that `dollar_crate_items!` names through `$crate`.
pub mod named {
    use tether_derive::Tetherable;

    pub const LEN: usize = 2;

    pub trait Marker {
        type Out;
    }
    impl Marker for u8 {
        type Out = u16;
    }

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Id(pub u32);

    #[derive(Tetherable, Clone, Debug, PartialEq)]
    pub struct Wrap<T>(pub T);
}

/// Items in the three forms of impl, as a macro of another crate writes them
/// for its users: every path to its own types starts with `$crate`, which
/// rustc hands to the derive as one identifier.
#[macro_export]
macro_rules! dollar_crate_items {
    ($free:ident, $covariant:ident, $manual:ident) => {
        #[derive(tether::Tetherable, Clone, Debug, PartialEq)]
        pub struct $free<T: $crate::named::Marker = u8>(pub $crate::named::Id, pub T);

        #[derive(tether::Tetherable, Clone, Debug, PartialEq)]
        pub struct $covariant<'x>(
            pub &'x $crate::named::Id,
            pub [u8; $crate::named::LEN],
            pub <u8 as $crate::named::Marker>::Out,
        );

        #[derive(tether::Tetherable, Clone, Debug, PartialEq)]
        #[tether(prove_covariance_manually)]
        pub struct $manual<'x, T> {
            pub wrapped: Option<$crate::named::Wrap<T>>,
            pub id: &'x $crate::named::Id,
            pub lengths: [&'x u8; $crate::named::LEN],
        }
    };
}

/// Checks shared by the run-time tests.
pub mod checks {
    use std::fmt::Debug;
    use std::ptr;
    use tether::Tetherable;

    /// `transform` hands back the value itself, `transform_owned` the same
    /// contents, and `make` turns that back into a value equal to the original.
    pub fn check_views<T>(value: &T)
    where
        T: for<'a> Tetherable<'a> + Clone + Debug + PartialEq,
        for<'a> <T as Tetherable<'a>>::Output: Debug,
    {
        let view = value.transform();
        assert!(
            ptr::eq(
                view as *const _ as *const u8,
                value as *const T as *const u8
            ),
            "transform must return self"
        );
        assert_eq!(format!("{view:?}"), format!("{value:?}"));
        let owned = value.clone().transform_owned();
        assert_eq!(format!("{owned:?}"), format!("{value:?}"));
        // SAFETY: the value borrows only 'static data.
        let back = unsafe { <T as Tetherable<'_>>::make(owned) };
        assert_eq!(&back, value);
    }

    /// Checks the views of a value, then changes it through `transform_mut`.
    #[macro_export]
    macro_rules! check {
        ($value:expr, |$out:ident| $change:expr, $after:expr) => {{
            let mut value = $value;
            $crate::checks::check_views(&value);
            value.transform_mut(|$out| $change);
            assert_eq!(value, $after);
        }};
    }
}
