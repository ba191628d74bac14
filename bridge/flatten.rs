//! The compiler's token stream as the core's flat buffer: token trees in
//! preorder, every span kept on the side and named by its index plus one.

use crate::abi;
use proc_macro::{token_stream, Delimiter, Literal, Spacing, Span, TokenStream, TokenTree};

#[derive(Default)]
pub struct Flattened {
    pub tokens: Vec<abi::Token>,
    pub text: String,
    pub spans: Vec<Span>,
    /// The input literals with the index of their token, in token order.
    pub literals: Vec<(u32, Literal)>,
}

impl Flattened {
    pub fn span(&self, handle: u32) -> Span {
        match self.spans.get((handle as usize).wrapping_sub(1)) {
            Some(span) => *span,
            None => panic!("derive(Tetherable) internal error: the core named span {handle}, which does not exist"),
        }
    }

    pub fn literal(&self, index: u32) -> Literal {
        match self.literals.binary_search_by_key(&index, |(i, _)| *i) {
            Ok(at) => self.literals[at].1.clone(),
            Err(_) => panic!("derive(Tetherable) internal error: the core copied token {index}, which is no literal"),
        }
    }

    fn add_span(&mut self, span: Span) -> u32 {
        self.spans.push(span);
        let handle = self.spans.len();
        if handle >= abi::SPAN_LOCATED_AT as usize {
            panic!("derive(Tetherable): the item has too many tokens");
        }
        handle as u32
    }

    fn add_text(&mut self, text: &str) -> (u32, u32) {
        let offset = self.text.len();
        self.text.push_str(text);
        match (u32::try_from(offset), u32::try_from(text.len())) {
            (Ok(offset), Ok(len)) if self.text.len() <= u32::MAX as usize => (offset, len),
            _ => panic!("derive(Tetherable): the item's text is too large"),
        }
    }

    fn push(&mut self, tree: TokenTree) -> Option<TokenStream> {
        let mut token = abi::Token {
            source: abi::NO_SOURCE,
            ..abi::Token::default()
        };
        let mut inner = None;
        match tree {
            TokenTree::Ident(ident) => {
                let text = ident.to_string();
                let (name, raw) = match text.strip_prefix("r#") {
                    Some(name) => (name, true),
                    None => (text.as_str(), false),
                };
                token.kind = abi::IDENT;
                token.flags = if raw { abi::FLAG_RAW } else { 0 };
                (token.text_offset, token.text_len) = self.add_text(name);
                token.span = self.add_span(ident.span());
            }
            TokenTree::Punct(punct) => {
                token.kind = abi::PUNCT;
                token.punct = punct.as_char() as u8;
                token.flags = if punct.spacing() == Spacing::Joint {
                    abi::FLAG_JOINT
                } else {
                    0
                };
                token.span = self.add_span(punct.span());
            }
            TokenTree::Literal(literal) => {
                token.kind = abi::LITERAL;
                (token.text_offset, token.text_len) = self.add_text(&literal.to_string());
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
pub fn flatten(input: TokenStream) -> Flattened {
    let mut flat = Flattened::default();
    // The streams being walked, each with the index of the group it is inside.
    let mut stack: Vec<(token_stream::IntoIter, Option<usize>)> = vec![(input.into_iter(), None)];
    while let Some((trees, _)) = stack.last_mut() {
        match trees.next() {
            Some(tree) => {
                if let Some(inner) = flat.push(tree) {
                    stack.push((inner.into_iter(), Some(flat.tokens.len() - 1)));
                }
            }
            None => {
                if let Some((_, Some(header))) = stack.pop() {
                    flat.tokens[header].descendants = (flat.tokens.len() - header - 1) as u32;
                }
            }
        }
    }
    if flat.tokens.len() >= abi::NO_SOURCE as usize {
        panic!("derive(Tetherable): the item has too many tokens");
    }
    flat
}
