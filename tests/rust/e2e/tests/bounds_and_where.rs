//! Items whose const parameters, bounds and where clauses the impl repeats,
//! in the three forms: each compiles, and each value is re-typed to the
//! lifetime of a local borrow.

#![allow(dead_code)]

use std::fmt::Debug;

use tether::{Tetherable, Tethered};

/// A value at `'static` handed out at the lifetime of `text`, a local
/// borrow: `r` of the result may then hold `text`.
fn shorten<'s, Y: Tetherable<'s>>(value: Y, _text: &'s str) -> Y::Output {
    value.transform_owned()
}

// Const parameters.
#[derive(Tetherable, Debug, PartialEq)]
pub struct FreeConst<T, const N: usize> {
    pub t: [T; N],
}

#[derive(Tetherable, Debug, PartialEq)]
pub struct CovariantConst<'x, const N: usize, T> {
    pub r: &'x [u8; N],
    pub t: T,
}

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub struct ManualConst<'x, T, const N: usize> {
    pub r: &'x str,
    pub t: [T; N],
}

// Bounds naming the item's lifetime.
#[derive(Tetherable, Debug, PartialEq)]
pub struct CovariantBounds<'x, T: 'x + Clone + From<&'x str>> {
    pub r: &'x str,
    pub t: T,
}

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub struct ManualBounds<'x, T: 'x + Clone + From<&'x str>> {
    pub r: &'x str,
    pub t: T,
}

// Where clauses with and without the lifetime.
#[derive(Tetherable, Debug, PartialEq)]
pub struct FreeWhere<T>
where
    T: Clone + Debug,
{
    pub t: T,
}

#[derive(Tetherable, Debug, PartialEq)]
pub struct CovariantWhere<'x, T>
where
    T: Clone + PartialEq<&'x str>,
    &'x T: Debug,
    Option<&'x T>: Clone,
    'x: 'x,
{
    pub r: &'x T,
}

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub enum ManualWhere<'x, T>
where
    T: Clone + PartialEq<&'x str>,
    Self: Send,
{
    Text(&'x str),
    Values(Vec<T>),
}

// Unsized tails.
#[derive(Tetherable)]
pub struct CovariantTail<'x, T: ?Sized> {
    pub r: &'x str,
    pub data: T,
}

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct ManualTail<'x, T>(pub &'x str, pub T)
where
    T: ?Sized;

// `for<'a>` binders in bounds, where clauses and field types.
#[derive(Tetherable, Clone, Copy)]
pub struct Callback<F>(pub F);

#[derive(Tetherable)]
pub struct FreeBinder<F: for<'a> Fn(&'a str) -> usize> {
    pub f: F,
}

#[derive(Tetherable)]
pub struct CovariantBinder<'x, F, G: for<'b> Fn(&'b str, &'x str) -> bool>
where
    F: for<'a> Fn(&'a str) -> &'a str,
{
    pub r: &'x str,
    pub f: F,
    pub g: G,
}

#[derive(Tetherable)]
#[tether(prove_covariance_manually)]
pub struct ManualBinder<'x, F>
where
    F: for<'a> Fn(&'a str) -> &'a str,
{
    pub r: &'x str,
    pub f: Callback<F>,
    pub pointer: Callback<for<'a> fn(&'a str) -> usize>,
}

// The item's lifetime named like the impl's own.
#[derive(Tetherable)]
pub struct CovariantNamedA<'a, T: 'a + From<&'a str>>
where
    &'a T: Debug,
    T: for<'a0> PartialEq<&'a0 str>,
{
    pub r: &'a str,
    pub t: T,
}

#[derive(Tetherable, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub struct ManualNamedA<'a, T: 'a + Clone>
where
    for<'b> &'b T: Debug,
    T: PartialEq<&'a str>,
{
    pub r: &'a str,
    pub t: T,
}

// Written by a macro: the lifetime, the parameter and the tail type come
// from fragments.
macro_rules! bounded_item {
    ($name:ident, $lt:lifetime, $t:ident, $tail:ty $(, $manual:meta)?) => {
        #[derive(Tetherable)]
        $(#[tether($manual)])?
        pub struct $name<$lt, $t: ?Sized + $lt + Debug, const N: usize>
        where
            $t: PartialEq<&$lt str>,
        {
            pub r: &$lt [u8; N],
            pub tail: $tail,
        }
    };
}
bounded_item!(MacroCovariant, 'x, T, T);
bounded_item!(MacroManual, 'x, T, T, prove_covariance_manually);

#[test]
fn const_parameters_are_declared_and_passed() {
    let free = FreeConst { t: [1u8, 2] };
    assert_eq!(free.transform_owned(), FreeConst { t: [1, 2] });

    let text = String::from("local");
    let covariant = shorten(
        CovariantConst {
            r: &[1u8, 2, 3],
            t: 4u8,
        },
        &text,
    );
    let _: &[u8; 3] = covariant.r;
    let mut manual = shorten(
        ManualConst {
            r: "static",
            t: [5u8; 2],
        },
        &text,
    );
    manual.r = &text;
    assert_eq!(
        manual,
        ManualConst {
            r: "local",
            t: [5, 5]
        }
    );
}

#[test]
fn bounds_naming_the_lifetime_hold_at_every_lifetime() {
    let text = String::from("local");
    let mut covariant = shorten(
        CovariantBounds {
            r: "static",
            t: String::from("t"),
        },
        &text,
    );
    covariant.r = &text;
    assert_eq!(covariant.t, "t");

    let tethered =
        Tethered::<ManualBounds<'static, String>, String>::new(text.clone(), |s| ManualBounds {
            r: s,
            t: String::from(s),
        });
    assert_eq!(tethered.get().r, "local");
    assert_eq!(tethered.get().t, "local");
}

#[test]
fn where_clauses_are_required_by_the_impl() {
    assert_eq!(FreeWhere { t: 3u8 }.transform_owned(), FreeWhere { t: 3 });

    static VALUE: String = String::new();
    let text = String::from("local");
    let covariant = shorten(CovariantWhere { r: &VALUE }, &text);
    assert_eq!(covariant.r, "");

    let mut manual = shorten(ManualWhere::<String>::Text("static"), &text);
    manual = match manual {
        ManualWhere::Text(_) => ManualWhere::Text(&text),
        values => values,
    };
    assert_eq!(manual, ManualWhere::Text("local"));
    let values = ManualWhere::Values(vec![String::from("v")]);
    assert_eq!(
        shorten(values, &text),
        ManualWhere::Values(vec![String::from("v")])
    );
}

#[test]
fn unsized_tails_stay_unsized_in_the_item() {
    let text = String::from("local");
    let mut covariant = shorten(
        CovariantTail {
            r: "static",
            data: 7u8,
        },
        &text,
    );
    covariant.r = &text;
    assert_eq!((covariant.r, covariant.data), ("local", 7));
    let mut manual = shorten(ManualTail("static", 8u8), &text);
    manual.0 = &text;
    assert_eq!((manual.0, manual.1), ("local", 8));

    let boxed: Box<CovariantTail<'_, [u8]>> = Box::new(CovariantTail {
        r: &text,
        data: [1, 2],
    });
    assert_eq!(boxed.data.len(), 2);
    let boxed: Box<ManualTail<'_, dyn Debug>> = Box::new(ManualTail(&text, 9u8));
    assert_eq!(format!("{:?}", &boxed.1), "9");
}

fn identity(s: &str) -> &str {
    s
}

fn equal(a: &str, b: &str) -> bool {
    a == b
}

fn length(s: &str) -> usize {
    s.len()
}

#[test]
fn binders_named_a_are_renamed() {
    let free = FreeBinder {
        f: |s: &str| s.len(),
    }
    .transform_owned();
    assert_eq!((free.f)("four"), 4);

    let text = String::from("local");
    let mut covariant = shorten(
        CovariantBinder {
            r: "static",
            f: identity,
            g: equal,
        },
        &text,
    );
    covariant.r = &text;
    assert!((covariant.g)((covariant.f)("local"), covariant.r));

    let manual = ManualBinder {
        r: "static",
        f: Callback(identity),
        pointer: Callback(length as fn(&str) -> usize),
    };
    let mut manual = shorten(manual, &text);
    manual.r = &text;
    assert_eq!((manual.pointer.0)((manual.f.0)(manual.r)), 5);
}

#[test]
fn an_item_lifetime_named_a_is_bound_under_another_name() {
    let text = String::from("local");
    let mut covariant = shorten(
        CovariantNamedA {
            r: "static",
            t: String::from("t"),
        },
        &text,
    );
    covariant.r = &text;
    assert_eq!((covariant.r, covariant.t.as_str()), ("local", "t"));

    let tethered =
        Tethered::<ManualNamedA<'static, String>, String>::new(text.clone(), |s| ManualNamedA {
            r: s,
            t: String::from("t"),
        });
    assert_eq!(tethered.get().r, "local");
}

#[test]
fn items_written_by_a_macro() {
    let text = String::from("local");
    let covariant = shorten(
        MacroCovariant {
            r: &[1u8],
            tail: String::from("tail"),
        },
        &text,
    );
    assert_eq!(covariant.tail, "tail");
    let manual = shorten(
        MacroManual {
            r: &[2u8, 3],
            tail: String::from("tail"),
        },
        &text,
    );
    assert_eq!((manual.r.len(), manual.tail.as_str()), (2, "tail"));
}
