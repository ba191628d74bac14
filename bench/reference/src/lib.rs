//! A reference derive for build-time comparisons: reads a struct, enum or
//! union (attributes, visibility, name, generics with their bounds, where
//! clause, fields or variants) and writes an impl of a trait with a
//! lifetime, re-emitting the generics and the field types it read.

extern crate proc_macro;

use proc_macro::{Delimiter, Group, Ident, Spacing, Span, TokenStream, TokenTree};
use std::iter::Peekable;

type Trees = Peekable<proc_macro::token_stream::IntoIter>;

struct Param {
    lifetime: bool,
    name: String,
    bounds: Vec<TokenTree>,
}

struct Item {
    name: Ident,
    params: Vec<Param>,
    where_clause: Vec<TokenTree>,
    field_types: Vec<Vec<TokenTree>>,
}

#[proc_macro_derive(Reference, attributes(reference))]
pub fn reference_derive(input: TokenStream) -> TokenStream {
    match parse(input) {
        Ok(item) => write(&item),
        Err(message) => format!("compile_error!({message:?});").parse().unwrap(),
    }
}

fn parse(input: TokenStream) -> Result<Item, String> {
    let mut trees = input.into_iter().peekable();
    let keyword = loop {
        match trees.next() {
            Some(TokenTree::Ident(ident)) => {
                let text = ident.to_string();
                if text == "struct" || text == "enum" || text == "union" {
                    break text;
                }
            }
            Some(_) => {}
            None => return Err("expected a struct, enum or union".into()),
        }
    };
    let name = match trees.next() {
        Some(TokenTree::Ident(name)) => name,
        _ => return Err(format!("expected the name of the {keyword}")),
    };
    let params = if is_punct(trees.peek(), '<') {
        parse_params(&mut trees)?
    } else {
        Vec::new()
    };
    let mut where_clause = Vec::new();
    let mut field_types = Vec::new();
    while let Some(tree) = trees.next() {
        match tree {
            TokenTree::Group(group) if group.delimiter() != Delimiter::None => {
                field_types.extend(parse_fields(group, keyword == "enum"));
            }
            TokenTree::Ident(ident) if ident.to_string() == "where" => {}
            tree if !is_punct(Some(&tree), ';') => where_clause.push(tree),
            _ => {}
        }
    }
    Ok(Item {
        name,
        params,
        where_clause,
        field_types,
    })
}

fn parse_params(trees: &mut Trees) -> Result<Vec<Param>, String> {
    trees.next();
    let mut params = Vec::new();
    let mut depth = 0;
    let mut current: Option<Param> = None;
    while let Some(tree) = trees.next() {
        match &tree {
            TokenTree::Punct(p) if p.as_char() == '>' && depth == 0 => {
                params.extend(current.take());
                return Ok(params);
            }
            TokenTree::Punct(p) if p.as_char() == ',' && depth == 0 => {
                params.extend(current.take())
            }
            TokenTree::Punct(p) if p.as_char() == '\'' && current.is_none() => {
                let name = trees.next().map(|t| t.to_string()).unwrap_or_default();
                current = Some(Param {
                    lifetime: true,
                    name: format!("'{name}"),
                    bounds: Vec::new(),
                });
            }
            TokenTree::Ident(ident) if current.is_none() && ident.to_string() == "const" => {
                let name = trees.next().map(|t| t.to_string()).unwrap_or_default();
                current = Some(Param {
                    lifetime: false,
                    name: format!("const {name}"),
                    bounds: Vec::new(),
                });
            }
            TokenTree::Ident(ident) if current.is_none() => {
                let name = ident.to_string();
                current = Some(Param {
                    lifetime: false,
                    name,
                    bounds: Vec::new(),
                });
            }
            _ => {
                if is_punct(Some(&tree), '<') {
                    depth += 1;
                } else if is_punct(Some(&tree), '>') {
                    depth -= 1;
                }
                if let Some(param) = current.as_mut() {
                    param.bounds.push(tree);
                }
            }
        }
    }
    Err("unclosed generics".into())
}

/// The field types of a body: `name: Type,` or `Type,`, and for enums the
/// fields of each variant.
fn parse_fields(group: Group, variants: bool) -> Vec<Vec<TokenTree>> {
    let mut types = Vec::new();
    let mut current = Vec::new();
    let mut depth = 0;
    for tree in group.stream() {
        match &tree {
            TokenTree::Group(inner) if variants => types.extend(parse_fields(inner.clone(), false)),
            TokenTree::Punct(p) if p.as_char() == ',' && depth == 0 => {
                types.push(std::mem::take(&mut current))
            }
            TokenTree::Punct(p)
                if p.as_char() == ':' && depth == 0 && p.spacing() == Spacing::Alone =>
            {
                current.clear()
            }
            TokenTree::Punct(p) if p.as_char() == '<' => {
                depth += 1;
                current.push(tree);
            }
            TokenTree::Punct(p) if p.as_char() == '>' => {
                depth -= 1;
                current.push(tree);
            }
            _ if !variants => current.push(tree),
            _ => {}
        }
    }
    types.push(current);
    types.retain(|ty| !ty.is_empty());
    types
}

fn write(item: &Item) -> TokenStream {
    let declarations: Vec<String> = item
        .params
        .iter()
        .filter(|p| !p.lifetime)
        .map(|p| match p.name.starts_with("const ") {
            true => format!("{}{}", p.name, stream_text(&p.bounds)),
            false => format!("{}{} + 'static", p.name, stream_text(&p.bounds)),
        })
        .collect();
    let arguments = |lifetime: &str| -> String {
        let names: Vec<String> = item
            .params
            .iter()
            .map(|p| {
                if p.lifetime {
                    lifetime.to_string()
                } else {
                    p.name.trim_start_matches("const ").to_string()
                }
            })
            .collect();
        names.join(", ")
    };
    let checks: Vec<String> = item
        .field_types
        .iter()
        .map(|ty| {
            format!(
                "let _: Option<{}> = None;",
                at_static(stream_text(ty), &item.params)
            )
        })
        .collect();
    let text = format!(
        "unsafe impl<'a, {decls}> reference::Reference<'a> for {name}<{statics}> where {bounds} {{
            type Output = {name}<{ats}>;
            fn check() {{ {checks} }}
        }}",
        decls = declarations.join(", "),
        name = item.name,
        statics = arguments("'static"),
        ats = arguments("'a"),
        bounds = stream_text(&item.where_clause),
        checks = checks.join(" "),
    );
    respan(text.parse().unwrap(), item.name.span())
}

fn respan(stream: TokenStream, span: Span) -> TokenStream {
    stream
        .into_iter()
        .map(|mut tree| {
            if let TokenTree::Group(group) = &tree {
                let mut inner = Group::new(group.delimiter(), respan(group.stream(), span));
                inner.set_span(span);
                tree = TokenTree::Group(inner);
            } else {
                tree.set_span(span);
            }
            tree
        })
        .collect()
}

/// The type with the item's lifetimes replaced by `'static`.
fn at_static(mut text: String, params: &[Param]) -> String {
    for param in params.iter().filter(|p| p.lifetime) {
        text = text.replace(&format!("{} ", param.name), "'static ");
    }
    text
}

fn stream_text(trees: &[TokenTree]) -> String {
    trees.iter().cloned().collect::<TokenStream>().to_string()
}

fn is_punct(tree: Option<&TokenTree>, ch: char) -> bool {
    matches!(tree, Some(TokenTree::Punct(p)) if p.as_char() == ch)
}
