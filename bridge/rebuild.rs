//! The core's flat output as the compiler's token stream, without recursion.

use crate::abi;
use crate::flatten::Flattened;
use proc_macro::{Delimiter, Group, Ident, Literal, Punct, Spacing, Span, TokenStream, TokenTree};

/// A group whose contents are still being rebuilt.
struct Open {
    trees: Vec<TokenTree>,
    end: usize,
    delimiter: Delimiter,
    span: Span,
}

pub fn rebuild(tokens: &[abi::Token], text: &[u8], input: &Flattened) -> TokenStream {
    let mut stack = vec![Open {
        trees: Vec::new(),
        end: tokens.len(),
        delimiter: Delimiter::None,
        span: Span::call_site(),
    }];
    for (index, token) in tokens.iter().enumerate() {
        close_finished(&mut stack, index);
        let span = span_of(token.span, input);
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
                let mut punct = Punct::new(token.punct as char, spacing);
                punct.set_span(span);
                TokenTree::Punct(punct)
            }
            abi::LITERAL => TokenTree::Literal(literal(token, text, input, span)),
            abi::GROUP => {
                let end = index + 1 + token.descendants as usize;
                if end > stack.last().map_or(0, |open| open.end) {
                    internal_error("a group reaches past its enclosing group");
                }
                stack.push(Open {
                    trees: Vec::new(),
                    end,
                    delimiter: delimiter(token.delimiter),
                    span,
                });
                continue;
            }
            _ => internal_error("unknown token kind"),
        };
        stack
            .last_mut()
            .expect("the outermost stream stays open")
            .trees
            .push(tree);
    }
    close_finished(&mut stack, tokens.len());
    stack
        .pop()
        .expect("the outermost stream stays open")
        .trees
        .into_iter()
        .collect()
}

/// Closes every group that ends before the token at `index`.
fn close_finished(stack: &mut Vec<Open>, index: usize) {
    while stack.len() > 1 && stack.last().is_some_and(|open| open.end == index) {
        let open = stack.pop().expect("checked above");
        let mut group = Group::new(open.delimiter, open.trees.into_iter().collect());
        group.set_span(open.span);
        stack
            .last_mut()
            .expect("checked above")
            .trees
            .push(TokenTree::Group(group));
    }
}

/// `::core::compile_error!{"message"}` at the call site: how a buffer that
/// the core refused reaches the user, instead of a panic.
pub fn compile_error(message: &str) -> TokenStream {
    let span = Span::call_site();
    let punct = |ch, spacing| {
        let mut punct = Punct::new(ch, spacing);
        punct.set_span(span);
        TokenTree::Punct(punct)
    };
    let mut text = Literal::string(&format!("derive(Tetherable) internal error: {message}"));
    text.set_span(span);
    let mut body = Group::new(Delimiter::Brace, TokenTree::Literal(text).into());
    body.set_span(span);
    [
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("core", span)),
        punct(':', Spacing::Joint),
        punct(':', Spacing::Alone),
        TokenTree::Ident(Ident::new("compile_error", span)),
        punct('!', Spacing::Alone),
        TokenTree::Group(body),
    ]
    .into_iter()
    .collect()
}

fn span_of(bits: u32, input: &Flattened) -> Span {
    if bits == 0 {
        Span::call_site()
    } else if bits & abi::SPAN_LOCATED_AT != 0 {
        Span::call_site().located_at(input.span(bits & !abi::SPAN_LOCATED_AT))
    } else {
        input.span(bits)
    }
}

fn literal(token: &abi::Token, text: &[u8], input: &Flattened, span: Span) -> Literal {
    if token.source != abi::NO_SOURCE {
        return input.literal(token.source);
    }
    let text = text_of(token, text);
    let mut literal = if token.flags & abi::FLAG_NEW_STRING != 0 {
        Literal::string(text)
    } else {
        text.parse()
            .unwrap_or_else(|_| internal_error(&format!("`{text}` is not a literal")))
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

fn text_of<'t>(token: &abi::Token, text: &'t [u8]) -> &'t str {
    let start = token.text_offset as usize;
    let bytes = text
        .get(start..start + token.text_len as usize)
        .unwrap_or_else(|| internal_error("text out of range"));
    std::str::from_utf8(bytes).unwrap_or_else(|_| internal_error("text is not UTF-8"))
}

fn internal_error(what: &str) -> ! {
    panic!("derive(Tetherable) internal error: the core's output is malformed: {what}")
}
