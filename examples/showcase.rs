//! One item of each form of the derive, for
//! `tether-expand --all examples/showcase.rs`.

use std::borrow::Cow;

use tether_derive::Tetherable;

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
