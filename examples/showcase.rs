//! One item of each form of the derive. Expand them all with
//! `tether-expand --all examples/showcase.rs`; `cargo run --example showcase`
//! compiles the impls and uses them.

use std::borrow::Cow;

use tether_derive::Tetherable;

// The runtime trait, from the test fixture crate that end-to-end tests use.
#[allow(dead_code, unused_attributes)]
#[path = "../tests/rust/tether/src/lib.rs"]
mod tether;

use crate::tether::Tetherable as _;

/// No lifetime parameter: `Output` is `Self`.
#[derive(Debug, Clone, Tetherable)]
pub struct Settings<K: Ord + Clone, V = String> {
    pub entries: Vec<(K, V)>,
    pub strict: bool,
}

/// One lifetime parameter: the compiler checks that `'src` is covariant.
#[derive(Tetherable, Debug)]
pub enum Token<'src> {
    Word(&'src str),
    Number(u64),
    Quoted { text: Cow<'src, str>, raw: bool },
    End,
}

pub mod index {
    use super::*;

    /// A container generic over `T` hides the covariance of `'doc` from the
    /// compiler, so every field is converted through its own impl.
    #[derive(Tetherable, Debug)]
    #[tether(prove_covariance_manually)]
    pub struct Index<'doc, T: 'static> {
        pub title: &'doc str,
        pub words: Vec<(&'doc str, T)>,
        pub count: usize,
    }
}

/// Not derived: left alone by the expander.
pub fn tokens(text: &str) -> Vec<Token<'_>> {
    text.split_whitespace().map(Token::Word).collect()
}

fn main() {
    let settings = Settings::<u8> { entries: vec![(1, "one".to_string())], strict: true };
    println!("{:?}", settings.transform());

    let stored: Token<'static> = Token::Quoted { text: Cow::Borrowed("static text"), raw: false };
    let shortened: Token<'_> = stored.transform_owned();
    println!("{shortened:?} {:?}", tokens("a b"));

    let index = index::Index::<u32> { title: "title", words: vec![("word", 3)], count: 1 };
    println!("{:?}", index.transform());
}
