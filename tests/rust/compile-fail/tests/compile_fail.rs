//! Every item under `cases/` is rejected with exactly the errors that its
//! annotations expect, and every accepted twin compiles.

use std::fmt::Write;
use tether_compile_fail::{
    annotated, build_cases, read_cases, repository_root, unmatched, write_if_changed,
    UPDATE_VARIABLE,
};

#[test]
fn rejected_items_report_their_errors() {
    let root = repository_root();
    let cases = read_cases(&root.join("tests/rust/compile-fail/cases"));
    let outcomes = build_cases(&root, &cases);
    let update = std::env::var_os(UPDATE_VARIABLE).is_some_and(|value| value == "1");
    let mut failures = String::new();
    for case in &cases {
        let errors = &outcomes[&case.name].errors;
        if update {
            write_if_changed(&case.path, &annotated(case, errors));
        } else {
            let (missing, unexpected) = unmatched(&case.expected, errors);
            if !missing.is_empty() || !unexpected.is_empty() {
                writeln!(failures, "{}:", case.name).unwrap();
            }
            for annotation in missing {
                let line = annotation
                    .line
                    .map_or("?".to_string(), |line| line.to_string());
                let column = annotation.column.map_or(String::new(), |c| format!(":{c}"));
                writeln!(
                    failures,
                    "  missing    {line}{column}: {}",
                    annotation.pattern
                )
                .unwrap();
            }
            for error in unexpected {
                let code = error.code.as_deref().unwrap_or("no code");
                let line = error.line.map_or("?".to_string(), |line| line.to_string());
                writeln!(
                    failures,
                    "  unexpected {line}:{} [{code}] {}",
                    error.column, error.message
                )
                .unwrap();
            }
        }
        if case.has_twin {
            let twin = &outcomes[&case.twin_name()];
            for error in &twin.errors {
                let line = error.line.map_or("?".to_string(), |line| line.to_string());
                writeln!(
                    failures,
                    "{}: {line}:{}: {}",
                    case.twin_name(),
                    error.column,
                    error.message
                )
                .unwrap();
            }
            if twin.errors.is_empty() && !twin.built {
                writeln!(failures, "{}: was not built", case.twin_name()).unwrap();
            }
        }
    }
    assert!(
        failures.is_empty(),
        "rustc's errors differ from the annotations ({UPDATE_VARIABLE}=1 rewrites them):\n{failures}"
    );
}
