//! Enums with a variant named `Output`, in each form of impl: `Self::Output`
//! would name the variant as well as the associated type, so the impl names
//! the type through the trait, and every method still only re-types.

use std::fmt::Debug;

use tether::Tetherable;
use tether_e2e::check;

#[derive(Tetherable, Clone, Debug, PartialEq)]
pub enum Direction {
    Input,
    Output,
}

#[derive(Tetherable, Clone, Debug, PartialEq)]
pub enum Port<'x> {
    Input(&'x str),
    Output { name: &'x str },
}

#[derive(Tetherable, Clone, Debug, PartialEq)]
#[tether(prove_covariance_manually)]
pub enum Wire<'x, T> {
    Input(Vec<T>, &'x str),
    r#Output(Option<&'x T>),
    Idle,
}

#[test]
fn lifetime_free_enum_with_an_output_variant() {
    check!(
        Direction::Input,
        |out| *out = Direction::Output,
        Direction::Output
    );
    check!(
        Direction::Output,
        |out| *out = Direction::Input,
        Direction::Input
    );
}

#[test]
fn covariant_enum_with_an_output_variant() {
    check!(
        Port::Input("in"),
        |out| *out = Port::Output { name: "out" },
        Port::Output { name: "out" }
    );
    check!(
        Port::Output { name: "out" },
        |out| *out = Port::Input("in"),
        Port::Input("in")
    );
    // The output takes the caller's lifetime.
    let local = String::from("local");
    let mut owned = Port::Output { name: "out" }.transform_owned();
    if let Port::Output { name } = &mut owned {
        *name = &local;
    }
    assert_eq!(owned, Port::Output { name: "local" });
}

#[test]
fn manual_enum_with_a_raw_output_variant() {
    static SEVEN: u8 = 7;
    check!(
        Wire::Input(vec![1u8], "in"),
        |out| *out = Wire::r#Output(Some(&SEVEN)),
        Wire::r#Output(Some(&7))
    );
    check!(
        Wire::r#Output(Some(&SEVEN)),
        |out| *out = Wire::Idle,
        Wire::Idle
    );
    let local = 3u8;
    let mut owned = Wire::r#Output(Some(&SEVEN)).transform_owned();
    if let Wire::Output(value) = &mut owned {
        *value = Some(&local);
    }
    assert_eq!(owned, Wire::Output(Some(&3)));
}
