//! The runner's annotations: which line each form points at, what a bad one
//! is told, and that the update mode writes annotations that match the
//! errors it was given.

use std::collections::BTreeSet;
use std::path::PathBuf;

use tether_compile_fail::{annotated, parse_annotations, unmatched, Case, Reported};

#[test]
fn each_form_points_at_its_line() {
    let source = "\
fn f() {} //~ ERROR E0308
//~^ ERROR @4 a message
//~| ERROR E0599
let x; //~ ERROR first
    //~^^ ERROR two up
//~? ERROR anywhere
";
    let found: Vec<(Option<usize>, Option<usize>, String)> = parse_annotations(source)
        .unwrap()
        .into_iter()
        .map(|e| (e.line, e.column, e.pattern))
        .collect();
    let expected = [
        (Some(1), None, "E0308"),
        (Some(1), Some(4), "a message"),
        (Some(1), None, "E0599"),
        (Some(4), None, "first"),
        (Some(3), None, "two up"),
        (None, None, "anywhere"),
    ];
    let expected: Vec<_> = expected
        .iter()
        .map(|&(line, column, pattern)| (line, column, pattern.to_string()))
        .collect();
    assert_eq!(found, expected);
}

#[test]
fn a_bad_annotation_is_refused_with_its_line() {
    let cases = [
        ("//~| ERROR E0308", 1, "`//~|` follows no annotation"),
        ("\n//~^^ ERROR E0308", 2, "`//~^` points above the file"),
        ("x //~ WARN unused", 1, "expected `ERROR` after `//~`"),
        ("x //~ ERROR @x E0308", 1, "bad column `@x`"),
        ("x //~ ERROR", 1, "an annotation needs a code or a message"),
    ];
    for (source, line, problem) in cases {
        assert_eq!(
            parse_annotations(source),
            Err((line, problem.to_string())),
            "{source}"
        );
    }
}

fn error(line: Option<usize>, code: Option<&str>, message: &str) -> Reported {
    Reported {
        line,
        column: 5,
        code: code.map(str::to_string),
        message: message.to_string(),
    }
}

#[test]
fn updated_annotations_keep_matching_text_and_meet_every_error() {
    let source = "\
fn a() {} //~ ERROR @5 kept message
//~ ERROR E0000 stale, on a line of its own
fn b() {}
fn c() {} //~ ERROR E0599
";
    let case = Case {
        name: "case".to_string(),
        path: PathBuf::new(),
        source: source.to_string(),
        edition: "2021".to_string(),
        expected: parse_annotations(source).unwrap(),
        has_twin: false,
    };
    let errors: BTreeSet<Reported> = [
        error(Some(1), None, "a kept message, in full"),
        error(Some(1), Some("E0308"), "mismatched types"),
        error(Some(3), None, "lifetime may not live long enough"),
        error(None, Some("E0277"), "in another file"),
    ]
    .into_iter()
    .collect();
    let updated = annotated(&case, &errors);
    assert_eq!(
        updated,
        "\
fn a() {} //~ ERROR @5 kept message
//~| ERROR E0308
fn b() {} //~ ERROR lifetime may not live long enough
fn c() {}
//~? ERROR E0277
"
    );
    // `fn b` is on line 3 in both files: the stale annotation's line went,
    // the `//~|` line came.
    let reread = parse_annotations(&updated).unwrap();
    let (missing, unexpected) = unmatched(&reread, &errors);
    assert!(
        missing.is_empty() && unexpected.is_empty(),
        "{missing:?} {unexpected:?}"
    );
}
