//! The compiler's token stream as the core's flat buffer: token trees in
//! preorder, every span kept on the side and named by its index plus one.
//!
//! Written with plain loops and matches rather than iterator adaptors and
//! closures: each generic call is compiled anew into the plug-in, and this
//! crate is built from scratch with every clean build of a user's crate.

use crate::abi;
use proc_macro::{token_stream, Delimiter, Literal, Spacing, Span, TokenStream, TokenTree};
use std::fmt::{Display, Write};

pub(crate) struct Flattened {
    pub(crate) tokens: Vec<abi::Token>,
    pub(crate) text: String,
    pub(crate) spans: Vec<Span>,
    /// The input literals with the index of their token, in token order.
    pub(crate) literals: Vec<(u32, Literal)>,
}

impl Flattened {
    pub(crate) fn span(&self, handle: u32) -> Span {
        let at = (handle as usize).wrapping_sub(1);
        if at >= self.spans.len() {
            panic!("derive(Tetherable) internal error: the core named span {handle}, which does not exist");
        }
        self.spans[at]
    }

    pub(crate) fn literal(&self, index: u32) -> Literal {
        let mut low = 0;
        let mut high = self.literals.len();
        while low < high {
            let middle = low + (high - low) / 2;
            let (at, literal) = &self.literals[middle];
            if *at == index {
                return literal.clone();
            }
            if *at < index {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        panic!(
            "derive(Tetherable) internal error: the core copied token {index}, which is no literal"
        )
    }

    fn add_span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        let handle = self.spans.len();
        if handle >= abi::SPAN_LOCATED_AT as usize {
            panic!("derive(Tetherable): the item has too many tokens");
        }
        handle as u32
    }

    /// Appends the text of `tree` and names it in `token`. Written in place,
    /// through the one formatting call that every token type shares.
    fn add_text(&mut self, token: &mut abi::Token, tree: &dyn Display) {
        let offset = self.text.len();
        if write!(self.text, "{tree}").is_err() || self.text.len() > u32::MAX as usize {
            panic!("derive(Tetherable): the item's text is too large");
        }
        token.text_offset = offset as u32;
        token.text_len = (self.text.len() - offset) as u32;
    }

    fn push(&mut self, tree: TokenTree) -> Option<TokenStream> {
        let mut token = abi::Token {
            kind: abi::IDENT,
            flags: 0,
            delimiter: 0,
            punct: 0,
            text_offset: 0,
            text_len: 0,
            span: 0,
            open_span: 0,
            close_span: 0,
            descendants: 0,
            source: abi::NO_SOURCE,
        };
        let mut inner = None;
        match tree {
            TokenTree::Ident(ident) => {
                self.add_text(&mut token, &ident);
                // A raw identifier is passed as its name and a flag; its
                // `r#` stays unused in the text.
                let bytes = self.text.as_bytes();
                let at = token.text_offset as usize;
                if token.text_len >= 2 && bytes[at] == b'r' && bytes[at + 1] == b'#' {
                    token.flags = abi::FLAG_RAW;
                    token.text_offset += 2;
                    token.text_len -= 2;
                }
                token.span = self.add_span(ident.span());
            }
            TokenTree::Punct(punct) => {
                token.kind = abi::PUNCT;
                token.punct = punct.as_char() as u8;
                if punct.spacing() == Spacing::Joint {
                    token.flags = abi::FLAG_JOINT;
                }
                token.span = self.add_span(punct.span());
            }
            TokenTree::Literal(literal) => {
                token.kind = abi::LITERAL;
                self.add_text(&mut token, &literal);
                token.span = self.add_span(literal.span());
                self.literals.push((self.tokens.len() as u32, literal));
            }
            TokenTree::Group(group) => {
                token.kind = abi::GROUP;
                token.delimiter = match group.delimiter() {
                    Delimiter::Parenthesis => abi::PAREN,
                    Delimiter::Bracket => abi::BRACKET,
                    Delimiter::Brace => abi::BRACE,
                    Delimiter::None => abi::NONE,
                };
                token.span = self.add_span(group.span());
                token.open_span = self.add_span(group.span_open());
                token.close_span = self.add_span(group.span_close());
                inner = Some(group.stream());
            }
        }
        self.tokens.push(token);
        inner
    }
}

/// Flattens `input` without recursion, so items nest to any depth.
pub(crate) fn flatten(input: TokenStream) -> Flattened {
    let mut flat = Flattened {
        tokens: Vec::new(),
        text: String::new(),
        spans: Vec::new(),
        literals: Vec::new(),
    };
    let mut trees: token_stream::IntoIter = input.into_iter();
    // The streams around the one being walked, each with the index of the
    // group that was entered from it.
    let mut outer: Vec<(token_stream::IntoIter, usize)> = Vec::new();
    loop {
        match trees.next() {
            Some(tree) => {
                if let Some(inner) = flat.push(tree) {
                    let header = flat.tokens.len() - 1;
                    outer.push((std::mem::replace(&mut trees, inner.into_iter()), header));
                }
            }
            None => match outer.pop() {
                Some((parent, header)) => {
                    flat.tokens[header].descendants = (flat.tokens.len() - header - 1) as u32;
                    trees = parent;
                }
                None => break,
            },
        }
    }
    if flat.tokens.len() >= abi::NO_SOURCE as usize {
        panic!("derive(Tetherable): the item has too many tokens");
    }
    flat
}
