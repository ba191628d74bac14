//! The core's flat output as the compiler's token stream, without recursion.
//!
//! Plain loops and matches, for the same reason as in `flatten`: every
//! generic call costs compile time in each clean build of the plug-in.

use crate::abi;
use crate::flatten::Flattened;
use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};
use std::str::FromStr;

/// A group whose contents are still being rebuilt.
struct Open {
    trees: Vec<TokenTree>,
    end: usize,
    delimiter: Delimiter,
    span: Span,
}

/// What every token's span is read against: the input's spans and the call
/// site, fetched once.
struct Spans<'i> {
    input: &'i Flattened,
    call_site: Span,
}

pub(crate) fn rebuild(tokens: &[abi::Token], text: &[u8], input: &Flattened) -> TokenStream {
    // Checked once here; each token's range is then checked for its bounds
    // and character boundaries only.
    let text = match std::str::from_utf8(text) {
        Ok(text) => text,
        Err(_) => internal_error("text is not UTF-8"),
    };
    let spans = Spans {
        input,
        call_site: Span::call_site(),
    };
    // The group being filled; the outermost one stands for the whole stream.
    let mut open = Open {
        trees: Vec::with_capacity(children(tokens, 0, tokens.len())),
        end: tokens.len(),
        delimiter: Delimiter::None,
        span: spans.call_site,
    };
    let mut enclosing: Vec<Open> = Vec::new();
    let mut index = 0;
    while index < tokens.len() {
        close_finished(&mut open, &mut enclosing, index);
        let token = &tokens[index];
        let span = spans.of(token.span);
        index += 1;
        let tree = match token.kind {
            abi::IDENT => {
                let name = text_of(token, text);
                if token.flags & abi::FLAG_RAW != 0 {
                    TokenTree::Ident(Ident::new_raw(name, span))
                } else {
                    TokenTree::Ident(Ident::new(name, span))
                }
            }
            abi::PUNCT => {
                let spacing = if token.flags & abi::FLAG_JOINT != 0 {
                    Spacing::Joint
                } else {
                    Spacing::Alone
                };
                punct(token.punct as char, spacing, span)
            }
            abi::LITERAL => TokenTree::Literal(literal(token, text, input, span)),
            abi::GROUP => {
                let end = index + token.descendants as usize;
                if end > open.end {
                    internal_error("a group reaches past its enclosing group");
                }
                let inner = Open {
                    trees: Vec::with_capacity(children(tokens, index, end)),
                    end,
                    delimiter: delimiter(token.delimiter),
                    span,
                };
                enclosing.push(std::mem::replace(&mut open, inner));
                continue;
            }
            _ => internal_error("unknown token kind"),
        };
        open.trees.push(tree);
    }
    close_finished(&mut open, &mut enclosing, tokens.len());
    stream_of(open.trees)
}

/// How many trees lie directly in `tokens[start..end]`, so that each list
/// of trees is allocated once.
fn children(tokens: &[abi::Token], start: usize, end: usize) -> usize {
    let (mut count, mut at) = (0, start);
    while at < end {
        count += 1;
        at += 1 + tokens[at].descendants as usize;
    }
    count
}

/// Closes every group that ends before the token at `index`.
fn close_finished(open: &mut Open, enclosing: &mut Vec<Open>, index: usize) {
    while open.end == index {
        let parent = match enclosing.pop() {
            Some(parent) => parent,
            None => return,
        };
        let done = std::mem::replace(open, parent);
        let mut group = Group::new(done.delimiter, stream_of(done.trees));
        group.set_span(done.span);
        open.trees.push(TokenTree::Group(group));
    }
}

/// The one conversion of a list of trees into a stream, shared by every caller.
fn stream_of(trees: Vec<TokenTree>) -> TokenStream {
    trees.into_iter().collect()
}

fn punct(ch: char, spacing: Spacing, span: Span) -> TokenTree {
    let mut punct = Punct::new(ch, spacing);
    punct.set_span(span);
    TokenTree::Punct(punct)
}

/// `::core::compile_error!{"message"}` at the call site: how a buffer that
/// the core refused reaches the user, instead of a panic.
// Pushed one by one: `vec![]` would instantiate the boxed-slice conversion
// for this one list, which costs more to compile than the pushes.
#[allow(clippy::vec_init_then_push)]
pub(crate) fn compile_error(message: &str) -> TokenStream {
    let span = Span::call_site();
    let mut full = String::new();
    full.push_str("derive(Tetherable) internal error: ");
    full.push_str(message);
    let mut text = Literal::string(&full);
    text.set_span(span);
    let mut body = Group::new(
        Delimiter::Brace,
        TokenStream::from(TokenTree::Literal(text)),
    );
    body.set_span(span);
    let mut trees = Vec::new();
    trees.push(punct(':', Spacing::Joint, span));
    trees.push(punct(':', Spacing::Alone, span));
    trees.push(TokenTree::Ident(Ident::new("core", span)));
    trees.push(punct(':', Spacing::Joint, span));
    trees.push(punct(':', Spacing::Alone, span));
    trees.push(TokenTree::Ident(Ident::new("compile_error", span)));
    trees.push(punct('!', Spacing::Alone, span));
    trees.push(TokenTree::Group(body));
    stream_of(trees)
}

impl Spans<'_> {
    fn of(&self, bits: u32) -> Span {
        if bits == 0 {
            self.call_site
        } else if bits & abi::SPAN_LOCATED_AT != 0 {
            self.call_site
                .located_at(self.input.span(bits & !abi::SPAN_LOCATED_AT))
        } else {
            self.input.span(bits)
        }
    }
}

fn literal(token: &abi::Token, text: &str, input: &Flattened, span: Span) -> Literal {
    if token.source != abi::NO_SOURCE {
        return input.literal(token.source);
    }
    let text = text_of(token, text);
    let mut literal = if token.flags & abi::FLAG_NEW_STRING != 0 {
        Literal::string(text)
    } else {
        match Literal::from_str(text) {
            Ok(literal) => literal,
            Err(_) => panic!("derive(Tetherable) internal error: the core's output is malformed: `{text}` is not a literal"),
        }
    };
    literal.set_span(span);
    literal
}

fn delimiter(code: u8) -> Delimiter {
    match code {
        abi::PAREN => Delimiter::Parenthesis,
        abi::BRACKET => Delimiter::Bracket,
        abi::BRACE => Delimiter::Brace,
        abi::NONE => Delimiter::None,
        _ => internal_error("unknown delimiter"),
    }
}

fn text_of<'t>(token: &abi::Token, text: &'t str) -> &'t str {
    let start = token.text_offset as usize;
    let end = start + token.text_len as usize;
    match text.get(start..end) {
        Some(name) => name,
        None => internal_error("text out of range or splitting a character"),
    }
}

fn internal_error(what: &str) -> ! {
    panic!("derive(Tetherable) internal error: the core's output is malformed: {what}")
}
