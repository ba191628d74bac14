//! The derived impls at run time: every method only re-types its argument,
//! and `Output` is the item at the caller's lifetime.

use std::borrow::Cow;
use std::path::Component;
use std::ptr;

use tether::Tetherable;
use tether_e2e::check;
use tether_e2e::{covariant, lifetime_free, manual};

fn output_is_self<T: for<'a> Tetherable<'a, Output = T>>() {}

#[test]
fn lifetime_free_items() {
    use lifetime_free::nested::Deep;
    use lifetime_free::*;

    check!(Unit, |_out| (), Unit);
    check!(
        Tuple(1, "one".into()),
        |out| out.0 += 1,
        Tuple(2, "one".into())
    );
    check!(
        Named {
            id: 1,
            bytes: vec![1]
        },
        |out| out.bytes.push(2),
        Named {
            id: 1,
            bytes: vec![1, 2]
        }
    );
    check!(
        Shape::Rect { w: 1, h: 2 },
        |out| *out = Shape::Empty,
        Shape::Empty
    );
    check!(
        Shape::Circle(1.5),
        |out| *out = Shape::Rect { w: 3, h: 4 },
        Shape::Rect { w: 3, h: 4 }
    );
    check!(
        Generic { t: 1u8, u: () },
        |out| out.t = 9,
        Generic { t: 9, u: () }
    );
    check!(
        Generic {
            t: String::from("t"),
            u: 5i64
        },
        |out| out.u = 6,
        Generic {
            t: String::from("t"),
            u: 6
        }
    );
    check!(Callback(7u8), |out| out.0 = 8, Callback(8));
    check!(r#Raw('r'), |out| out.0 = 's', r#Raw('s'));
    check!(
        Deep::Pair(Box::new(Deep::Leaf(1u16)), Box::new(Deep::Leaf(2))),
        |out| *out = Deep::Leaf(0),
        Deep::Leaf(0)
    );

    output_is_self::<Unit>();
    output_is_self::<Shape>();
    output_is_self::<Generic>();
    output_is_self::<Generic<String, Vec<u8>>>();
    output_is_self::<Callback<fn()>>();
    output_is_self::<Bits>();
    output_is_self::<Deep<String>>();
}

#[test]
fn covariant_items() {
    use covariant::nested::Tree;
    use covariant::*;

    check!(
        Borrowed("static"),
        |out| out.0 = "changed",
        Borrowed("changed")
    );
    let parsed = Parsed {
        name: "n",
        parts: vec!["a", "b"],
        note: Cow::Borrowed("note"),
        lengths: [1, 2],
    };
    check!(
        parsed.clone(),
        |out| out.parts.push("c"),
        Parsed {
            parts: vec!["a", "b", "c"],
            ..parsed
        }
    );
    check!(Token::Word("w"), |out| *out = Token::End, Token::End);
    check!(
        Token::Number {
            value: 1,
            text: "1"
        },
        |out| *out = Token::Word("two"),
        Token::Word("two")
    );
    check!(
        Generic {
            items: &[1, 2],
            extra: Some(3u8)
        },
        |out| out.extra = None,
        Generic {
            items: &[1, 2],
            extra: None
        }
    );
    check!(
        Callback { f: 1u8, name: "f" },
        |out| out.f = 2,
        Callback { f: 2, name: "f" }
    );
    check!(
        Tree::Node(vec![Tree::Leaf("a")]),
        |out| *out = Tree::Leaf("b"),
        Tree::Leaf("b")
    );
}

/// `Output` is the item at the caller's lifetime: values that borrow a local fit in it.
#[test]
fn covariant_output_takes_the_callers_lifetime() {
    use covariant::*;

    let local = String::from("local");
    let mut borrowed = Borrowed("static").transform_owned();
    borrowed.0 = &local;
    assert_eq!(borrowed, Borrowed("local"));

    let mut token = Token::Word("static").transform_owned();
    assert_eq!(token, Token::Word("static"));
    token = Token::Number {
        value: 2,
        text: &local,
    };
    assert_eq!(
        token,
        Token::Number {
            value: 2,
            text: "local"
        }
    );

    let items = vec![1, 2, 3];
    let mut generic = Generic {
        items: &[0],
        extra: Some(1u8),
    }
    .transform_owned();
    generic.items = &items;
    assert_eq!(generic.items.len(), 3);
}

#[test]
fn manual_items() {
    use manual::*;

    let fields = Fields {
        list: vec![1u32],
        maybe: Some(&5),
        plain: 2,
        boxed: Box::new(3),
        pair: (4, "four"),
        note: Cow::Borrowed("note"),
        words: ["a", "b"],
        count: 6,
    };
    check!(
        fields.clone(),
        |out| {
            out.list.push(7);
            out.note = Cow::Owned("owned".into());
        },
        Fields {
            list: vec![1, 7],
            note: Cow::Owned("owned".into()),
            ..fields.clone()
        }
    );
    check!(
        Choice::Named {
            value: String::from("v"),
            label: "l"
        },
        |out| *out = Choice::Unit,
        Choice::Unit
    );
    check!(
        Choice::Positional(vec![1u8], Some(&2)),
        |out| *out = Choice::Named {
            value: 3,
            label: "three"
        },
        Choice::Named {
            value: 3,
            label: "three"
        }
    );
    check!(
        Choice::<u8>::Unit,
        |out| *out = Choice::Positional(vec![], None),
        Choice::Positional(vec![], None)
    );
    check!(
        Plain { name: "p", id: 1 },
        |out| out.id = 2,
        Plain { name: "p", id: 2 }
    );
    check!(Callback(1u8, "c"), |out| out.0 = 2, Callback(2, "c"));
    let part = || Part(Component::Normal("dir".as_ref()));
    check!(
        Located {
            items: vec![1u8],
            part: part()
        },
        |out| out.items.push(2),
        Located {
            items: vec![1, 2],
            part: part()
        }
    );

    let local = String::from("local");
    let number = 9u32;
    let mut owned = fields.clone().transform_owned();
    owned.maybe = Some(&number);
    owned.pair.1 = &local;
    owned.words[0] = &local;
    assert_eq!(
        (owned.maybe, owned.pair, owned.words),
        (Some(&9), (4, "local"), ["local", "b"])
    );
}

#[test]
fn unions() {
    use covariant::RefOrInt;
    use lifetime_free::Bits;

    let mut bits = Bits { int: 1 };
    assert!(ptr::eq(bits.transform(), &bits));
    // SAFETY: every union here was written through the field it is read through.
    unsafe {
        assert_eq!(bits.transform().int, 1);
        assert_eq!(Bits::make(bits.transform_owned()).int, 1);
        bits.transform_mut(|out| out.int = 2);
        assert_eq!(bits.int, 2);
    }

    static FIVE: u8 = 5;
    let mut either = RefOrInt { reference: &FIVE };
    assert!(ptr::eq(
        either.transform() as *const _ as *const u8,
        &either as *const _ as *const u8
    ));
    // SAFETY: each field is read after a write through it, and `make` gets a
    // value that borrows only a static.
    unsafe {
        assert_eq!(*either.transform().reference, 5);
        assert_eq!(*RefOrInt::make(either.transform_owned()).reference, 5);
        either.transform_mut(|out| out.int = 7);
        assert_eq!(either.int, 7);
    }
    let local = 6u8;
    let mut owned = either.transform_owned();
    owned.reference = &local;
    // SAFETY: `reference` was written last.
    assert_eq!(unsafe { *owned.reference }, 6);
}
