//! A fault in the derive itself reaches the user as a compile error at the
//! derive, and rustc goes on: it still expands and reports the next item.
//! The fault is made by a plug-in built with `TETHER_TEST_FAULTS`, which
//! spoils the predicate the derive writes for a type parameter named
//! `__tether_fault`; in an ordinary build that name is a name like any other.

use std::collections::BTreeSet;
use std::path::Path;
use std::process::Output;

use tether_compile_fail::{json, nested_cargo, repository_root, write_if_changed};

const ITEMS: &str = "\
use tether_derive::Tetherable;

#[derive(Tetherable)]
pub struct Faulty<__tether_fault>(pub __tether_fault);

#[derive(Tetherable)]
pub struct Pair<'x, 'y>(&'x u8, &'y u8);
";

const MULTIPLE_LIFETIMES: (&str, &str) = (
    "7:16",
    "derive(Tetherable) cannot have multiple lifetime parameters",
);

/// A crate of its own holding `ITEMS`.
fn write_crate(root: &Path, dir: &Path) {
    let manifest = format!(
        "[package]\nname = \"internal_fault\"\nversion = \"0.0.0\"\nedition = \"2021\"\npublish = false\n\n\
         [dependencies]\ntether = {{ path = {:?} }}\ntether-derive = {{ path = {:?} }}\n\n[workspace]\n",
        root.join("runtime").display().to_string(),
        root.display().to_string(),
    );
    write_if_changed(&dir.join("Cargo.toml"), &manifest);
    write_if_changed(&dir.join("src/lib.rs"), ITEMS);
}

/// The errors rustc reported, as (LINE:COLUMN, message) in `src/lib.rs`.
fn errors(output: &Output) -> BTreeSet<(String, String)> {
    let mut errors = BTreeSet::new();
    for line in String::from_utf8_lossy(&output.stdout).lines() {
        let Ok(message) = json::parse(line) else {
            continue;
        };
        let diagnostic = message.get("message");
        let Some(text) = diagnostic.get("message").as_str() else {
            continue;
        };
        if diagnostic.get("level").as_str() != Some("error") || text.starts_with("aborting due to")
        {
            continue;
        }
        let spans = diagnostic.get("spans").as_array();
        let position = spans
            .iter()
            .find(|span| span.get("is_primary") == &json::Json::Bool(true))
            .map(|span| {
                let line = span.get("line_start").as_u64().unwrap_or(0);
                let column = span.get("column_start").as_u64().unwrap_or(0);
                format!("{line}:{column}")
            })
            .unwrap_or_default();
        errors.insert((position, text.to_string()));
    }
    errors
}

fn expected(list: &[(&str, &str)]) -> BTreeSet<(String, String)> {
    list.iter()
        .map(|(position, text)| (position.to_string(), text.to_string()))
        .collect()
}

/// `cargo build` of the crate; with `faults`, into a target directory of its
/// own with the plug-in built for tests.
fn build(root: &Path, dir: &Path, faults: bool) -> Output {
    let mut command = nested_cargo(root, dir);
    command.args(["build", "--offline", "--message-format=json"]);
    if faults {
        let flags = std::env::var("CXXFLAGS").unwrap_or_default();
        command
            .env(
                "CARGO_TARGET_DIR",
                root.join("target/internal-fault/target"),
            )
            .env("CXXFLAGS", format!("{flags} -DTETHER_TEST_FAULTS"));
    }
    let output = command.output().expect("cargo runs");
    assert_eq!(
        output.status.code(),
        Some(101),
        "cargo did not end with a compile error:\n{}",
        String::from_utf8_lossy(&output.stderr)
    );
    output
}

#[test]
fn an_internal_fault_is_a_compile_error_and_rustc_goes_on() {
    let root = repository_root();
    let dir = root.join("target/internal-fault/crate");
    write_crate(&root, &dir);

    let faulted = build(&root, &dir, true);
    assert_eq!(
        errors(&faulted),
        expected(&[
            (
                "3:10",
                "derive(Tetherable) internal error: a predicate the derive wrote does not parse: unexpected token",
            ),
            MULTIPLE_LIFETIMES,
        ]),
        "{}",
        String::from_utf8_lossy(&faulted.stderr)
    );

    let ordinary = build(&root, &dir, false);
    assert_eq!(errors(&ordinary), expected(&[MULTIPLE_LIFETIMES]));
}
