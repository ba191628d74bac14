//! The compile-fail runner. Each file under `cases/` is the whole source of a
//! crate that uses `#[derive(Tetherable)]` and must be rejected; its first
//! lines state rustc's expected errors, one per line, with 1-based positions
//! in that file:
//!
//! ```text
//! // error 5:11: derive(Tetherable) cannot have multiple lifetime parameters
//! ```
//!
//! A line `// edition YEAR` among them builds the case in that edition
//! (2021 otherwise).
//!
//! All cases are built by one `cargo build --keep-going
//! --message-format=json` in a workspace generated under
//! `target/compile-fail/`, and the distinct errors that rustc reports for each
//! case (message, line and column of the primary span) must be exactly the
//! expected ones. Run with `cargo test --offline -p tether-compile-fail`.
//!
//! The crate also builds the README's example as a user's crate of its own
//! (`tests/readme.rs`).

pub mod json;

use std::collections::{BTreeMap, BTreeSet};
use std::fs;
use std::path::{Path, PathBuf};
use std::process::Command;

/// One expected or reported error: where it is (`LINE:COLUMN` in the case's
/// file, or `FILE:LINE:COLUMN` elsewhere) and its message.
pub type Diagnostic = (String, String);

pub struct Case {
    pub name: String,
    pub source: String,
    pub edition: String,
    pub expected: BTreeSet<Diagnostic>,
}

pub fn repository_root() -> PathBuf {
    Path::new(env!("CARGO_MANIFEST_DIR"))
        .join("../../..")
        .canonicalize()
        .expect("repository root exists")
}

/// Every case under `dir`, in name order.
pub fn read_cases(dir: &Path) -> Vec<Case> {
    let mut paths: Vec<PathBuf> = fs::read_dir(dir)
        .unwrap_or_else(|e| panic!("cannot read {}: {e}", dir.display()))
        .map(|entry| entry.expect("readable directory entry").path())
        .filter(|path| path.extension().is_some_and(|e| e == "rs"))
        .collect();
    paths.sort();
    paths.iter().map(|path| read_case(path)).collect()
}

fn read_case(path: &Path) -> Case {
    let source =
        fs::read_to_string(path).unwrap_or_else(|e| panic!("cannot read {}: {e}", path.display()));
    let name = path
        .file_stem()
        .expect("case file has a name")
        .to_string_lossy()
        .replace('-', "_");
    let mut expected = BTreeSet::new();
    let mut edition = String::from("2021");
    for line in source.lines() {
        if let Some(year) = line.strip_prefix("// edition ") {
            edition = year.to_string();
            continue;
        }
        let Some(rest) = line.strip_prefix("// error ") else {
            break;
        };
        let (position, message) = rest.split_once(": ").unwrap_or_else(|| {
            panic!(
                "{}: expected `// error LINE:COLUMN: MESSAGE`, got `{line}`",
                path.display()
            )
        });
        expected.insert((position.to_string(), message.to_string()));
    }
    assert!(
        !expected.is_empty(),
        "{}: a case must expect at least one error",
        path.display()
    );
    Case {
        name,
        source,
        edition,
        expected,
    }
}

/// Builds every case in one cargo invocation; returns the distinct errors of each.
pub fn build_cases(root: &Path, cases: &[Case]) -> BTreeMap<String, BTreeSet<Diagnostic>> {
    let workspace = root.join("target/compile-fail/cases");
    write_workspace(root, &workspace, cases);
    let output = nested_cargo(root, &workspace)
        .args([
            "build",
            "--offline",
            "--keep-going",
            "--message-format=json",
        ])
        .output()
        .expect("cargo runs");
    let stdout = String::from_utf8_lossy(&output.stdout);
    let mut reported: BTreeMap<String, BTreeSet<Diagnostic>> = cases
        .iter()
        .map(|case| (case.name.clone(), BTreeSet::new()))
        .collect();
    for line in stdout.lines().filter(|line| line.starts_with('{')) {
        let message =
            json::parse(line).unwrap_or_else(|e| panic!("cargo printed bad JSON ({e}): {line}"));
        if message.get("reason").as_str() != Some("compiler-message") {
            continue;
        }
        let Some(case) = message.get("target").get("name").as_str() else {
            continue;
        };
        if let (Some(errors), Some(diagnostic)) = (
            reported.get_mut(case),
            error_of(message.get("message"), case),
        ) {
            errors.insert(diagnostic);
        }
    }
    if reported.values().all(BTreeSet::is_empty) {
        panic!(
            "cargo reported no errors at all:\n{}",
            String::from_utf8_lossy(&output.stderr)
        );
    }
    reported
}

/// A cargo command run in `dir`, building into one target directory shared
/// by every crate that the tests build this way, so that the plug-in is
/// compiled once for all of them.
pub fn nested_cargo(root: &Path, dir: &Path) -> Command {
    let mut command = Command::new(std::env::var("CARGO").unwrap_or_else(|_| "cargo".into()));
    command
        .current_dir(dir)
        .env("CARGO_TARGET_DIR", root.join("target/compile-fail/target"))
        .env_remove("CARGO_BUILD_TARGET_DIR");
    command
}

/// The message and primary position of a rustc error; None for anything else.
fn error_of(diagnostic: &json::Json, case: &str) -> Option<Diagnostic> {
    let text = diagnostic.get("message").as_str()?;
    if diagnostic.get("level").as_str() != Some("error") || text.starts_with("aborting due to") {
        return None;
    }
    let spans = diagnostic.get("spans").as_array();
    let position = match spans
        .iter()
        .find(|span| span.get("is_primary") == &json::Json::Bool(true))
    {
        None => "no position".to_string(),
        Some(span) => {
            let file = span.get("file_name").as_str().unwrap_or("?");
            let line = span.get("line_start").as_u64().unwrap_or(0);
            let column = span.get("column_start").as_u64().unwrap_or(0);
            if file == format!("{case}/src/lib.rs") || file == "src/lib.rs" {
                format!("{line}:{column}")
            } else {
                format!("{file}:{line}:{column}")
            }
        }
    };
    Some((position, text.to_string()))
}

/// One crate per case, writing only files whose contents change so that
/// cargo rebuilds only what changed.
fn write_workspace(root: &Path, workspace: &Path, cases: &[Case]) {
    let members: Vec<String> = cases
        .iter()
        .map(|case| format!("{:?}", case.name))
        .collect();
    write_if_changed(
        &workspace.join("Cargo.toml"),
        &format!(
            "[workspace]\nmembers = [{}]\nresolver = \"2\"\n",
            members.join(", ")
        ),
    );
    let tether = root.join("runtime");
    for case in cases {
        let dir = workspace.join(&case.name);
        let manifest = format!(
            "[package]\nname = {:?}\nversion = \"0.0.0\"\nedition = {:?}\npublish = false\n\n\
             [dependencies]\ntether = {{ path = {:?} }}\ntether-derive = {{ path = {:?} }}\n",
            case.name,
            case.edition,
            tether.display().to_string(),
            root.display().to_string(),
        );
        write_if_changed(&dir.join("Cargo.toml"), &manifest);
        write_if_changed(&dir.join("src/lib.rs"), &case.source);
    }
    let names: BTreeSet<&str> = cases.iter().map(|case| case.name.as_str()).collect();
    for entry in fs::read_dir(workspace)
        .expect("workspace directory exists")
        .flatten()
    {
        let stale =
            entry.path().is_dir() && !names.contains(entry.file_name().to_string_lossy().as_ref());
        if stale {
            let _ = fs::remove_dir_all(entry.path());
        }
    }
}

pub fn write_if_changed(path: &Path, contents: &str) {
    if fs::read_to_string(path).is_ok_and(|old| old == contents) {
        return;
    }
    fs::create_dir_all(path.parent().expect("file has a directory"))
        .expect("directory can be created");
    fs::write(path, contents).unwrap_or_else(|e| panic!("cannot write {}: {e}", path.display()));
}
