//! Every item under `cases/` is rejected with exactly the errors it expects.

use std::fmt::Write;
use tether_compile_fail::{build_cases, read_cases, repository_root};

#[test]
fn rejected_items_report_their_errors() {
    let root = repository_root();
    let cases = read_cases(&root.join("tests/rust/compile-fail/cases"));
    let reported = build_cases(&root, &cases);
    let mut failures = String::new();
    for case in &cases {
        let errors = &reported[&case.name];
        if errors == &case.expected {
            continue;
        }
        writeln!(failures, "{}:", case.name).unwrap();
        for (position, message) in case.expected.difference(errors) {
            writeln!(failures, "  missing    {position}: {message}").unwrap();
        }
        for (position, message) in errors.difference(&case.expected) {
            writeln!(failures, "  unexpected {position}: {message}").unwrap();
        }
    }
    assert!(
        failures.is_empty(),
        "rustc's errors differ from the expected ones:\n{failures}"
    );
}
